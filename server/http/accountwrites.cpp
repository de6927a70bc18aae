/*
 * Builds the write kinds for user accounts: adding one, resetting its password, changing its
 * status, and changing one's own password. The handlers check before they change: first the right
 * to act (for one's own password, the current password stands in for it), then the payload, then
 * the account concerned. A returned ApiReply is a refusal, and nullopt means the write went
 * through. Account fields go to w.stores, whereas password hashes and ended sessions go straight
 * to w.database.
 */
#include "server/auth/credentials.h"
#include "server/auth/passwords.h"
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/access/accounts.h"
#include "core/store/stores.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

const QStringList kAccountTables{u"app_users"_s, u"user_assignments"_s};

// nullopt means the handler may go on. The text in what opens the sentence of the refusal, so
// "Adding a user" becomes "Adding a user needs the right to edit school settings".
std::optional<ApiReply> refuseWithoutSettingsRight(const WriteRequest& w, const QString& what) {
    if (can(w.stores, &w.user, u"action:edit-school-settings"))
        return std::nullopt;
    return ApiReply::error(403, u"forbidden"_s,
                           what + u" needs the right to edit school settings"_s);
}

// An account of the acting user's school, or the 404 given for any other
// (another school's account is answered as if it did not exist).
std::variant<const AppUser*, ApiReply> ownSchoolAccount(const WriteRequest& w,
                                                        const QString& userId) {
    const AppUser* found = userById(w.stores, userId);
    // userById is given no school, so the school has to be compared here. Without it an id from
    // another school would be accepted.
    if (!found || found->schoolId != w.user.schoolId)
        return ApiReply::error(404, u"not_found"_s, u"No such account: "_s + userId.left(64));
    return found;
}

// The detail goes to the log only, and the client gets a general 500. The error can be empty, as
// when hashing gave no result. Failing to read the account ids or to end sessions is answered
// through here too.
ApiReply storageRefusal(const QString& error) {
    qWarning().noquote() << u"Storing a password failed:"_s << error;
    return ApiReply::error(500, u"internal"_s, u"The password could not be stored"_s);
}

// A new one-time password for the account: its hash replaces the old one,
// its sessions end, and the password itself goes to this answer only.
std::optional<ApiReply> issueOneTimePassword(WriteRequest& w, const QString& userId) {
    const QString password = oneTimePassword();
    // Hashed over the UTF-8 bytes, the same form changeOwnPasswordWrite compares, so the one-time
    // password can be given there as the current one.
    const QString hash = hashPassword(password.toUtf8());
    QString error;
    // The order matters: an empty hash stops before anything is stored, and the sessions are
    // dropped only once the new hash is in place.
    if (hash.isEmpty() || !storePasswordHash(w.database, userId, hash, &error) ||
        !dropSessionsOf(w.database, userId, &error))
        return storageRefusal(error);
    // Noted only after both database steps succeeded. The entry names the account and holds
    // neither the password nor its hash.
    w.records.append(u"account_passwords:"_s + userId);
    // Kept apart from w.answer, because the callers assign w.answer as a whole after this returns
    // and would overwrite anything put there.
    w.shownOnce.insert(u"oneTimePassword"_s, password);
    return std::nullopt;
}

// Reads the ids from the table without a school filter, so that a new id can be chosen against the
// accounts of every school. nullopt means the query failed; a table without accounts gives an
// empty list.
std::optional<QStringList> everyAccountId(const Database& database, QString* error) {
    QSqlQuery query(database.connection());
    // The rows are read once from first to last, so Qt need not keep them for going back.
    query.setForwardOnly(true);
    query.prepare(u"SELECT id FROM app_users"_s);
    if (!database.exec(query, error))
        return std::nullopt;
    QStringList ids;
    while (query.next())
        ids.append(query.value(0).toString());
    return ids;
}

