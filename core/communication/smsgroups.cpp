/*
 * Turns the choice of whom to message into a list of addressees, one entry per guardian to text,
 * and names that choice for display and for the wire. The group's kind decides which of its other
 * fields are read. groupRecipients, groupLabel and smsGroupJson each switch on it, so a new kind
 * has to be added to all three and to the name table. Nothing here changes the stores: students
 * come from the register and arrears from the invoices.
 */
#include "core/communication/smsgroups.h"

#include "core/communication/smsmoney.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool isActive(const Student& s) {
    return s.status == u"active";
}

// A student without guardians is still listed, as "Parent" with an empty phone, because
// recipientFor fills in for a missing guardian.
template <typename Keep>
QList<SmsAddressee> firstGuardians(const QList<Student>& students, Keep keep) {
    QList<SmsAddressee> out;
    for (const Student& s : students)
        if (keep(s))
            out.append(recipientFor(s));
    return out;
}

} // namespace

namespace {

struct KindName {
    SmsGroupKind kind;
    QStringView name;
};

// Read in both directions, so a name written by smsGroupKindName is one that smsGroupKindNamed can
// read back.
constexpr KindName kKindNames[] = {
    {SmsGroupKind::School, u"school"},   {SmsGroupKind::Class, u"class"},
    {SmsGroupKind::Stream, u"stream"},   {SmsGroupKind::Arrears, u"arrears"},
    {SmsGroupKind::Student, u"student"}, {SmsGroupKind::Students, u"students"},
};

} // namespace

QString smsGroupKindName(SmsGroupKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return k.name.toString();
    return {};
}

std::optional<SmsGroupKind> smsGroupKindNamed(QStringView name) {
    for (const KindName& k : kKindNames)
        if (k.name == name)
            return k.kind;
    return std::nullopt;
}

QJsonObject smsGroupJson(const SmsGroup& group) {
    QJsonObject out{{u"kind"_s, smsGroupKindName(group.kind)}};
    switch (group.kind) {
    case SmsGroupKind::School:
        break;
    case SmsGroupKind::Class:
    case SmsGroupKind::Stream:
        out.insert(u"name"_s, group.name);
        break;
    case SmsGroupKind::Arrears:
        // The group holds cents but the wire carries shillings, hence the conversion.
        out.insert(u"thresholdKES"_s, wireKesFromCents(group.thresholdCents));
        break;
    case SmsGroupKind::Student:
        out.insert(u"studentId"_s, group.studentId);
        break;
    case SmsGroupKind::Students:
        out.insert(u"studentIds"_s, QJsonArray::fromStringList(group.studentIds));
        out.insert(u"label"_s, group.label);
        break;
    }
    return out;
}

SmsAddressee recipientFor(const Student& student, qsizetype guardianPosition) {
    SmsAddressee a;
    a.studentId = student.id;
    a.studentName = student.name;
    a.admissionNo = student.admissionNo;
    a.className = student.className;
    if (guardianPosition >= 0 && guardianPosition < student.guardians.size()) {
        const Guardian& g = student.guardians.at(guardianPosition);
        a.guardianName = g.name;
        a.phone = g.phone;
    } else {
        a.guardianName = u"Parent"_s;
    }
    // Taken from the student's own running balance, not from the invoices, so it can differ from
    // the figure that put the student in an arrears group.
    a.balance = centsFromWireKes(student.feeBalance);
    return a;
}

QList<SmsAddressee> groupRecipients(const Stores& stores, const QString& schoolId,
                                    const SmsGroup& group) {
    switch (group.kind) {
    case SmsGroupKind::School:
        return firstGuardians(studentsOf(stores, schoolId), isActive);
    case SmsGroupKind::Class:
        return firstGuardians(studentsOf(stores, schoolId), [&](const Student& s) {
            return isActive(s) && s.className == group.name;
        });
    case SmsGroupKind::Stream:
        // The roster is taken as it comes, with no status check added here.
        return firstGuardians(streamRoster(stores, schoolId, group.name),
                              [](const Student&) { return true; });
    case SmsGroupKind::Arrears: {
        // Whatever the student's status: a student who left still owes.
        const QHash<QString, qint64> balances = smsArrearsBalances(stores, schoolId);
        return firstGuardians(studentsOf(stores, schoolId), [&](const Student& s) {
            // A student who owes nothing has no entry, so even a threshold of 0 leaves that
            // student out.
            const auto it = balances.constFind(s.id);
            return it != balances.cend() && *it >= group.thresholdCents;
        });
    }
    case SmsGroupKind::Student: {
        QList<SmsAddressee> out;
        // Without guardians the loop adds nothing, so this kind gives an empty list where the
        // others would give a "Parent" entry.
        if (const std::optional<Student> s = studentById(stores, schoolId, group.studentId))
            for (qsizetype i = 0; i < s->guardians.size(); ++i)
                out.append(recipientFor(*s, i));
        return out;
    }
    case SmsGroupKind::Students: {
        // The set drops repeated ids, and walking the register means the result follows its order,
        // not that of the ids; an id the school does not have is passed over.
        const QSet<QString> ids(group.studentIds.cbegin(), group.studentIds.cend());
        return firstGuardians(studentsOf(stores, schoolId),
                              [&](const Student& s) { return ids.contains(s.id); });
    }
    }
    return {};
}

QString groupLabel(const Stores& stores, const QString& schoolId, const SmsGroup& group) {
    switch (group.kind) {
    case SmsGroupKind::School:
        return u"Whole school"_s;
    case SmsGroupKind::Class:
    case SmsGroupKind::Stream:
        return group.name + u" parents";
    case SmsGroupKind::Arrears:
        return u"Arrears above KES "_s + groupedShillings(group.thresholdCents);
    case SmsGroupKind::Student: {
        const std::optional<Student> s = studentById(stores, schoolId, group.studentId);
        return u"Guardians of "_s + (s ? s->name : u"student"_s);
    }
    case SmsGroupKind::Students:
        return group.label;
    }
    return {};
}

QString feeReminderLabel(int selectedCount) {
    return u"Fee arrears — "_s + QString::number(selectedCount) + u" selected student" +
           (selectedCount == 1 ? u""_s : u"s"_s);
}

QHash<QString, qint64> smsArrearsBalances(const Stores& stores, const QString& schoolId) {
    QSet<QString> registered;
    for (const Student& s : studentsOf(stores, schoolId))
        registered.insert(s.id);
    QHash<QString, qint64> balances;
    for (const Invoice& inv : stores.fees.invoices) {
        if (inv.schoolId != schoolId || !registered.contains(inv.studentId))
            continue;
        const qint64 balance = (inv.amount - inv.paid) * 100; // invoices hold whole shillings
        // An overpaid invoice is skipped, not set off against the others: one with 5,000 shillings
        // open and one overpaid by 1,000 give 500,000 cents, not 400,000.
        if (balance > 0)
            balances[inv.studentId] += balance;
    }
    return balances;
}

} // namespace kitabora
