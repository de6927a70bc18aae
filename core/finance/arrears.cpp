/*
 * Works out who owes fees at a school and sums that up per class and for the whole school.
 * arrearsList joins unpaid invoices, payment promises and the student register into one line per
 * student. The class table and the summary take such lines as input; their overloads with only
 * stores and a school build the list first. A caller needing several of these views can therefore
 * build the list once and pass it on.
 */
#include "core/finance/arrears.h"

#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/money.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString termLabel(int term, int year) {
    return u"Term "_s + QString::number(term) + u", " + QString::number(year);
}

// Broken outweighs open, open outweighs kept.
int promiseWeight(const QString& state) {
    return state == u"broken" ? 3 : state == u"open" ? 2 : 1;
}

} // namespace

QStringList ageBuckets() {
    return {u"0-30"_s, u"31-60"_s, u"61-90"_s, u"90+"_s};
}

QString ageBucket(int days) {
    // The upper limits are inclusive: 30 days is still "0-30" and 31 is already "31-60".
    if (days <= 30)
        return u"0-30"_s;
    if (days <= 60)
        return u"31-60"_s;
    if (days <= 90)
        return u"61-90"_s;
    return u"90+"_s;
}

int dayCount(QStringView from, QStringView to) {
    const QDate a = parseDate(from);
    const QDate b = parseDate(to);
    if (!a.isValid() || !b.isValid())
        return 0;
    // A date that is not yet reached would give a negative count; it becomes 0, so an invoice that
    // is not due yet falls in the youngest bucket.
    return std::max(0, static_cast<int>(a.daysTo(b)));
}

int invoiceAge(const Invoice& invoice, const QString& today) {
    return dayCount(invoice.dueDate, today);
}

bool examFlagged(const SchoolSettings& settings, qint64 balance) {
    return settings.examClearance.enabled && double(balance) >= settings.examClearance.thresholdKES;
}

QList<ArrearsLine> arrearsList(const Stores& stores, const QString& schoolId) {
    // Outstanding invoices grouped by student, students in order of first appearance.
    QList<ArrearsLine> lines;
    // Student id to position in lines. Positions are kept instead of pointers because appending
    // may move the elements.
    QHash<QString, qsizetype> lineOf;
    for (const Invoice& inv : stores.fees.invoices) {
        if (inv.schoolId != schoolId || invoiceBalance(inv) <= 0)
            continue;
        auto it = lineOf.constFind(inv.studentId);
        if (it == lineOf.cend()) {
            // The size is read before the append below, so it is the index the new line will get.
            it = lineOf.insert(inv.studentId, lines.size());
            ArrearsLine line;
            line.studentId = inv.studentId;
            lines.append(line);
        }
        ArrearsLine& line = lines[*it];
        line.invoices.append(inv);
        line.balance += invoiceBalance(inv);
    }
    if (lines.isEmpty())
        return {};

    // The weightiest state among a student's promises: one broken promise outweighs any number of
    // open or kept ones. Promises of students without outstanding invoices are skipped.
    QHash<QString, QString> promiseOf;
    for (const PaymentPromise& p : stores.payments.promises) {
        if (p.schoolId != schoolId || !lineOf.contains(p.studentId))
            continue;
        const QString state = promiseState(p);
        auto it = promiseOf.find(p.studentId);
        if (it == promiseOf.end())
            promiseOf.insert(p.studentId, state);
        else if (promiseWeight(state) > promiseWeight(*it))
            *it = state;
    }

    const SchoolSettings settings = schoolSettings(stores, schoolId);
    // Marks the lines whose student was found in the register. It also makes the first register
    // entry win if an id appears twice.
    QList<bool> known(lines.size(), false);
    for (const Student& s : studentsOf(stores, schoolId)) {
        const auto it = lineOf.constFind(s.id);
        if (it == lineOf.cend() || known.at(*it))
            continue;
        known[*it] = true;
        ArrearsLine& line = lines[*it];
        line.studentName = s.name;
        line.admissionNo = s.admissionNo;
        line.className = s.className;
        line.stream = s.stream;
        line.guardianName = s.guardians.isEmpty() ? u"—"_s : s.guardians.first().name;
        line.guardianPhone = s.guardians.isEmpty() ? u"—"_s : s.guardians.first().phone;
        // Due dates are compared as text, and equal ones keep their store order. The first invoice
        // is then the oldest, which the next lines rely on; a line has at least one, since it is
        // created only when an invoice is about to be added.
        std::stable_sort(line.invoices.begin(), line.invoices.end(),
                         [](const Invoice& a, const Invoice& b) { return a.dueDate < b.dueDate; });
        line.oldestDueDate = line.invoices.first().dueDate;
        line.daysOverdue = invoiceAge(line.invoices.first());
        line.bucket = ageBucket(line.daysOverdue);
        line.examFlagged = examFlagged(settings, line.balance);
        const auto promise = promiseOf.constFind(s.id);
        if (promise != promiseOf.cend())
            line.promise = *promise;
    }
    // Invoices of students missing from the register make no line.
    QList<ArrearsLine> out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (known.at(i))
            out.append(std::move(lines[i]));
    std::stable_sort(out.begin(), out.end(), [](const ArrearsLine& a, const ArrearsLine& b) {
        return a.balance > b.balance;
    });
    return out;
}