// Only the type must be one of the listed values, and the ids may be missing. Which ids belong to
// which type is not checked here. Problems stay in the reader, so the caller has to test it after
// the call.
UserAssignment assignmentFrom(PayloadReader& read) {
    UserAssignment a;
    a.type = read.oneOf(u"type"_s,
                        {u"classTeacherOf"_s, u"subjectTeacherOf"_s, u"hodOf"_s, u"guardianOf"_s});
    a.classId = read.optionalText(u"classId"_s, 64);
    a.streamId = read.optionalText(u"streamId"_s, 64);
    a.subjectId = read.optionalText(u"subjectId"_s, 64);
    a.departmentId = read.optionalText(u"departmentId"_s, 64);
    a.studentId = read.optionalText(u"studentId"_s, 64);
    return a;
}

} // namespace

// Nothing is changed until the payload has been read in full and accountProblem has found nothing.
// Then the account gets its id, goes into the stores and receives its one-time password, in that
// order, since the password is stored under the new id.
WriteKind addAccountWrite() {
    return {u"account-add"_s, kAccountTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseWithoutSettingsRight(w, u"Adding a user"_s))
                    return refusal;
                PayloadReader read(w.body);
                AppUser account;
                // Taken from the acting user and not from the payload, so an account cannot be
                // added to another school.
                account.schoolId = w.user.schoolId;
                account.name = read.text(u"name"_s, 120);
                account.email = read.text(u"email"_s, 200);
                account.phone = read.optionalText(u"phone"_s, 40).value_or(QString());
                account.role = read.oneOf(u"role"_s, accountRoles());
                account.staffId = read.optionalText(u"staffId"_s, 64);
                // A payload without the key means no assignments. If the key is there, its value
                // has to pass the reader's list check, with 50 as the bound.
                const QJsonArray assignments = w.body.contains(u"assignments"_s)
                                                   ? read.list(u"assignments"_s, 50)
                                                   : QJsonArray();
                // An earlier refusal skips the loop, and the check after it then answers. The
                // reader of the third entry gets the prefix "assignments[2].", which tells the
                // entries apart. An entry that is not an object turns into an empty one and so has
                // no type to offer.
                for (qsizetype i = 0; read.ok() && i < assignments.size(); ++i) {
                    PayloadReader part(assignments[i].toObject(), u"assignments[%1]."_s.arg(i));
                    account.assignments.append(assignmentFrom(part));
                    if (!part.ok())
                        return part.refusal();
                }
                if (!read.ok())
                    return read.refusal();
                // Runs before the id is set, so the rules see an account without one.
                if (const std::optional<QString> problem = accountProblem(w.stores, account))
                    return ApiReply::error(400, u"bad_request"_s, *problem);
                QString error;
                const std::optional<QStringList> taken = everyAccountId(w.database, &error);
                if (!taken)
                    return storageRefusal(error);
                // Id, status and last activity are set by the service; values for them in the
                // payload are not read.
                account.id = nextAccountId(*taken);
                account.status = u"active"_s;
                account.lastActive = QString();
                addAccount(w.stores, account);
                if (auto refusal = issueOneTimePassword(w, account.id))
                    return refusal;
                w.answer = QJsonObject{{u"user"_s, toJson(account)}};
                return std::nullopt;
            }};
}

// No tables are listed because w.stores stays as it is; the new hash and the ended sessions are
// written to the database directly. The account must belong to the acting user's school before a
// password is made for it.
WriteKind resetPasswordWrite() {
    return {u"account-reset-password"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseWithoutSettingsRight(w, u"Resetting a password"_s))
                    return refusal;
                PayloadReader read(w.body);
                const QString userId = read.text(u"userId"_s, 64);
                if (!read.ok())
                    return read.refusal();
                const auto target = ownSchoolAccount(w, userId);
                if (const ApiReply* refusal = std::get_if<ApiReply>(&target))
                    return *refusal;
                if (auto refusal = issueOneTimePassword(w, userId))
                    return refusal;
                w.answer = QJsonObject{{u"userId"_s, userId}};
                return std::nullopt;
            }};
}

