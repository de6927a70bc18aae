/*
 * Generates a school's fee records from its terms, classes and students. billSchool runs first and
 * produces fee structures, invoices and payments; matchedFeed and keptPromises then derive M-Pesa
 * transactions and promises from that billing, so all of them agree on amounts, dates and
 * receipts. installSchoolFinance finally swaps the result into the stores and updates the
 * students' balances. Varying values are picked with keys built from record ids plus a suffix per
 * purpose, so changing an id or a suffix changes the generated data. The set of used paybill codes
 * is passed along by the caller and grows with each M-Pesa payment.
 */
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

// Pads with leading zeros but does not cut: 7 at width 4 gives "0007", while 12345 stays "12345".
QString padded(qint64 n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

QString key(const QString& base, QStringView suffix) {
    return base + suffix;
}

// The first number in a class name ("Form 4" -> 4, "Grade 6" -> 6); 1 when none.
int levelOf(const QString& className) {
    int n = 0;
    bool seen = false;
    for (QChar c : className) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value, hence the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            n = n * 10 + (c.unicode() - u'0');
            seen = true;
        } else if (seen) {
            break;
        }
    }
    return seen ? n : 1;
}

// An item without appliesTo is charged to everyone; "boarder" is matched against the student's
// residence in billSchool.
FeeItem item(const char16_t* name, qint64 amount, bool boarderOnly = false) {
    return {QString::fromUtf16(name), amount,
            boarderOnly ? std::optional<QString>(u"boarder"_s) : std::nullopt};
}

// Termly fees of a secondary school: the first term carries the year's
// one-off charges (admission and kit for Form 1, KCSE registration for Form 4).
QList<FeeItem> secondaryItems(int term, int form) {
    static constexpr qint64 tuition[] = {9500, 8500, 6500};
    static constexpr qint64 boarding[] = {16000, 14000, 11000};
    static constexpr qint64 activity[] = {2500, 2000, 1500};
    static constexpr qint64 exams[] = {1800, 1500, 1500};
    // Terms outside 1 to 3 use the nearest column, while the one-off charges below test the
    // unclamped term. A Form 1 boarder in term 1 comes to 9500 + 16000 + 2500 + 1800 + 2000 + 8500
    // = 40300.
    const int t = std::clamp(term, 1, 3) - 1;
    QList<FeeItem> items{item(u"Tuition", tuition[t]), item(u"Boarding", boarding[t], true),
                         item(u"Activity", activity[t]), item(u"Examination", exams[t])};
    if (term == 1 && form == 1) {
        items.append(item(u"Admission Fee", 2000));
        items.append(item(u"Uniform & Kit", 8500));
    }
    if (term == 1 && form == 4)
        items.append(item(u"KCSE Registration", 5000));
    return items;
}

// Termly fees of a primary school: lunch for everyone, KPSEA preparation for
// Grade 6 in the first two terms, boarding only where the school boards.
QList<FeeItem> primaryItems(int term, int grade, bool boards) {
    static constexpr qint64 tuition[] = {7000, 6000, 5000};
    static constexpr qint64 lunch[] = {4500, 4500, 4000};
    static constexpr qint64 activity[] = {1500, 1000, 1000};
    const int t = std::clamp(term, 1, 3) - 1;
    QList<FeeItem> items{item(u"Tuition", tuition[t]), item(u"Lunch Programme", lunch[t]),
                         item(u"Activity", activity[t]), item(u"Examination", 800)};
    if (boards)
        items.insert(1, item(u"Boarding", 12000, true));
    if (grade == 6 && term <= 2)
        items.append(item(u"KPSEA Preparation", term == 1 ? 1500 : 1000));
    return items;
}