// Rows are keyed by class name alone, so streams of one class share a row. Classes with equal
// totals stay in the order in which they first appear in the lines.
QList<ClassArrears> arrearsByClass(const QList<ArrearsLine>& lines) {
    QList<ClassArrears> out;
    QHash<QString, qsizetype> rowOf;
    for (const ArrearsLine& line : lines) {
        auto it = rowOf.constFind(line.className);
        if (it == rowOf.cend()) {
            it = rowOf.insert(line.className, out.size());
            out.append({line.className, 0, 0});
        }
        ++out[*it].students;
        out[*it].total += line.balance;
    }
    std::stable_sort(out.begin(), out.end(), [](const ClassArrears& a, const ClassArrears& b) {
        return a.total > b.total;
    });
    return out;
}

QList<ClassArrears> arrearsByClass(const Stores& stores, const QString& schoolId) {
    return arrearsByClass(arrearsList(stores, schoolId));
}

ArrearsSummary arrearsSummary(const QList<ArrearsLine>& lines, const Stores& stores,
                              const QString& schoolId) {
    ArrearsSummary s;
    const std::optional<Term> current = currentTerm(stores, schoolId);
    // Without a current term the figures are those of term 2 of 2026.
    s.term = current ? current->number : 2;
    s.year = current ? current->year : 2026;
    s.termLabel = termLabel(s.term, s.year);
    const TermCollection tc = termCollection(stores, schoolId, s.term, s.year);
    s.expected = tc.current.expected;
    s.collected = tc.current.collected;
    s.rate = tc.current.rate;
    if (tc.previous) {
        s.previousRate = tc.previous->rate;
        s.previousTermLabel = termLabel(tc.previous->term, tc.previous->year);
        // Both rates are whole tenths, so their difference is exact in tenths.
        const qint64 tenths = percentTenths(tc.current.collected, tc.current.expected) -
                              percentTenths(tc.previous->collected, tc.previous->expected);
        // For example, 825 tenths against 790 gives 35, a trend of 3.5 points. Without a previous
        // term the trend and both previous fields stay unset.
        s.trend = double(tenths) / 10.0;
    }
    for (const ArrearsLine& line : lines)
        s.arrearsTotal += line.balance;
    s.studentsInArrears = int(lines.size());
    // Counts promises, not students, over the whole school: two broken ones by the same student
    // count twice, and a student without arrears still counts.
    for (const PaymentPromise& p : stores.payments.promises)
        if (p.schoolId == schoolId && promiseState(p) == u"broken")
            ++s.brokenPromises;
    return s;
}

ArrearsSummary arrearsSummary(const Stores& stores, const QString& schoolId) {
    return arrearsSummary(arrearsList(stores, schoolId), stores, schoolId);
}

} // namespace kitabora
