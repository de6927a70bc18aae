/*
 * Checks accounts before they are added and edits the account list held in Stores. accountProblem
 * tests name, e-mail, role and then the assignments, and returns the first problem as text; for
 * the assignments it looks classes, streams and students up in the same stores. addAccount does
 * not run that check, so a caller that wants it calls accountProblem first. The edits work
 * directly on stores.users.users, while nextAccountId needs only a list of ids.
 */
#include "core/access/accounts.h"

#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

// accountProblem both tests against this list and joins it into its message, so a role added here
// is accepted and named there together.
QStringList accountRoles() {
    return {u"principal"_s, u"deputy"_s, u"teacher"_s, u"bursar"_s, u"admin"_s, u"parent"_s};
}

namespace {

std::optional<QString> assignmentProblem(const Stores& stores, const QString& schoolId,
                                         const UserAssignment& a) {
    // An absent id, an id without a stream and a stream of another school all give false, so the
    // checks below need no separate test for each.
    const auto ownStream = [&](const std::optional<QString>& id) {
        const std::optional<Stream> stream = id ? streamById(stores, *id) : std::nullopt;
        return stream && stream->schoolId == schoolId;
    };
    const auto ownClass = [&](const std::optional<QString>& id) {
        const std::optional<SchoolClass> found = id ? classById(stores, *id) : std::nullopt;
        return found && found->schoolId == schoolId;
    };
    if (a.type == u"classTeacherOf")
        return ownClass(a.classId) && ownStream(a.streamId)
                   ? std::nullopt
                   : std::optional(u"a class-teacher assignment needs a class and stream of the "
                                   u"school"_s);
    if (a.type == u"subjectTeacherOf")
        return a.subjectId && ownClass(a.classId)
                   ? std::nullopt
                   : std::optional(u"a subject-teacher assignment needs a subject and a class of "
                                   u"the school"_s);
    // The id can be present yet empty, which is how userAssignmentFromRow leaves a missing column,
    // so both cases are refused.
    if (a.type == u"hodOf")
        return a.departmentId && !a.departmentId->isEmpty()
                   ? std::nullopt
                   : std::optional(u"a head-of-department assignment needs a department"_s);
    if (a.type == u"guardianOf")
        return a.studentId && studentById(stores, schoolId, *a.studentId)
                   ? std::nullopt
                   : std::optional(u"a guardian assignment needs a student of the school"_s);
    return u"unknown assignment type"_s;
}

} // namespace

std::optional<QString> accountProblem(const Stores& stores, const AppUser& account) {
    if (account.name.trimmed().isEmpty())
        return u"name: must not be empty"_s;
    // indexOf gives -1 without an "@" and 0 when it comes first, and both fall under at <= 0.
    // "ab@" has at 2 and size 3, so the second test refuses it; "a@b" passes.
    const qsizetype at = account.email.indexOf(u'@');
    if (at <= 0 || at == account.email.size() - 1 || account.email.contains(u' '))
        return u"email: must be an e-mail address"_s;
    if (!accountRoles().contains(account.role))
        return u"role: must be one of "_s + accountRoles().join(u", "_s);
    // The index in the message counts from 0: a fault in the second assignment reads
    // "assignments[1]: ...".
    for (qsizetype i = 0; i < account.assignments.size(); ++i)
        if (std::optional<QString> problem =
                assignmentProblem(stores, account.schoolId, account.assignments[i]))
            return u"assignments[%1]: "_s.arg(i) + *problem;
    return std::nullopt;
}

void addAccount(Stores& stores, AppUser account) {
    stores.users.users.append(std::move(account));
}

bool setAccountStatus(Stores& stores, const QString& userId, const QString& status) {
    for (AppUser& user : stores.users.users) {
        if (user.id == userId) {
            user.status = status;
            return true;
        }
    }
    return false;
}

void renameAccount(Stores& stores, const QString& fromId, const QString& toId) {
    for (AppUser& user : stores.users.users)
        if (user.id == fromId)
            user.id = toId;
}

// Takes the highest number rather than the last or the count, so gaps are not refilled: "usr-002"
// and "usr-009" give "usr-010". Ids with another prefix or with text after the digits are passed
// over, and an empty list gives "usr-001".
QString nextAccountId(const QStringList& takenIds) {
    int highest = 0;
    for (const QString& id : takenIds) {
        if (!id.startsWith(u"usr-"))
            continue;
        bool ok = false;
        const int number = QStringView(id).mid(4).toInt(&ok);
        if (ok)
            highest = qMax(highest, number);
    }
    // rightJustified pads but does not cut, so the id after "usr-999" is "usr-1000".
    return u"usr-"_s + QString::number(highest + 1).rightJustified(3, u'0');
}

} // namespace kitabora