// The terms billed so far: those of the current term's year up to it. Without
// a current term, the latest term that has started stands in for it.
QList<Term> billingTerms(const Stores& stores, const QString& schoolId) {
    const QList<Term> terms = termsOf(stores, schoolId);
    std::optional<Term> current = currentTerm(stores, schoolId);
    // Among the terms already started, the highest year wins, then the highest number.
    if (!current)
        for (const Term& t : terms)
            if (t.startDate <= kReferenceDate &&
                (!current || t.year > current->year ||
                 (t.year == current->year && t.number > current->number)))
                current = t;
    QList<Term> out;
    if (!current)
        return out;
    // A term number listed twice for the year is taken once, the first record winning; otherwise
    // students would be invoiced twice for it.
    for (const Term& t : terms)
        if (t.year == current->year && t.number <= current->number &&
            std::none_of(out.cbegin(), out.cend(),
                         [&](const Term& o) { return o.number == t.number; }))
            out.append(t);
    // billSchool takes the last entry as the current term and bills in this order, so the list
    // must ascend.
    std::sort(out.begin(), out.end(),
              [](const Term& a, const Term& b) { return a.number < b.number; });
    return out;
}

// Days after the usual due date that a family's payment plan allows.
int planDays(const QString& studentId) {
    const int draw = pickInRange(key(studentId, u"|plan"), 0, 99);
    return draw < 70 ? 0 : draw < 85 ? 28 : draw < 95 ? 56 : 84;
}

// What a family has paid against an invoice it was not told to owe a set amount on.
qint64 drawnPaid(const Invoice& inv, bool currentTerm) {
    const int draw = pickInRange(key(inv.id, u"|paid"), 0, 99);
    const int full = currentTerm ? 58 : 86;
    const int part = currentTerm ? 88 : 96;
    if (draw < full)
        return inv.amount;
    if (draw >= part)
        return 0;
    // A part payment of 25 to 85 percent in steps of 500: 40 percent of 13800 is 5520, stored as
    // 5500. The clamp keeps it at 500 or more and at least 1 below the amount, so that the invoice
    // really ends up "partial".
    const qint64 share = inv.amount * pickInRange(key(inv.id, u"|part"), 25, 85) / 100;
    return std::clamp<qint64>(roundDownTo(share, 500), std::min<qint64>(500, inv.amount - 1),
                              inv.amount - 1);
}

// A payment with its position in generation order, which settles the order of payments on the same
// day.
struct Draft {
    Payment payment;
    int order = 0;
};

} // namespace

// The index counts from 0, so index 0 gives the number first itself. With first 120 and width 5,
// index 3 ends in "00123".
QString NumberForm::format(int index) const {
    return prefix + padded(first + index, width);
}

// 5520 with step 500 gives 5500. The step must not be 0, and a negative amount moves towards zero.
qint64 roundDownTo(qint64 amount, qint64 step) {
    return amount - amount % step;
}

