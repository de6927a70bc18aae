/*
 * Builds the demonstration ledgers of two schools and installs them in the stores. Students and
 * staff must already be there, because names, phones, admission numbers and opening balances are
 * read from them. Each school's invoices and receipts are synthesised first; the feed lines and
 * promises that depend on what a student owes or has paid are then derived from that billing, and
 * the finished set is installed in one call.
 */
#include "core/finance/billingplan.h"
#include "core/finance/financesynthesiser.h"
#include "core/finance/invoicing.h"
#include "core/store/stores.h"
#include "core/util/money.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The balances the hand-written students of a school already carry: the
// ledger is shaped so that their invoices leave exactly that much owing.
QHash<QString, qint64> handWrittenBalances(const Stores& stores, const QString& schoolId) {
    // Keyed by student id, as BillingPlan::targets expects. A student who owes nothing still gets
    // an entry with 0, which is not the same as having no entry.
    QHash<QString, qint64> out;
    for (const Student& s : stores.students.base)
        if (s.schoolId == schoolId)
            out.insert(s.id, wholeShillings(s.feeBalance));
    return out;
}

// Adds up what the student's invoices leave open. An overpaid invoice counts as 0 and does not
// reduce the others: balances of 5000 and -2000 give 5000. A student without invoices owes 0.
qint64 owedBy(const Billing& billing, const QString& studentId) {
    qint64 owed = 0;
    for (const Invoice& inv : billing.invoices)
        if (inv.studentId == studentId)
            owed += std::max<qint64>(0, invoiceBalance(inv));
    return owed;
}

struct StudentFacts {
    QString name;
    QString admissionNo;
    Guardian guardian;
    Guardian secondGuardian;
};

// An unknown student gives empty fields instead of a failure, so the callers use the result
// without a check. A wrong id therefore shows up as blank names and phones in the ledger.
StudentFacts facts(const Stores& stores, const QString& schoolId, const QString& studentId) {
    StudentFacts out;
    if (const std::optional<Student> s = studentById(stores, schoolId, studentId)) {
        out.name = s->name;
        out.admissionNo = s->admissionNo;
        if (!s->guardians.isEmpty())
            out.guardian = s->guardians.first();
        // With a single guardian on record, secondGuardian stays default-constructed.
        if (s->guardians.size() > 1)
            out.secondGuardian = s->guardians.at(1);
    }
    return out;
}

// Fields of the transaction that are not set here keep their defaults.
MpesaTransaction unmatched(const QString& id, const QString& schoolId, const QString& code,
                           const QString& phone, const QString& payer, qint64 amount,
                           const QString& account, const QString& timestamp) {
    MpesaTransaction t;
    t.id = id;
    t.schoolId = schoolId;
    t.transactionId = code;
    t.phone = phone;
    t.payerName = payer;
    t.amount = amount;
    t.accountNumber = account;
    t.timestamp = timestamp;
    t.status = u"unmatched"_s;
    return t;
}

PaymentPromise promise(const Stores& stores, const QString& id, const QString& schoolId,
                       const QString& studentId, qint64 amount, const QString& promisedDate,
                       const QString& madeOn, const QString& recordedBy,
                       const std::optional<QString>& note) {
    // Filled by position, so the order must follow the members of PaymentPromise; several
    // neighbours are strings, and swapping two of them would still compile. The student's name is
    // looked up, not passed in, to agree with the register.
    return {id,        schoolId,     studentId,   facts(stores, schoolId, studentId).name,
            amount,    promisedDate, madeOn,      recordedBy,
            u"open"_s, note,         std::nullopt};
}

Scholarship award(const Stores& stores, const QString& id, const QString& schoolId,
                  const QString& name, const QString& sponsor, const QString& studentId,
                  const QString& type, qint64 amount, int term, const QString& status) {
    // Name and class are copied from the register as text, and both stay empty when the student is
    // not found. The record keeps no student id.
    const std::optional<Student> s = studentById(stores, schoolId, studentId);
    return {id,   schoolId, name, sponsor, s ? s->name : QString(), s ? s->className : QString(),
            type, amount,   term, status};
}

