/*
 * Builds a school's finance records as repeatable made-up data: each draw is keyed by a text made
 * from a school, student or record id plus a suffix, so no running random state is carried between
 * steps. Billing comes first, because the debtors, promises, scholarships and paybill lines are
 * all derived from it. The debtor list then feeds both the open promises and the match queue, so
 * those records belong to students who really owe money. One set of transaction codes is passed
 * from billing on to the queue. The results are gathered in a single SchoolFinance and installed
 * in the store as the last step.
 */
#include "core/finance/financesynthesiser.h"

#include "core/finance/billingplan.h"
#include "core/finance/invoicing.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/hash.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Pads with leading zeros up to the width and leaves a longer number whole: 7 at width 3 gives
// "007", 1234 gives "1234".
QString padded(qint64 n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

// Three separate draws fill the groups, so draws of 5, 42 and 7 give "+254 705 042 007". The
// suffixes keep the groups from repeating one another's draw.
QString phoneFor(const QString& seed) {
    return u"+254 7"_s + padded(pickInRange(seed, 0, 99), 2) + u' ' +
           padded(pickInRange(QString(seed + u"|a"), 0, 999), 3) + u' ' +
           padded(pickInRange(QString(seed + u"|b"), 0, 999), 3);
}

// Takes what follows the last space; a name of one word is returned whole.
QString familyName(const QString& name) {
    const qsizetype space = name.lastIndexOf(u' ');
    return space < 0 ? name : name.mid(space + 1);
}

// Upper case, to match the payer names made from a guardian's name with toUpper.
constexpr const char16_t* kPayerGivenNames[] = {u"JOHN",   u"MARY",  u"JAMES",  u"GRACE",
                                                u"PETER",  u"ANNE",  u"DAVID",  u"LUCY",
                                                u"JOSEPH", u"FAITH", u"SAMUEL", u"ESTHER"};

// Points into the student list given to debtorsOf, so that list must stay alive and unchanged for
// as long as the debtors are used.
struct Debtor {
    const Student* student = nullptr;
    qint64 owed = 0;
};

// Students owing money, in register order.
QList<Debtor> debtorsOf(const QList<Student>& students, const Billing& billing) {
    QHash<QString, qint64> owed;
    // An overpaid invoice counts as nothing owed instead of hiding a debt on another one: balances
    // of 3,000 and -1,000 make 3,000 owed.
    for (const Invoice& inv : billing.invoices)
        owed[inv.studentId] += std::max<qint64>(0, invoiceBalance(inv));
    QList<Debtor> out;
    // Walking the students rather than the hash gives a fixed order, which the later picks by
    // position depend on. Students with nothing owed are left out, so a debtor's owed is above
    // zero.
    for (const Student& s : students)
        if (owed.value(s.id) > 0)
            out.append({&s, owed.value(s.id)});
    return out;
}

// A typo of one character: the letter O for a zero, else the last digit changed.
QString oneOff(const QString& admissionNo) {
    QString out = admissionNo;
    // The last zero is taken wherever it stands: "AB/2020/114" becomes "AB/202O/114", while
    // "AB/2020/104" becomes "AB/2020/1O4".
    const qsizetype zero = out.lastIndexOf(u'0');
    if (zero >= 0) {
        out[zero] = u'O';
        return out;
    }
    for (qsizetype i = out.size() - 1; i >= 0; --i)
        if (out.at(i).isDigit()) {
            // A 9 steps down to 8, since one up from the character 9 is no longer a digit. Other
            // digits step up, so "A/15" becomes "A/16". A number without digits comes back
            // unchanged.
            out[i] = out.at(i) == u'9' ? u'8' : QChar(out.at(i).unicode() + 1);
            break;
        }
    return out;
}

// Two neighbouring digits swapped, where the number has two different ones.
QString swapped(const QString& admissionNo) {
    QString out = admissionNo;
    // Searches from the end, so the rightmost unequal pair is swapped: "A/231" becomes "A/213".
    // Equal pairs are passed over because swapping them would change nothing.
    for (qsizetype i = out.size() - 1; i > 0; --i)
        if (out.at(i).isDigit() && out.at(i - 1).isDigit() && out.at(i) != out.at(i - 1)) {
            std::swap(out[i], out[i - 1]);
            return out;
        }
    // With no such pair, as in "A/11", the typo of one character stands in, giving "A/12".
    return oneOff(admissionNo);
}

// The match queue: one of eight kinds of paybill line per transaction, from
// the plain exact account to a payment carrying another school's account.
QList<MpesaTransaction> queueFor(const QString& schoolId, const QList<Debtor>& debtors, int count,
                                 QSet<QString>& codes) {
    QList<MpesaTransaction> out;
    // Besides there being nobody to pay, an empty list would make the modulo below divide by zero.
    if (debtors.isEmpty())
        return out;
    const QString shortId = schoolShortId(schoolId);
    for (int i = 0; i < count; ++i) {
        MpesaTransaction t;
        // The id doubles as the seed of the draws for this line, so a line keeps its content when
        // count grows, as long as the debtors stay the same.
        t.id = u"mp-"_s + shortId + u"-q" + padded(i + 1, 3);
        const QString k = t.id;
        // The hash picks a position in the debtor list, so the same student may turn up on several
        // lines.
        const Debtor& d =
            debtors.at(qsizetype(hashText(QString(k + u"|who")) % quint32(debtors.size())));
        const Student& s = *d.student;
        // Null for a student without guardians; the phone and payer name below then fall back to
        // invented ones.
        const Guardian* g = s.guardians.isEmpty() ? nullptr : &s.guardians.first();
        t.schoolId = schoolId;
        t.transactionId = paybillCode(k, codes);
        // A draw of 1 or 2 keeps the guardian's own number, while 0 invents one, so the phone does
        // not agree with the register on each line.
        t.phone =
            g && pickInRange(QString(k + u"|ph"), 0, 2) > 0 ? g->phone : phoneFor(k + u"|phone");
        t.payerName = g ? g->name.toUpper()
                        : QString::fromUtf16(pickFromList(QString(k + u"|g"), kPayerGivenNames)) +
                              u' ' + familyName(s.name).toUpper();
        // Pays 40 to 100 percent of the debt, rounded down to 500: 7,300 owed at 60 percent is
        // 4,380, so 4,000. A debt of 900 at 50 percent rounds to 0 and is lifted to 500. The lower
        // bound is itself capped at the debt, so 300 owed gives 300 and the clamp's bounds stay in
        // order.
        const qint64 within = std::clamp<qint64>(
            roundDownTo(d.owed * pickInRange(QString(k + u"|share"), 40, 100) / 100, 500),
            std::min<qint64>(500, d.owed), d.owed);
        t.amount = within;
        // The kinds take turns by position instead of being drawn, so eight lines in a row cover
        // each kind once, and the default of 24 lines holds three of each.
        switch (i % 8) {
        case 0: // exact account, within the balance
            t.accountNumber = s.admissionNo;
            break;
        case 1: // exact account, more than is owed
            // The lower case makes the account differ from the register in case only. The amount
            // passes the debt by whole thousands: 3,500 owed with a draw of 4 gives 7,500.
            t.accountNumber = s.admissionNo.toLower();
            t.amount = d.owed + 1000 * pickInRange(QString(k + u"|over"), 2, 10);
            break;
        case 2:
            t.accountNumber = oneOff(s.admissionNo);
            break;
        case 3:
            t.accountNumber = swapped(s.admissionNo);
            break;
        case 4: { // the number without the school's code
            // Cuts after the first slash, so "AB/2020/014" becomes "2020/014". A number without a
            // slash is used whole.
            const qsizetype slash = s.admissionNo.indexOf(u'/');
            t.accountNumber = slash < 0 ? s.admissionNo : s.admissionNo.mid(slash + 1);
            break;
        }
        case 5: // no account: only the phone can tell
            t.accountNumber.clear();
            break;
        case 6: // no account, someone else's phone, the family's name
            t.accountNumber.clear();
            t.phone = phoneFor(k + u"|other");
            // Only the family name still links the payer to the student here, as the phone is
            // replaced too.
            t.payerName = QString::fromUtf16(pickFromList(QString(k + u"|g"), kPayerGivenNames)) +
                          u' ' + familyName(s.name).toUpper();
            break;
        default: // another school's account
            // Gives accounts such as "XKS/2023/045". With an invented phone and a fixed family
            // name as well, nothing but the amount still comes from the picked debtor.
            t.accountNumber = u"XKS/20"_s + padded(pickInRange(QString(k + u"|y"), 20, 26), 2) +
                              u'/' + padded(pickInRange(QString(k + u"|n"), 1, 999), 3);
            t.phone = phoneFor(k + u"|other");
            t.payerName = QString::fromUtf16(pickFromList(QString(k + u"|g"), kPayerGivenNames)) +
                          u" WANJOHI"_s;
            break;
        }
        // Lines fall within the twelve days up to the reference date. Times are in minutes after
        // midnight, from 06:00 to 21:00, but on the reference date itself they stop at 10:00, so
        // the newest lines do not fill a day that is still running.
        const int age = pickInRange(QString(k + u"|age"), 0, 12);
        t.timestamp =
            addDays(kReferenceDate, -age) + u' ' +
            timeOfDay(pickInRange(QString(k + u"|t"), 6 * 60, age == 0 ? 10 * 60 : 21 * 60));
        t.status = u"unmatched"_s;
        out.append(t);
    }
    return out;
}

// Picks debtors by hash and gives each picked student at most one open promise. The ids run on
// from firstNo, which lets the caller number further promises after these without a clash.
QList<PaymentPromise> openPromises(const QString& schoolId, const QList<Debtor>& debtors,
                                   const Billing& billing, int count, const QString& recordedBy,
                                   int firstNo) {
    QList<PaymentPromise> out;
    if (debtors.isEmpty())
        return out;
    // A promise is recorded after the family's last receipt, or that receipt would have kept it.
    QHash<QString, QString> studentOfInvoice, lastPaid;
    // A payment names its invoice but not the student id, so the invoices supply the link from a
    // payment to its student.
    for (const Invoice& inv : billing.invoices)
        studentOfInvoice.insert(inv.invoiceNo, inv.studentId);
    for (const Payment& p : billing.payments) {
        // Dates are year-first text with padded parts, so comparing them as strings finds the
        // latest one.
        QString& last = lastPaid[studentOfInvoice.value(p.invoiceNo)];
        last = std::max(last, p.date);
    }
    QSet<QString> taken;
    const QString shortId = schoolShortId(schoolId);
    // Allows three tries for each wanted promise, because a try is lost when it hits a student
    // already taken or one owing too little. With few debtors the list can therefore end up
    // shorter than count.
    for (int i = 0; i < count * 3 && out.size() < count; ++i) {
        const QString k = schoolId + u"|promise" + QString::number(i);
        const Debtor& d = debtors.at(qsizetype(hashText(k) % quint32(debtors.size())));
        if (taken.contains(d.student->id) || d.owed < 2000)
            continue;
        taken.insert(d.student->id);
        PaymentPromise p;
        p.id = u"prm-"_s + shortId + u'-' + padded(firstNo + out.size(), 3);
        p.schoolId = schoolId;
        p.studentId = d.student->id;
        p.studentName = d.student->name;
        // Promises 30 to 100 percent of the debt in steps of 500, but at least 1,000: 2,000 owed
        // at 30 percent is 600, rounds to 500 and is lifted to 1,000. As smaller debts were
        // skipped above, that minimum cannot exceed what is owed.
        p.amount = std::max<qint64>(
            1000, roundDownTo(d.owed * pickInRange(QString(k + u"|amt"), 30, 100) / 100, 500));
        // Reaches 21 days to either side of the reference date. Promises whose day has passed keep
        // the status "open" and are read as broken by promiseState.
        p.promisedDate = addDays(kReferenceDate, pickInRange(QString(k + u"|by"), -21, 21));
        QString made = addDays(p.promisedDate, -pickInRange(QString(k + u"|made"), 5, 20));
        made = std::max(made, addDays(lastPaid.value(d.student->id), 1));
        // The cap comes last: a receipt dated on the reference date would otherwise push the
        // promise to the day after it.
        p.madeOn = std::min(made, kReferenceDate);
        p.recordedBy = recordedBy;
        p.status = u"open"_s;
        if (pickInRange(QString(k + u"|note"), 0, 1) == 0)
            p.note = u"Guardian called the office"_s;
        out.append(p);
    }
    return out;
}

// Makes one expense per kind and month from January to the month of the reference date, each
// scaled by the number of students.
QList<Expense> expensesFor(const QString& schoolId, int students, const QString& approver) {
    struct Kind {
        const char16_t* category;
        const char16_t* description;
        int perStudent; // shillings a month per student
    };
    static constexpr Kind kinds[] = {
        {u"Catering", u"Foodstuffs — maize, beans, rice and vegetables", 900},
        {u"Utilities", u"Electricity and water bills", 180},
        {u"Maintenance", u"Repairs to classrooms and dormitories", 150},
        {u"Academic", u"Revision papers, laboratory reagents and textbooks", 120},
        {u"Transport", u"School bus fuel and servicing", 110},
    };
    QList<Expense> out;
    const QString shortId = schoolShortId(schoolId);
    const int month = parseDate(kReferenceDate).month();
    for (int m = 1; m <= month; ++m) {
        for (const Kind& kind : kinds) {
            const QString k =
                schoolId + u'|' + QString::fromUtf16(kind.category) + QString::number(m);
            // The year is written out here while the months come from kReferenceDate, so the two
            // must agree. Days 2 to 26 exist in every month.
            const QString date =
                u"2026-"_s + padded(m, 2) + u'-' + padded(pickInRange(k, 2, 26), 2);
            // Drops days of the current month that are still to come. The id below counts the
            // expenses kept, so a dropped one leaves no gap.
            if (date > kReferenceDate)
                continue;
            Expense e;
            // Numbered before the sort below, so ids follow month and kind, not the final order of
            // the list.
            e.id = u"exp-"_s + shortId + u'-' + padded(out.size() + 1, 3);
            e.schoolId = schoolId;
            e.date = date;
            e.category = QString::fromUtf16(kind.category);
            e.description = QString::fromUtf16(kind.description);
            // Varies the monthly cost between 70 and 130 percent, in whole hundreds: 437 students
            // at 180 and 93 percent come to 73,153, so 73,100. The cast makes the whole product
            // 64-bit.
            e.amount = roundDownTo(qint64(students) * kind.perStudent *
                                       pickInRange(QString(k + u"|x"), 70, 130) / 100,
                                   100);
            const int recent = daysBetween(date, kReferenceDate);
            const int draw = pickInRange(QString(k + u"|s"), 0, 2);
            // Anything older than 30 days counts as paid whatever the draw; only newer expenses
            // can be approved or still waiting.
            e.status = recent > 30 || draw == 0 ? u"paid"_s
                       : draw == 1              ? u"approved"_s
                                                : u"pending-approval"_s;
            // An expense that is still waiting has no approver yet and shows a dash.
            e.approvedBy = e.status == u"pending-approval" ? u"—"_s : approver;
            out.append(e);
        }
    }
    // Latest first, as the office files them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Expense& a, const Expense& b) { return a.date > b.date; });
    // The stable sort leaves expenses of the same day in the order they were made.
    return out;
}

QList<Scholarship> scholarshipsFor(const QString& schoolId, const QList<Student>& students,
                                   const Billing& billing) {
    struct Programme {
        const char16_t* name;
        const char16_t* sponsor;
        const char16_t* type;
        qint64 amount;
    };
    static constexpr Programme programmes[] = {
        {u"Elimu Endowment Scholarship", u"Elimu Endowment Fund", u"scholarship", 15000},
        {u"Constituency Bursary", u"Constituency Development Fund", u"bursary", 10000},
        {u"County Education Bursary", u"County Government Education Fund", u"bursary", 7500},
        {u"Old Students' Bursary", u"Alumni Association", u"bursary", 5000},
        {u"Sibling Discount", u"Board of Management", u"discount", 2000},
    };
    QList<Scholarship> out;
    const QString shortId = schoolShortId(schoolId);
    for (const Student& s : students) {
        // Awards go to active students whose hash ends in 00 or 01, about two in a hundred. The
        // test uses the student's own id, so adding another student does not change who gets one,
        // though later award numbers may shift.
        if (s.status != u"active" || hashText(QString(s.id + u"|award")) % 100 >= 2)
            continue;
        const Programme& p = pickFromList(QString(s.id + u"|programme"), programmes);
        Scholarship a;
        a.id = u"awd-"_s + shortId + u'-' + padded(out.size() + 1, 3);
        a.schoolId = schoolId;
        a.name = QString::fromUtf16(p.name);
        a.sponsor = QString::fromUtf16(p.sponsor);
        a.studentName = s.name;
        a.className = s.className;
        a.type = QString::fromUtf16(p.type);
        a.amount = p.amount;
        // An ended award is placed in the term before the current one, so in term 1 there is none
        // to place it in and the award stays active.
        const bool ended =
            pickInRange(QString(s.id + u"|ended"), 0, 6) == 0 && billing.currentTerm > 1;
        a.term = ended ? billing.currentTerm - 1 : billing.currentTerm;
        a.status = ended ? u"ended"_s : u"active"_s;
        out.append(a);
    }
    return out;
}

} // namespace