// Makes a ten-character code, unique within the given set, and adds it there. The result depends
// on the seed and on a clash with codes already in the set, so the order of calls can matter.
QString paybillCode(const QString& seed, QSet<QString>& used) {
    static constexpr char16_t kSecond[] = u"ABCDEFGJ"; // "SH…" is kept for hand-written codes
    static constexpr char16_t kChars[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    // Characters drawn from hashText of the key alone repeat across keys, so
    // the hash seeds a 64-bit mixer (splitmix64) that spreads it over every character.
    quint64 state = (quint64(hashText(seed)) << 32) | hashText(QString(seed + u"|code"));
    const auto next = [&state] {
        state += 0x9E3779B97F4A7C15ull;
        quint64 z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (;;) {
        QString code = u"S"_s;
        // The size of the array includes the closing null character; subtracting 1 keeps it from
        // being drawn.
        code.append(QChar(kSecond[next() % (std::size(kSecond) - 1)]));
        for (int i = 0; i < 8; ++i)
            code.append(QChar(kChars[next() % (std::size(kChars) - 1)]));
        // On a clash the loop goes round with the state already advanced, so the next attempt
        // draws different characters.
        if (!used.contains(code)) {
            used.insert(code);
            return code;
        }
    }
}

// The first staff member with the role is used, in the order staffOf lists them.
QString staffNameWithRole(const Stores& stores, const QString& schoolId, const QString& role,
                          const QString& fallback) {
    for (const StaffMember& m : staffOf(stores, schoolId))
        if (m.role == role)
            return m.name;
    return fallback;
}

// Builds the billing in dependent steps: structures, invoices, paid amounts, statuses, then
// receipts that add up to the paid amounts. An unknown school or one without billable terms gives
// an empty billing. Sharing usedCodes between calls keeps paybill codes distinct across schools.
Billing billSchool(const Stores& stores, const BillingPlan& plan, QSet<QString>& usedCodes) {
    Billing b;
    const std::optional<School> school = schoolById(stores, plan.schoolId);
    const QList<Term> terms = billingTerms(stores, plan.schoolId);
    if (!school || terms.isEmpty())
        return b;
    b.currentTerm = terms.last().number;
    const QString shortId = schoolShortId(plan.schoolId);
    const SchoolSettings settings = schoolSettings(stores, plan.schoolId);

    QHash<QString, const FeeStructure*> structureFor; // class name | term
    for (const Term& term : terms)
        for (const SchoolClass& cls : classesOf(stores, plan.schoolId)) {
            // A class named "Form…" gets secondary fees even at a school of another type.
            const bool secondary = school->type == u"secondary" || cls.name.startsWith(u"Form");
            FeeStructure f;
            // Class "cls-x1" in term 2 of 2026 gives "fee-x1-26-2".
            f.id = u"fee-"_s + (cls.id.startsWith(u"cls-") ? cls.id.mid(4) : cls.id) + u'-' +
                   padded(term.year % 100, 2) + u'-' + QString::number(term.number);
            f.schoolId = plan.schoolId;
            f.className = cls.name;
            f.term = term.number;
            f.year = term.year;
            f.items = secondary
                          ? secondaryItems(term.number, levelOf(cls.name))
                          : primaryItems(term.number, levelOf(cls.name), settings.boardingEnabled);
            b.structures.append(f);
        }
    // The map holds pointers into b.structures, so it is filled only once the list is complete; a
    // later append could move the elements.
    for (const FeeStructure& f : std::as_const(b.structures))
        structureFor.insert(f.className + u'|' + QString::number(f.term), &f);

    // Invoices, by term and then register order.
    const QList<Student> students = studentsOf(stores, plan.schoolId);
    // Positions in b.invoices per student. They are added term by term, so each list runs from the
    // oldest invoice to the newest.
    QHash<QString, QList<qsizetype>> invoicesOf;
    for (const Term& term : terms) {
        for (const Student& s : students) {
            if (s.status != u"active" && s.status != u"suspended")
                continue;
            // A student admitted after the term ended owes nothing for it. An empty admission date
            // counts as already admitted.
            if (!s.admissionDate.isEmpty() && s.admissionDate > term.endDate)
                continue;
            const FeeStructure* f =
                structureFor.value(s.className + u'|' + QString::number(term.number));
            if (!f)
                continue;
            // Both the school setting and the student's residence must say boarding, otherwise
            // boarder-only items are left out of the amount.
            const bool boarder = settings.boardingEnabled && s.residence == u"boarder";
            qint64 amount = 0;
            for (const FeeItem& i : f->items)
                if (!i.appliesTo || (*i.appliesTo == u"boarder" && boarder))
                    amount += i.amount;
            // The position of the new invoice, taken before the append. The id counts from 1,
            // while NumberForm adds its own first number to n.
            const int n = int(b.invoices.size());
            Invoice inv;
            inv.id = u"inv-"_s + shortId + u'-' + padded(n + 1, 4);
            inv.schoolId = plan.schoolId;
            inv.invoiceNo = plan.invoiceNos.format(n);
            inv.studentId = s.id;
            inv.studentName = s.name;
            inv.className = s.className;
            inv.term = term.number;
            inv.year = term.year;
            inv.amount = amount;
            // Normally due 25 days after the term starts. With a 28-day plan, a term starting on 5
            // January is due 53 days later, on 27 February.
            inv.dueDate = addDays(term.startDate, 25 + planDays(s.id));
            invoicesOf[s.id].append(n);
            b.invoices.append(inv);
        }
    }

    // What each invoice has received.
    for (Invoice& inv : b.invoices)
        if (!plan.targets.contains(inv.studentId))
            inv.paid = drawnPaid(inv, inv.term == b.currentTerm);
    // Students with a target must owe exactly that sum, placed on their newest invoices first.
    // With invoices of 13000 and then 11000 and a target of 15000, the newer one stays unpaid and
    // the older one keeps 4000 open, so 9000 is paid. A negative target counts as 0, and anything
    // above the invoiced total is dropped.
    for (auto it = plan.targets.cbegin(); it != plan.targets.cend(); ++it) {
        qint64 owed = std::max<qint64>(0, it.value());
        const QList<qsizetype> positions = invoicesOf.value(it.key());
        for (auto p = positions.crbegin(); p != positions.crend(); ++p) {
            Invoice& inv = b.invoices[*p];
            const qint64 left = std::min(owed, inv.amount);
            inv.paid = inv.amount - left;
            owed -= left;
        }
    }
    // The order of the tests matters: a part-paid invoice is "partial" even after its due date.
    // One due on the reference date itself is still "pending".
    for (Invoice& inv : b.invoices)
        inv.status = inv.paid >= inv.amount         ? u"paid"_s
                     : inv.paid > 0                 ? u"partial"_s
                     : inv.dueDate < kReferenceDate ? u"overdue"_s
                                                    : u"pending"_s;

    // Receipts: one to three instalments per invoice inside its term's window.
    QHash<int, QString> termStart;
    for (const Term& t : terms)
        termStart.insert(t.number, t.startDate);
    const QString lastDay = addDays(kReferenceDate, -1);
    QList<Draft> drafts;
    for (const Invoice& inv : std::as_const(b.invoices)) {
        if (inv.paid <= 0)
            continue;
        // Payments may come from 10 days before the term starts. The window ends 75 days after the
        // start for earlier terms and the day before the reference date for the current one; no
        // window ends later than that day.
        const QString from = addDays(termStart.value(inv.term), -10);
        QString to = inv.term == b.currentTerm ? lastDay : addDays(termStart.value(inv.term), 75);
        to = std::min(to, lastDay);
        // If the window would end before it begins, the span is 0 and the receipts fall on its
        // first day.
        const int span = std::max(0, daysBetween(from, to));
        const int count = inv.paid < 6000 ? 1 : pickInRange(key(inv.id, u"|k"), 1, 3);
        QList<qint64> parts;
        qint64 remaining = inv.paid;
        // Each instalment but the last takes 40 to 70 percent of what remains, in steps of 500.
        // For 10000 in three parts, 55 percent gives 5500; 40 percent of the remaining 4500 is
        // 1800, rounded to 1500; the last part is 3000. A share too small to use ends the split
        // early.
        for (int i = 0; i + 1 < count; ++i) {
            const qint64 share = roundDownTo(
                remaining * pickInRange(QString(inv.id + u"|s" + QString::number(i)), 40, 70) / 100,
                500);
            if (share < 500 || share >= remaining)
                break;
            parts.append(share);
            remaining -= share;
        }
        // The rest goes in unrounded, so the parts add up to exactly what the invoice has
        // received.
        parts.append(remaining);
        QList<int> offsets;
        for (qsizetype i = 0; i < parts.size(); ++i)
            offsets.append(pickInRange(QString(inv.id + u"|d" + QString::number(i)), 0, span));
        // Sorting gives the instalments dates in the order they were split off; two may share a
        // day.
        std::sort(offsets.begin(), offsets.end());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Unique per instalment, so method and reference are drawn separately for each one.
            const QString payKey = inv.id + u"|p" + QString::number(i);
            Payment p;
            p.schoolId = plan.schoolId;
            p.invoiceNo = inv.invoiceNo;
            p.studentName = inv.studentName;
            p.amount = parts.at(i);
            p.date = addDays(from, offsets.at(i));
            p.receivedBy = plan.receivedBy;
            const int method = pickInRange(key(payKey, u"|m"), 0, 99);
            if (method < 60) {
                p.method = u"M-Pesa"_s;
                p.reference = paybillCode(payKey, usedCodes);
            } else if (method < 85) {
                p.method = u"Bank Transfer"_s;
                p.reference =
                    u"FT26"_s + padded(pickInRange(key(payKey, u"|ref"), 0, 99'999'999), 8);
            } else if (method < 95) {
                p.method = u"Cash"_s;
                p.reference = u"—"_s;
            } else {
                p.method = u"Cheque"_s;
                p.reference = u"CHQ "_s + padded(pickInRange(key(payKey, u"|ref"), 0, 999'999), 6);
            }
            // The list size before the append serves as the order number, which makes the sort
            // below fully determined although std::sort is not stable.
            drafts.append({p, int(drafts.size())});
        }
    }
    // Receipt numbers run with the calendar; the store lists the latest first.
    std::sort(drafts.begin(), drafts.end(), [](const Draft& a, const Draft& c) {
        return a.payment.date != c.payment.date ? a.payment.date < c.payment.date
                                                : a.order < c.order;
    });
    // Ids and receipt numbers are given only after sorting, otherwise they would not rise with the
    // dates.
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        Payment& p = drafts[i].payment;
        p.id = u"pay-"_s + shortId + u'-' + padded(i + 1, 4);
        p.receiptNo = plan.receiptNos.format(int(i));
    }
    for (auto it = drafts.crbegin(); it != drafts.crend(); ++it)
        b.payments.append(it->payment);
    return b;
}

// Derives up to count matched transactions from the M-Pesa payments of the current term, one per
// student. As payments are listed latest first, each student's newest one is used. Students
// missing from the register or without a guardian are passed over, so fewer than count may come
// back.
QList<MpesaTransaction> matchedFeed(const Stores& stores, const Billing& billing, int count,
                                    int firstNo) {
    QList<MpesaTransaction> out;
    if (count <= 0 || billing.invoices.isEmpty())
        return out;
    const QString schoolId = billing.invoices.first().schoolId;
    const QString shortId = schoolShortId(schoolId);
    QHash<QString, const Invoice*> invoiceByNo;
    for (const Invoice& inv : billing.invoices)
        invoiceByNo.insert(inv.invoiceNo, &inv);
    QHash<QString, const Student*> studentOf;
    // Kept in a local list because studentOf points into it.
    const QList<Student> students = studentsOf(stores, schoolId);
    for (const Student& s : students)
        studentOf.insert(s.id, &s);
    QSet<QString> taken;
    for (const Payment& p : billing.payments) { // latest first
        if (out.size() >= count)
            break;
        const Invoice* inv = invoiceByNo.value(p.invoiceNo);
        if (p.method != u"M-Pesa" || !inv || inv->term != billing.currentTerm ||
            taken.contains(inv->studentId))
            continue;
        const Student* s = studentOf.value(inv->studentId);
        if (!s || s->guardians.isEmpty())
            continue;
        taken.insert(s->id);
        const Guardian& g = s->guardians.first();
        const QString k = p.id + u"|feed";
        MpesaTransaction t;
        t.id = u"mp-"_s + shortId + u'-' + padded(firstNo + out.size(), 3);
        t.schoolId = schoolId;
        t.transactionId = p.reference;
        t.phone = g.phone;
        t.payerName = g.name.toUpper();
        t.amount = p.amount;
        // Most families type the admission number; some drop the slashes.
        t.accountNumber = pickInRange(key(k, u"|acc"), 0, 3) == 0
                              ? s->admissionNo.toLower().remove(u'/')
                              : s->admissionNo;
        const int minute = pickInRange(key(k, u"|t"), 6 * 60, 20 * 60);
        t.timestamp = p.date + u' ' + timeOfDay(minute);
        t.status = u"matched"_s;
        // The whole payment goes to one student and names its receipt, so feed and payment agree.
        t.matchedTo = QList<MpesaAllocation>{{s->id, s->name, p.amount, {p.receiptNo}}};
        t.matchedBy = p.receivedBy;
        // Matched 20 to 180 minutes after arrival, but no later than 21:59, which keeps it on the
        // payment's date. Arriving at 20:00 plus 180 minutes would be 23:00 and becomes 21:59.
        t.matchedAt =
            p.date + u' ' +
            timeOfDay(std::min(minute + pickInRange(key(k, u"|m"), 20, 180), 21 * 60 + 59));
        out.append(t);
    }
    return out;
}

// Works backwards from payments that were made: each chosen one gets a promise that it fulfils.
// Only current-term payments of 3000 or more qualify, at most one per student, and roughly one in
// six of those is drawn.
QList<PaymentPromise> keptPromises(const Billing& billing, int count, const QString& recordedBy,
                                   int firstNo) {
    QList<PaymentPromise> out;
    if (count <= 0 || billing.invoices.isEmpty())
        return out;
    const QString shortId = schoolShortId(billing.invoices.first().schoolId);
    QHash<QString, const Invoice*> invoiceByNo;
    for (const Invoice& inv : billing.invoices)
        invoiceByNo.insert(inv.invoiceNo, &inv);
    QSet<QString> taken;
    for (const Payment& p : billing.payments) {
        if (out.size() >= count)
            break;
        const Invoice* inv = invoiceByNo.value(p.invoiceNo);
        if (!inv || inv->term != billing.currentTerm || p.amount < 3000 ||
            taken.contains(inv->studentId) || pickInRange(key(p.id, u"|kept"), 0, 5) != 0)
            continue;
        taken.insert(inv->studentId);
        PaymentPromise promise;
        promise.id = u"prm-"_s + shortId + u'-' + padded(firstNo + out.size(), 3);
        promise.schoolId = p.schoolId;
        promise.studentId = inv->studentId;
        promise.studentName = inv->studentName;
        // Rounding down keeps the promise at or below what was paid: 5500 paid gives a promise of
        // 5000.
        promise.amount = roundDownTo(p.amount, 1000);
        // Promised for the payment day or up to 6 days after it, and made 5 to 14 days before it,
        // so the payment is always in time.
        promise.promisedDate = addDays(p.date, pickInRange(key(p.id, u"|by"), 0, 6));
        promise.madeOn = addDays(p.date, -pickInRange(key(p.id, u"|made"), 5, 14));
        promise.recordedBy = recordedBy;
        promise.status = u"kept"_s;
        promise.keptOn = p.date;
        out.append(promise);
    }
    return out;
}

// Replaces the school's records in each list and leaves other schools alone, so running it again
// does not pile up duplicates. Records passed in must carry this schoolId, since a later run
// removes only those.
void installSchoolFinance(Stores& stores, const QString& schoolId, const SchoolFinance& finance) {
    const auto replace = [&schoolId](auto& list, const auto& records) {
        list.removeIf([&schoolId](const auto& r) { return r.schoolId == schoolId; });
        list.append(records);
    };
    replace(stores.fees.structures, finance.billing.structures);
    replace(stores.fees.invoices, finance.billing.invoices);
    replace(stores.payments.payments, finance.billing.payments);
    replace(stores.payments.promises, finance.promises);
    replace(stores.expenses.expenses, finance.expenses);
    replace(stores.expenses.scholarships, finance.scholarships);
    replace(stores.mpesa.transactions, finance.transactions);

    // Sums what is open per student over the new invoices; an overpaid invoice counts as 0 and
    // does not reduce the others.
    QHash<QString, qint64> owed;
    for (const Invoice& inv : finance.billing.invoices)
        owed[inv.studentId] += std::max<qint64>(0, invoiceBalance(inv));
    studentsOf(stores, schoolId); // the synthetic register exists before it is written
    for (QList<Student>* list : {&stores.students.base, &stores.students.synthetic})
        for (Student& s : *list)
            if (s.schoolId == schoolId)
                s.feeBalance = double(owed.value(s.id));
}

} // namespace kitabora