void nyandaruaHills(Stores& stores) {
    const QString id = u"sch-nhh"_s;
    const QString bursar = staffNameWithRole(stores, id, u"bursar"_s, u"Bursar"_s);
    const QString principal = staffNameWithRole(stores, id, u"principal"_s, u"Principal"_s);
    // Numbering starts at the given counter: the first invoice number is "INV-2026-0301" and the
    // first receipt number "RCT-8501". The balances are read here, before installSchoolFinance
    // sets them anew at the end.
    BillingPlan plan{id,
                     {u"INV-2026-"_s, 301, 4},
                     {u"RCT-"_s, 8501, 4},
                     bursar,
                     handWrittenBalances(stores, id)};
    // The hand-written feed below uses codes beginning "SH", which synthesised codes never do.
    QSet<QString> codes;
    SchoolFinance f;
    // Has to run before anything below that calls owedBy, matchedFeed or keptPromises, as they all
    // read this billing.
    f.billing = billSchool(stores, plan, codes);

    // The match queue: two plain exact accounts within the balance, two
    // typos, two overpayments on exact accounts, a payment with no account and
    // one carrying another school's admission number.
    const StudentFacts dennis = facts(stores, id, u"stu-003"_s);
    const StudentFacts kelvin = facts(stores, id, u"stu-009"_s);
    const StudentFacts mercy = facts(stores, id, u"stu-006"_s);
    const StudentFacts sharon = facts(stores, id, u"stu-004"_s);
    const StudentFacts kevin = facts(stores, id, u"stu-001"_s);
    const StudentFacts ian = facts(stores, id, u"stu-007"_s);
    f.transactions = {
        unmatched(u"mp-nhh-101"_s, id, u"SHL7QK2M9P"_s, dennis.guardian.phone,
                  dennis.guardian.name.toUpper(), 20000, dennis.admissionNo, u"2026-08-13 07:42"_s),
        unmatched(u"mp-nhh-102"_s, id, u"SHK3TD81WX"_s, u"+254 701 552 918"_s, u"RUTH C SANG"_s,
                  15000, kelvin.admissionNo.toLower(), u"2026-08-12 19:05"_s),
        unmatched(u"mp-nhh-103"_s, id, u"SHJ9PV40RA"_s, u"+254 745 310 662"_s,
                  u"ANTHONY GITHINJI"_s, 10000, u"NHH/2026/040"_s, u"2026-08-12 08:15"_s),
        unmatched(u"mp-nhh-104"_s, id, u"SHG2MX57LC"_s, sharon.secondGuardian.phone,
                  sharon.secondGuardian.name.toUpper(), 8400, u"NHH/2O23/041"_s,
                  u"2026-08-10 13:27"_s),
    };
    // An overpayment by a family of the synthesised register.
    for (const Student& s : studentsOf(stores, id)) {
        const qint64 owed = owedBy(f.billing, s.id);
        // Limited to synthesised students, so the hand-written ones keep the roles given to them
        // above. The guardian check also protects the first() calls below, which need a non-empty
        // list.
        if (!s.id.startsWith(u"stu-gen-") || owed < 3000 || owed > 30000 || s.guardians.isEmpty())
            continue;
        // Rounding down takes off less than 1000, so the payment exceeds the debt by more than
        // 5000 and at most 6000. For 12400 owed it is 12000 + 6000 = 18000, which is 5600 too
        // much.
        f.transactions.append(
            unmatched(u"mp-nhh-105"_s, id, u"SHD5RB63YN"_s, s.guardians.first().phone,
                      s.guardians.first().name.toUpper(), roundDownTo(owed, 1000) + 6000,
                      s.admissionNo, u"2026-08-09 10:03"_s));
        break;
    }
    f.transactions += {
        unmatched(u"mp-nhh-106"_s, id, u"SHF8WN24KT"_s, kevin.guardian.phone,
                  kevin.guardian.name.toUpper(), 20000, kevin.admissionNo, u"2026-08-07 16:48"_s),
        unmatched(u"mp-nhh-107"_s, id, u"SHB4ZC90QE"_s, ian.guardian.phone,
                  ian.guardian.name.toUpper(), 4600, QString(), u"2026-08-05 20:11"_s),
        unmatched(u"mp-nhh-108"_s, id, u"SHA6YU35HM"_s, u"+254 717 902 336"_s, u"HASSAN OMAR"_s,
                  3500, u"MPA/2021/006"_s, u"2026-08-03 09:36"_s),
    };
    // Reconciled lines come after the open queue, numbered from 1 while the hand-written ones
    // start at 101.
    f.transactions += matchedFeed(stores, f.billing, 4, 1);

    f.promises = {
        promise(stores, u"prm-nhh-001"_s, id, u"stu-003"_s, 20000, u"2026-08-20"_s, u"2026-08-06"_s,
                bursar, u"Mother called; paying from the tea bonus"_s),
        promise(stores, u"prm-nhh-002"_s, id, u"stu-009"_s, 15000, u"2026-08-20"_s, u"2026-08-10"_s,
                bursar, u"Agreed at the closing-day meeting"_s),
        promise(stores, u"prm-nhh-003"_s, id, u"stu-006"_s, 10000, u"2026-07-31"_s, u"2026-07-15"_s,
                bursar, u"Phone call with the mother"_s),
        promise(stores, u"prm-nhh-004"_s, id, u"stu-001"_s, 12500, u"2026-08-12"_s, u"2026-07-28"_s,
                bursar, std::nullopt),
    };
    // Takes the first synthesised student who owes at least 10000. The promise is half the debt,
    // rounded down to a multiple of 500: 12700 owed gives 6350, then 6000. It can be the same
    // student as in the overpayment above, as the two searches are independent.
    for (const Student& s : studentsOf(stores, id)) {
        const qint64 owed = owedBy(f.billing, s.id);
        if (s.id.startsWith(u"stu-gen-") && owed >= 10000) {
            f.promises.append(promise(stores, u"prm-nhh-005"_s, id, s.id,
                                      roundDownTo(owed / 2, 500), u"2026-08-28"_s, u"2026-08-11"_s,
                                      bursar, u"Letter from the father"_s));
            break;
        }
    }
    // Continues after prm-nhh-005. The start stays at 6 even when the loop found nobody, which
    // leaves a gap but no duplicate.
    f.promises += keptPromises(f.billing, 1, bursar, 6);

    // Values follow the member order of Expense. The last entry is still awaiting approval, so it
    // has "—" in place of the principal's name.
    f.expenses = {
        {u"exp-nhh-001"_s, id, u"2026-07-06"_s, u"Catering"_s, u"Maize and beans — July supplies"_s,
         184500, principal, u"paid"_s},
        {u"exp-nhh-002"_s, id, u"2026-07-15"_s, u"Utilities"_s, u"Electricity — June bill"_s, 46200,
         principal, u"paid"_s},
        {u"exp-nhh-003"_s, id, u"2026-07-28"_s, u"Transport"_s,
         u"School bus service and insurance renewal"_s, 92000, principal, u"paid"_s},
        {u"exp-nhh-004"_s, id, u"2026-08-04"_s, u"Maintenance"_s, u"Dormitory roof repairs"_s,
         138000, principal, u"approved"_s},
        {u"exp-nhh-005"_s, id, u"2026-08-11"_s, u"Academic"_s,
         u"KCSE revision papers and laboratory reagents"_s, 57800, u"—"_s, u"pending-approval"_s},
    };
    f.scholarships = {
        award(stores, u"awd-nhh-001"_s, id, u"Elimu Endowment Scholarship"_s,
              u"Elimu Endowment Fund"_s, u"stu-002"_s, u"scholarship"_s, 12000, 2, u"active"_s),
        award(stores, u"awd-nhh-002"_s, id, u"Constituency Bursary"_s,
              u"Ol Kalou Constituency Development Fund"_s, u"stu-009"_s, u"bursary"_s, 10000, 2,
              u"active"_s),
        award(stores, u"awd-nhh-003"_s, id, u"County Education Bursary"_s,
              u"Nyandarua County Education Fund"_s, u"stu-006"_s, u"bursary"_s, 8000, 1,
              u"ended"_s),
    };
    // Comes last because the call takes the whole set at once and replaces the school's earlier
    // finance records with it.
    installSchoolFinance(stores, id, f);
}