void synthesiseFinance(Stores& stores, const QString& schoolId, const FinanceShape& shape) {
    // An unknown school leaves the store untouched.
    const std::optional<School> school = schoolById(stores, schoolId);
    if (!school)
        return;
    const QString bursar = staffNameWithRole(stores, schoolId, u"bursar"_s, u"Bursar"_s);
    const QString principal = staffNameWithRole(stores, schoolId, u"principal"_s, u"Principal"_s);
    BillingPlan plan;
    plan.schoolId = schoolId;
    plan.invoiceNos = {school->code + u"-INV-", 1, 4};
    plan.receiptNos = {school->code + u"-RCT-", 1, 5};
    plan.receivedBy = bursar;

    // Handed to billSchool first and then to queueFor, so both work with the same record of codes.
    QSet<QString> codes;
    SchoolFinance f;
    f.billing = billSchool(stores, plan, codes);
    const QList<Student> students = studentsOf(stores, schoolId);
    // The debtors point into students, so both lists are kept as locals until the function ends.
    const QList<Debtor> debtors = debtorsOf(students, f.billing);

    // One open promise for each twelve debtors, but at least two: 60 debtors ask for 5, and 10 ask
    // for 2.
    const int openCount = std::max(2, int(debtors.size() / 12));
    f.promises = openPromises(schoolId, debtors, f.billing, openCount, bursar, 1);
    // Numbering goes on from the promises actually made, since openPromises may return fewer than
    // it was asked for.
    f.promises +=
        keptPromises(f.billing, std::max(1, openCount / 3), bursar, int(f.promises.size()) + 1);
    f.expenses = expensesFor(schoolId, int(students.size()), principal);
    f.scholarships = scholarshipsFor(schoolId, students, f.billing);
    // The lines waiting to be matched come first, followed by those already matched to receipts.
    f.transactions = queueFor(schoolId, debtors, shape.unmatchedTransactions, codes);
    f.transactions += matchedFeed(stores, f.billing, shape.matchedTransactions, 1);
    installSchoolFinance(stores, schoolId, f);
}

} // namespace kitabora
