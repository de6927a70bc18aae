/*
 * Links paybill transactions to the students they pay for and receipts the money against those
 * students' invoices. For a bursar's choice, candidates are scored by comparing the transaction's
 * account, phone and payer name with the register, and the chosen shares are checked in full
 * before any receipt is made. The automatic path skips scoring and looks accounts up directly,
 * taking only an unambiguous student who owes enough. Both paths end in the same step, which makes
 * the receipts through a SchoolLedger and then marks the stored transaction matched. Transactions
 * are addressed by their index in the store's list, so that list must not be reordered between
 * lookup and use.
 */
#include "core/finance/mpesamatch.h"

#include "core/finance/arrears.h"
#include "core/finance/invoicing.h"
#include "core/finance/schoolledger.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/util/money.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// What scoring needs of a transaction, worked out once per transaction.
struct TransactionKey {
    QString account; // normalised
    QString phone;
    QStringList payerTokens;
};

// The phone is taken as it stands, unlike the account, so it matches a guardian's phone only when
// both are written in the same format.
TransactionKey keyOf(const MpesaTransaction& t) {
    return {normaliseAccount(t.accountNumber), t.phone, nameTokens(t.payerName)};
}

// Calls `visit` on each run of non-space characters until it returns true.
template <typename Visit> bool forEachWord(QStringView text, Visit visit) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < n && !text.at(end).isSpace())
            ++end;
        // With trailing spaces the skip above runs to the end and leaves an empty run, which must
        // not reach `visit`.
        if (end > i && visit(text.mid(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

// Whether a word of `name` equals one of the tokens, ignoring case, without
// building the name's own token list.
bool nameHasToken(QStringView name, const QStringList& tokens) {
    return forEachWord(name, [&tokens](QStringView word) {
        // nameTokens drops words this short from the payer's name, so they have no token to match.
        if (word.size() < 3)
            return false;
        for (const QString& token : tokens)
            if (word.compare(token, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
}

// Scores one student against one transaction. The account and phone rules don't add up: each
// raises the score to its own level if it is lower, while its reason is listed either way. An
// account one character off (80) and a guardian's phone (85) give 85 with two reasons, and a
// family name then makes it 90.
CandidateScore score(const TransactionKey& key, const Student& student) {
    CandidateScore s;
    const auto atLeast = [&s](int value) { s.score = std::max(s.score, value); };
    if (!key.account.isEmpty()) {
        const QString admission = normaliseAccount(student.admissionNo);
        if (key.account == admission) {
            atLeast(100);
            s.reasons.append(u"Account number matches the admission number exactly"_s);
        } else if (editDistance(key.account, admission) == 1) {
            // Covers a wrong, missing, extra or swapped character: "NHH2023010" is one swap away
            // from "NHH2023001".
            atLeast(80);
            s.reasons.append(u"Account is one character off "_s + student.admissionNo);
        } else if (key.account.size() >= 4 && admission.endsWith(key.account)) {
            // "2023001" fits "NHH2023001" here. The minimum of four characters keeps a short
            // ending such as "001", which many admission numbers may share, from counting as a
            // match.
            atLeast(70);
            s.reasons.append(u"Account matches the admission number without the school prefix"_s);
        }
    }
    // A feed line without a phone says nothing about whose phone paid.
    if (!key.phone.isEmpty()) {
        for (const Guardian& g : student.guardians) {
            if (g.phone == key.phone) {
                atLeast(85);
                s.reasons.append(u"M-Pesa number belongs to "_s + g.name + u" (" + g.relationship +
                                 u')');
                // One guardian is enough; going on would repeat the reason when two guardians
                // share a phone.
                break;
            }
        }
    }
    if (!key.payerTokens.isEmpty()) {
        bool family = nameHasToken(student.name, key.payerTokens);
        for (qsizetype i = 0; !family && i < student.guardians.size(); ++i)
            family = nameHasToken(student.guardians.at(i).name, key.payerTokens);
        if (family) {
            if (s.score == 0) {
                // A name alone is weak evidence, so it gives 40, which confidenceFor calls "weak".
                s.score = 40;
                s.reasons.append(u"Payer name resembles the family name"_s);
            } else {
                // A name only supports the other rules: 70 becomes 75, 85 becomes 90 and 100 stays
                // 100. The cap of 95 below an exact match keeps a name from ever lifting a
                // candidate to "exact".
                s.score = std::min(s.score + 5, s.score >= 100 ? 100 : 95);
                s.reasons.append(u"Payer name matches the family"_s);
            }
        }
    }
    return s;
}

// The transaction's position in the store: by record id, else by paybill code.
qsizetype findTransaction(const Stores& stores, const QString& schoolId,
                          const QString& transactionId) {
    const QList<MpesaTransaction>& list = stores.mpesa.transactions;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).schoolId == schoolId && list.at(i).id == transactionId)
            return i;
    // A second pass, so that a record id anywhere in the list wins over a paybill code that
    // happens to equal it earlier on. The first match is returned in either pass.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).schoolId == schoolId && list.at(i).transactionId == transactionId)
            return i;
    return -1;
}

// Each student's outstanding total, for the students who owe anything.
QHash<QString, qint64> outstandingByStudent(const Stores& stores, const QString& schoolId) {
    // Built in one pass over the invoices so that callers need not rescan them per student.
    // Students who owe nothing have no entry, and `value` then gives 0.
    QHash<QString, qint64> owed;
    for (const Invoice& inv : stores.fees.invoices)
        if (inv.schoolId == schoolId && invoiceBalance(inv) > 0)
            owed[inv.studentId] += invoiceBalance(inv);
    return owed;
}

struct Allocatee {
    QString studentId;
    QString studentName;
    qint64 amount = 0;
};

// Spreads one student's money over their outstanding invoices in the ledger's order, with one
// receipt per invoice reached. With no outstanding invoice the loop makes no receipt at all, so
// callers first check that the student owes something.
MpesaAllocation allocate(SchoolLedger& ledger, const Allocatee& who, const QString& reference,
                         const QString& receivedBy) {
    MpesaAllocation a{who.studentId, who.studentName, who.amount, {}};
    const QList<Invoice*> invoices = ledger.outstandingInvoicesOf(who.studentId);
    qint64 left = who.amount;
    for (qsizetype i = 0; i < invoices.size() && left > 0; ++i) {
        const bool last = i == invoices.size() - 1;
        // The last invoice takes all that is left, even above its balance, so no money goes
        // unreceipted. With 5,000 against balances of 2,000 and 1,500, the parts are 2,000 and
        // 3,000. An earlier invoice gets at most its balance.
        const qint64 part = last ? left : std::min(left, invoiceBalance(*invoices.at(i)));
        const QString invoiceNo = invoices.at(i)->invoiceNo;
        if (const std::optional<Payment> p =
                ledger.receipt(invoiceNo, part, u"M-Pesa"_s, reference, receivedBy))
            a.receiptNos.append(p->receiptNo);
        left -= part;
    }
    return a;
}

// Receipts the checked allocations and marks the transaction matched.
MpesaTransaction applyMatch(Stores& stores, SchoolLedger& ledger, qsizetype index,
                            const QList<Allocatee>& allocations, const QString& matchedBy) {
    // Every receipt made for this transaction carries its paybill code as the reference, whichever
    // student it is for.
    const QString code = stores.mpesa.transactions.at(index).transactionId;
    QList<MpesaAllocation> made;
    for (const Allocatee& who : allocations)
        made.append(allocate(ledger, who, code, matchedBy));
    // The record is changed only after the receipts exist, because matchedTo stores their numbers.
    // The non-const access also detaches the list if a copy shares its data.
    MpesaTransaction& t = stores.mpesa.transactions[index];
    t.status = u"matched"_s;
    t.matchedTo = made;
    t.matchedBy = matchedBy;
    t.matchedAt = kReferenceMoment;
    return t;
}

} // namespace

QList<MpesaTransaction> transactionsFor(const Stores& stores, const QString& schoolId) {
    QList<MpesaTransaction> out;
    for (const MpesaTransaction& t : stores.mpesa.transactions)
        if (t.schoolId == schoolId)
            out.append(t);
    // Timestamps are text in the form YYYY-MM-DD HH:MM, so comparing them as strings compares them
    // in time. Equal ones keep their store order.
    std::stable_sort(out.begin(), out.end(),
                     [](const MpesaTransaction& a, const MpesaTransaction& b) {
                         return a.timestamp > b.timestamp;
                     });
    return out;
}

QList<MpesaTransaction> unmatchedFor(const Stores& stores, const QString& schoolId) {
    QList<MpesaTransaction> out = transactionsFor(stores, schoolId);
    out.removeIf([](const MpesaTransaction& t) { return t.status != u"unmatched"; });
    return out;
}

int transactionAge(const MpesaTransaction& transaction) {
    return dayCount(transaction.timestamp, kReferenceDate);
}

QList<Invoice> outstandingInvoicesOf(const Stores& stores, const QString& schoolId,
                                     const QString& studentId) {
    QList<Invoice> out;
    for (const Invoice& inv : stores.fees.invoices)
        if (inv.schoolId == schoolId && inv.studentId == studentId && invoiceBalance(inv) > 0)
            out.append(inv);
    // The list holds copies, so changing one leaves the store as it was. Invoices due on the same
    // day keep their store order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Invoice& a, const Invoice& b) { return a.dueDate < b.dueDate; });
    return out;
}

qint64 studentOutstanding(const Stores& stores, const QString& schoolId, const QString& studentId) {
    qint64 total = 0;
    // Only balances above 0 are summed, so no invoice can lower what is owed on another.
    for (const Invoice& inv : stores.fees.invoices)
        if (inv.schoolId == schoolId && inv.studentId == studentId && invoiceBalance(inv) > 0)
            total += invoiceBalance(inv);
    return total;
}

QString normaliseAccount(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits survive: an accented letter is dropped, not turned into
        // its plain form. Text without any of them gives an empty string, which score and
        // autoMatch both refuse to match on.
        if (u >= u'a' && u <= u'z')
            out.append(QChar(u - u'a' + u'A'));
        else if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            out.append(c);
    }
    return out;
}

// Counts insertions, deletions, substitutions and swaps of neighbouring characters, each as 1. A
// result of 3 means "3 or more". Case counts as a difference, so callers normalise first.
int editDistance(QStringView a, QStringView b) {
    constexpr int kCap = 3;
    if (a == b)
        return 0;
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // Each insertion or deletion changes the length by one, so a gap above 2 already needs at
    // least 3 edits and the table can be skipped.
    if (std::abs(n - m) > 2)
        return kCap;
    // Three rows of the optimal-string-alignment table: i − 2, i − 1 and i.
    QVarLengthArray<int, 40> older(m + 1), prev(m + 1), cur(m + 1);
    // Row 0: turning an empty prefix into j characters takes j insertions.
    for (qsizetype j = 0; j <= m; ++j)
        prev[j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        cur[0] = int(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            int d = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            // Two neighbours swapped cost one edit on top of the distance before both. For "AB"
            // and "BA" this gives 0 + 1, where two substitutions would give 2. `older` is read
            // only from the second row on, once the swaps below have filled it.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d = std::min(d, older[j - 2] + 1);
            cur[j] = d;
        }
        // Moves the rows down by one: the finished row becomes `prev`, the one before it `older`,
        // and the oldest is reused as `cur` and overwritten.
        std::swap(older, prev);
        std::swap(prev, cur);
    }
    // The last finished row is in `prev` after the swaps. When `a` is empty the loop never ran and
    // `prev` is still row 0, which gives the length of `b`.
    return std::min(prev[m], kCap);
}

QStringList nameTokens(QStringView name) {
    QStringList out;
    forEachWord(name, [&out](QStringView word) {
        if (word.size() >= 3)
            out.append(word.toString().toUpper());
        // Returning false keeps forEachWord going to the end of the name; true would stop it at
        // the first word.
        return false;
    });
    return out;
}

CandidateScore scoreCandidate(const MpesaTransaction& transaction, const Student& student) {
    return score(keyOf(transaction), student);
}

// 100 comes only from an account equal to the admission number. From 70 up, an account or phone
// rule must have applied; a payer name alone stays at 40.
QString confidenceFor(int score) {
    if (score >= 100)
        return u"exact"_s;
    if (score >= 70)
        return u"likely"_s;
    return u"weak"_s;
}

QString confidenceLabel(const QString& confidence) {
    if (confidence == u"exact")
        return u"Exact"_s;
    if (confidence == u"likely")
        return u"Likely"_s;
    return u"Weak"_s;
}

// Ranks the students who owe money and match on at least one rule. An unknown transaction or a
// limit of 0 or less gives an empty list. The status isn't looked at, so a matched transaction
// gets candidates too.
QList<MatchCandidate> matchCandidates(const Stores& stores, const QString& schoolId,
                                      const QString& transactionId, int limit) {
    const qsizetype index = findTransaction(stores, schoolId, transactionId);
    if (index < 0 || limit <= 0)
        return {};
    const TransactionKey key = keyOf(stores.mpesa.transactions.at(index));
    const QHash<QString, qint64> owed = outstandingByStudent(stores, schoolId);
    QList<MatchCandidate> out;
    for (const Student& s : studentsOf(stores, schoolId)) {
        const qint64 outstanding = owed.value(s.id);
        if (outstanding <= 0)
            continue;
        CandidateScore cs = score(key, s);
        if (cs.score <= 0)
            continue;
        out.append({s.id, s.name, s.admissionNo, s.stream, outstanding, cs.score,
                    confidenceFor(cs.score), std::move(cs.reasons)});
    }
    // The sort comes before the cut to `limit`, so the best scores survive. Equal scores keep the
    // order of studentsOf.
    std::stable_sort(out.begin(), out.end(), [](const MatchCandidate& a, const MatchCandidate& b) {
        return a.score > b.score;
    });
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

// On a tie this is just the first student in register order, and nothing in the result shows that
// another scored as high.
std::optional<MatchCandidate> bestCandidate(const Stores& stores, const QString& schoolId,
                                            const QString& transactionId) {
    const QList<MatchCandidate> c = matchCandidates(stores, schoolId, transactionId, 1);
    if (c.isEmpty())
        return std::nullopt;
    return c.first();
}

// Only makes receipts: no paybill transaction is looked up or marked matched here.
std::optional<MpesaAllocation> allocateToStudent(Stores& stores, const QString& schoolId,
                                                 const QString& studentId, qint64 amount,
                                                 const QString& reference,
                                                 const QString& receivedBy) {
    if (amount <= 0 || amount > kMaxMoney)
        return std::nullopt;
    const std::optional<Student> student = studentById(stores, schoolId, studentId);
    if (!student)
        return std::nullopt;
    SchoolLedger ledger(stores, schoolId);
    // Without an outstanding invoice allocate would return a share with no receipts, which would
    // look like success.
    if (ledger.outstandingOf(studentId) <= 0)
        return std::nullopt;
    return allocate(ledger, {studentId, student->name, amount}, reference, receivedBy);
}

// The first failed check decides the reason, and nothing is changed. matchTransaction relies on
// these checks for its own lookups, so a check dropped here would be missing there too.
std::optional<MatchRefusal> matchRefusal(const Stores& stores, const QString& schoolId,
                                         const QString& transactionId,
                                         const QList<AllocationRequest>& allocations) {
    using Kind = MatchRefusal::Kind;
    const qsizetype index = findTransaction(stores, schoolId, transactionId);
    if (index < 0)
        return MatchRefusal{Kind::UnknownTransaction,
                            u"No paybill transaction "_s + transactionId + u" in this school"_s};
    const MpesaTransaction& t = stores.mpesa.transactions.at(index);
    if (t.status == u"matched")
        return MatchRefusal{Kind::AlreadyMatched, t.transactionId + u" is already matched"_s};
    if (allocations.isEmpty())
        return MatchRefusal{Kind::BadAllocations, u"Allocate the money to at least one student"_s};
    QSet<QString> seen;
    qint64 total = 0;
    for (const AllocationRequest& a : allocations) {
        if (a.amount <= 0 || a.amount > kMaxMoney)
            return MatchRefusal{Kind::BadAllocations, u"Every allocated amount must be above 0"_s};
        // Each share cascades over the invoices the student owes at the
        // start; naming a student twice would pay the same invoices twice.
        if (seen.contains(a.studentId))
            return MatchRefusal{Kind::BadAllocations,
                                u"Student "_s + a.studentId + u" is allocated twice"_s};
        seen.insert(a.studentId);
        // Both terms are at most kMaxMoney at this point, so testing after each addition keeps the
        // sum from ever passing twice that limit.
        total += a.amount;
        if (total > kMaxMoney)
            return MatchRefusal{Kind::BadAllocations, u"The allocations are too large"_s};
    }
    // The shares must use up the transaction exactly: 3,000 and 1,500 are refused for a
    // transaction of 5,000. As each share is above 0, a transaction of 0 or less can't be matched
    // either.
    if (total != t.amount)
        return MatchRefusal{Kind::BadAllocations,
                            u"The allocations add up to "_s + formatKES(double(total)) +
                                u", not the transaction's "_s + formatKES(double(t.amount))};
    const QHash<QString, qint64> owed = outstandingByStudent(stores, schoolId);
    for (const AllocationRequest& a : allocations) {
        // Tested before the debt, since an id outside the register may have no invoices either and
        // would then get the less telling reason.
        if (!studentById(stores, schoolId, a.studentId))
            return MatchRefusal{Kind::UnknownStudent,
                                u"No student "_s + a.studentId + u" in this school"_s};
        if (owed.value(a.studentId) <= 0)
            return MatchRefusal{Kind::NothingOwed,
                                u"Student "_s + a.studentId + u" has no outstanding invoice"_s};
    }
    return std::nullopt;
}

std::optional<MpesaTransaction> matchTransaction(Stores& stores, const QString& schoolId,
                                                 const QString& transactionId,
                                                 const QList<AllocationRequest>& allocations,
                                                 const QString& matchedBy) {
    // Everything is checked before the first receipt, so a refusal changes nothing.
    if (matchRefusal(stores, schoolId, transactionId, allocations))
        return std::nullopt;
    const qsizetype index = findTransaction(stores, schoolId, transactionId);
    SchoolLedger ledger(stores, schoolId);
    QList<Allocatee> checked;
    // matchRefusal has found each of these students in the same unchanged store, so the optional
    // can be dereferenced without a test.
    for (const AllocationRequest& a : allocations)
        checked.append({a.studentId, studentById(stores, schoolId, a.studentId)->name, a.amount});
    return applyMatch(stores, ledger, index, checked, matchedBy);
}

AutoMatchResult autoMatch(Stores& stores, const QString& schoolId, const QString& matchedBy) {
    // A list of its own, newest first, so marking transactions in the store doesn't disturb the
    // loop. When several pay for one student, the newer ones get their turn first.
    const QList<MpesaTransaction> queue = unmatchedFor(stores, schoolId);
    AutoMatchResult result;
    if (queue.isEmpty())
        return result;

    // Only an account equal to an admission number scores "exact", so the
    // exact candidates of a transaction are the students under its account.
    QHash<QString, QList<Allocatee>> byAccount;
    for (const Student& s : studentsOf(stores, schoolId)) {
        const QString account = normaliseAccount(s.admissionNo);
        // An empty key would gather the students without a usable admission number and offer them
        // to every transaction without an account.
        if (!account.isEmpty())
            byAccount[account].append({s.id, s.name, 0});
    }
    QHash<QString, qsizetype> position;
    const QList<MpesaTransaction>& all = stores.mpesa.transactions;
    // Keeps the first index of each record id, as findTransaction does, but in one pass for the
    // whole queue.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).schoolId == schoolId && !position.contains(all.at(i).id))
            position.insert(all.at(i).id, i);

    // One ledger serves the whole run, and the amount owed is asked of it again for each
    // transaction, because earlier matches may have receipted money for the same student.
    SchoolLedger ledger(stores, schoolId);
    for (const MpesaTransaction& t : queue) {
        const auto students = byAccount.constFind(normaliseAccount(t.accountNumber));
        if (students == byAccount.cend())
            continue;
        // Two students owing money under the same account number is a
        // question for the bursar, not a guess.
        const Allocatee* only = nullptr;
        int exact = 0;
        for (const Allocatee& s : *students)
            if (ledger.outstandingOf(s.studentId) > 0) {
                only = &s;
                ++exact;
            }
        // The count is tested first because `only` is null when nobody under the account owes
        // money. Money above the debt is left for the bursar instead of becoming credit: against
        // 4,000 owed, 4,000 is matched and 4,001 is not.
        if (exact != 1 || t.amount <= 0 || t.amount > ledger.outstandingOf(only->studentId))
            continue;
        const qsizetype index = position.value(t.id, -1);
        // The status is read from the store, not from the queue's copy. Two records with the same
        // id share one position, and the second would otherwise be receipted against a transaction
        // already matched.
        if (index < 0 || stores.mpesa.transactions.at(index).status == u"matched")
            continue;
        applyMatch(stores, ledger, index, {{only->studentId, only->studentName, t.amount}},
                   matchedBy);
        ++result.matched;
    }
    // Counted from the store after the loop, so it includes each transaction skipped above for
    // whatever reason.
    for (const MpesaTransaction& t : stores.mpesa.transactions)
        if (t.schoolId == schoolId && t.status == u"unmatched")
            ++result.left;
    return result;
}

} // namespace kitabora