// Takes the wanted status and not a toggle, so sending the same write twice asks for the same
// state. The account must be in the acting user's school and must not be the user's own.
WriteKind accountStatusWrite() {
    return {u"account-status"_s, kAccountTables, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseWithoutSettingsRight(w, u"Suspending a user"_s))
                    return refusal;
                PayloadReader read(w.body);
                const QString userId = read.text(u"userId"_s, 64);
                const QString status = read.oneOf(u"status"_s, {u"active"_s, u"suspended"_s});
                if (!read.ok())
                    return read.refusal();
                const auto target = ownSchoolAccount(w, userId);
                if (const ApiReply* refusal = std::get_if<ApiReply>(&target))
                    return *refusal;
                // Nobody locks themselves out (nor the school, were they its
                // only holder of the settings right).
                if (userId == w.user.id)
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"You cannot change the status of your own account"_s);
                setAccountStatus(w.stores, userId, status);
                // The reader let through only "active" and "suspended", so this branch is the
                // suspension. Making an account active leaves its sessions alone.
                if (status != u"active") {
                    QString error;
                    if (!dropSessionsOf(w.database, userId, &error))
                        return storageRefusal(error);
                }
                w.answer = QJsonObject{{u"userId"_s, userId}, {u"status"_s, status}};
                return std::nullopt;
            }};
}

// Needs no settings right: it acts on w.user alone, takes no user id from the payload, and asks
// for the current password as proof.
WriteKind changeOwnPasswordWrite() {
    return {u"account-password"_s, {}, [](WriteRequest& w) -> std::optional<ApiReply> {
                // Passwords are taken as typed: no trimming.
                const QJsonValue current = w.body.value(u"currentPassword"_s);
                // Both values are taken from the body directly; the reader serves here to carry
                // the first problem and build the refusal.
                const QJsonValue next = w.body.value(u"newPassword"_s);
                PayloadReader read(w.body);
                if (!current.isString())
                    read.refuse(u"currentPassword"_s, u"must be a text"_s);
                else if (!next.isString())
                    read.refuse(u"newPassword"_s, u"must be a text"_s);
                const QByteArray nextText = next.toString().toUtf8();
                // The minimum counts UTF-16 units and the maximum counts UTF-8 bytes, so an "é"
                // adds one towards the minimum and two towards the maximum.
                if (read.ok() && (next.toString().size() < kMinimumPasswordLength ||
                                  nextText.size() > kMaximumPasswordLength))
                    read.refuse(u"newPassword"_s,
                                u"must be %1 to %2 characters"_s.arg(kMinimumPasswordLength)
                                    .arg(kMaximumPasswordLength));
                if (!read.ok())
                    return read.refusal();
                QString error;
                // An empty result has two meanings, told apart by error: with a text the read
                // failed and the answer is 500, without one the account has no hash and is refused
                // below.
                const QString stored = passwordHashOf(w.database, w.user.id, &error);
                if (!error.isEmpty())
                    return storageRefusal(error);
                // An account without a stored hash gets the same 403 as a wrong password, so a
                // first password cannot be set this way.
                if (stored.isEmpty() || !passwordMatches(stored, current.toString().toUtf8()))
                    return ApiReply::error(403, u"forbidden"_s,
                                           u"The current password is not right"_s);
                const QString hash = hashPassword(nextText);
                if (hash.isEmpty() || !storePasswordHash(w.database, w.user.id, hash, &error))
                    return storageRefusal(error);
                w.records.append(u"account_passwords:"_s + w.user.id);
                return std::nullopt;
            }};
}

QList<WriteKind> accountWrites() {
    return {addAccountWrite(), resetPasswordWrite(), accountStatusWrite(),
            changeOwnPasswordWrite()};
}

} // namespace kitabora