// Follows the same order as the other school with a smaller set: the feed holds only reconciled
// lines, so there is no queue to match by hand.
void mwangaza(Stores& stores) {
    const QString id = u"sch-mpa"_s;
    const QString bursar = staffNameWithRole(stores, id, u"bursar"_s, u"Bursar"_s);
    const QString principal = staffNameWithRole(stores, id, u"principal"_s, u"Head Teacher"_s);
    // The first numbers are "MPA-INV-0151" and "MPA-RCT-0401".
    BillingPlan plan{id,
                     {u"MPA-INV-"_s, 151, 4},
                     {u"MPA-RCT-"_s, 401, 4},
                     bursar,
                     handWrittenBalances(stores, id)};
    QSet<QString> codes;
    SchoolFinance f;
    f.billing = billSchool(stores, plan, codes);
    f.transactions = matchedFeed(stores, f.billing, 3, 1);
    f.promises = {
        promise(stores, u"prm-mpa-001"_s, id, u"stu-014"_s, 7800, u"2026-08-07"_s, u"2026-07-24"_s,
                bursar, u"Father to pay after the harvest"_s),
    };
    // Starts at 2, as prm-mpa-001 is written out above.
    f.promises += keptPromises(f.billing, 1, bursar, 2);
    f.expenses = {
        {u"exp-mpa-001"_s, id, u"2026-07-20"_s, u"Catering"_s,
         u"Lunch programme — rice, beans and vegetables"_s, 96300, principal, u"paid"_s},
        {u"exp-mpa-002"_s, id, u"2026-08-10"_s, u"Academic"_s,
         u"KPSEA practice booklets for Grade 6"_s, 18600, u"—"_s, u"pending-approval"_s},
    };
    f.scholarships = {
        award(stores, u"awd-mpa-001"_s, id, u"Sibling Discount"_s, u"Board of Management"_s,
              u"stu-016"_s, u"discount"_s, 1500, 2, u"active"_s),
    };
    installSchoolFinance(stores, id, f);
}

} // namespace

// Each school is handled on its own, and one that is not in the stores is skipped without
// affecting the other.
void addDemonstrationFinance(Stores& stores) {
    if (schoolById(stores, u"sch-nhh"_s))
        nyandaruaHills(stores);
    if (schoolById(stores, u"sch-mpa"_s))
        mwangaza(stores);
}

} // namespace kitabora
