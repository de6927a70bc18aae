/*
 * Checks how M-Pesa payments are tied to students: account text is normalised and compared, each
 * student is scored on account, phone and payer name, and a chosen or automatic match is then
 * written as receipts against invoices. The scoring tests work on values alone, while the matching
 * tests build a fresh demonstration store, usually clear its finance data and add just the
 * invoices and transactions they need. Expected timestamps and receipt numbers rest on the
 * fixture's fixed clock and on numbering that starts at RCT-9001. Refusals are checked by copying
 * the ledger first and comparing it afterwards.
 */
#include "core/finance/mpesamatch.h"

#include "core/finance/financesynthesiser.h"
#include "core/finance/invoicing.h"
#include "core/finance/ledger.h"
#include "financefixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

namespace {

// Builds an unmatched transaction whose code is derived from its id, so different ids give
// different codes as long as they differ by more than case, dashes or trailing X. For "mp-1" the
// dash goes, the rest is upper-cased and padded to eight, giving "SHMP1XXXXX". The fixed phone and
// payer name keep the account and amount as the parts a test varies.
MpesaTransaction transaction(const QString& id, const QString& schoolId, qint64 amount,
                             const QString& account,
                             const QString& timestamp = u"2026-08-12 09:00"_s) {
    MpesaTransaction t;
    t.id = id;
    t.schoolId = schoolId;
    t.transactionId = u"SH"_s + id.toUpper().remove(u'-').leftJustified(8, u'X');
    t.phone = u"+254 700 000 000"_s;
    t.payerName = u"JOHN DOE"_s;
    t.amount = amount;
    t.accountNumber = account;
    t.timestamp = timestamp;
    t.status = u"unmatched"_s;
    return t;
}

// Everything a refused match must leave alone.
struct Ledger {
    QList<Invoice> invoices;
    QList<Payment> payments;
    QList<MpesaTransaction> transactions;
    QList<PaymentPromise> promises;
    // Compares field by field, and the lists element by element, so a reordered or added row
    // counts as a change just as an edited one does.
    friend bool operator==(const Ledger&, const Ledger&) = default;
};

// Returns copies, so later writes to the stores do not reach the snapshot. The values must stay in
// the order in which Ledger declares its fields.
Ledger ledgerOf(const Stores& s) {
    return {s.fees.invoices, s.payments.payments, s.mpesa.transactions, s.payments.promises};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once for
// every row that partner adds. No state is kept in the class, so the tests can run alone or in any
// order.
class TestMpesaMatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Normalising upper-cases the text and keeps only A to Z and 0 to 9. A letter O stays an O
    // here; forgiving it is left to the edit distance.
    void normaliseAccount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("slashes and dash") << u"nhh/2023-001"_s << u"NHH2023001"_s;
        QTest::newRow("spaces and a letter O") << u" mpa 2024 0o3 "_s << u"MPA20240O3"_s;
        // The accented letter is dropped, not folded to E, so only the digit survives.
        QTest::newRow("letters outside A to Z") << u"é#1"_s << u"1"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void normaliseAccount() {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(kitabora::normaliseAccount(text), normalised);
    }

    // An insertion, a removal, a replacement and a swap of two neighbours each cost 1. The result
    // stops at 3, so 3 means "three or more".
    void editDistance_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << u"NHH2023001"_s << u"NHH2023001"_s << 0;
        QTest::newRow("both empty") << QString() << QString() << 0;
        QTest::newRow("letter O for zero") << u"MPA20240O3"_s << u"MPA2024003"_s << 1;
        QTest::newRow("adjacent digits swapped") << u"NHH2024013"_s << u"NHH2024031"_s << 1;
        QTest::newRow("one left out") << u"NHH202301"_s << u"NHH2023001"_s << 1;
        QTest::newRow("two swaps") << u"ABCD"_s << u"BADC"_s << 2;
        // Swapping CA to AC and then inserting B between them would take two steps, but a swapped
        // pair may not be edited again, so the answer is 3.
        QTest::newRow("no part is edited twice") << u"CA"_s << u"ABC"_s << 3;
        QTest::newRow("two shorter") << u"A"_s << u"ABC"_s << 2;
        // The lengths 7 and 10 differ by 3, which already reaches the cap whatever the letters
        // are.
        QTest::newRow("three shorter stops at once") << u"2023001"_s << u"NHH2023001"_s << 3;
        QTest::newRow("capped") << u"ABCDEFGH"_s << u"HGFEDCBA"_s << 3;
    }

    void editDistance() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, distance);
        QCOMPARE(kitabora::editDistance(a, b), distance);
        // The arguments are swapped to show that the order does not matter, including for pairs of
        // unequal length.
        QCOMPARE(kitabora::editDistance(b, a), distance);
    }

    // Tokens are upper-cased and split on any run of spaces or tabs, with outer blanks ignored.
    // Pieces under three letters are dropped, so "Al" and "Bo" go and "Kim" stays.
    void nameTokens() {
        QCOMPARE(kitabora::nameTokens(u"  Amina  hassan\tOmar "),
                 (QStringList{u"AMINA"_s, u"HASSAN"_s, u"OMAR"_s}));
        QCOMPARE(kitabora::nameTokens(u"Al Bo Kim"), QStringList{u"KIM"_s});
    }

    // In these rows an exact account gives 100, one edit away 80, a missing school prefix 70, a
    // guardian's phone 85 and a name alone 40. Evidence is not simply summed, and the total does
    // not pass 100. Reasons come in the order account, phone, name.
    void scoreCandidate_data() {
        QTest::addColumn<QString>("admissionNo");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<int>("score");
        QTest::addColumn<QStringList>("reasons");
        const QString exact = u"Account number matches the admission number exactly"_s;
        const QString father = u"M-Pesa number belongs to Hassan Omar (Father)"_s;
        const QString family = u"Payer name matches the family"_s;
        QTest::newRow("letter O for a zero")
            << u"MPA/2024/003"_s << u"MPA/2024/0O3"_s << QString() << u"JOHN DOE"_s << 80
            << QStringList{u"Account is one character off MPA/2024/003"_s};
        QTest::newRow("swapped digits")
            << u"NHH/2024/031"_s << u"NHH/2024/013"_s << QString() << u"JOHN DOE"_s << 80
            << QStringList{u"Account is one character off NHH/2024/031"_s};
        // "2023001" is three edits from "NHH2023001", so the one-character rule cannot catch it;
        // it scores through the separate prefix rule.
        QTest::newRow("number without the school prefix")
            << u"NHH/2023/001"_s << u"2023001"_s << QString() << u"JOHN DOE"_s << 70
            << QStringList{u"Account matches the admission number without the school prefix"_s};
        // "001" also ends the admission number, but so short a tail could fit many students and
        // earns nothing.
        QTest::newRow("too short for the prefix rule")
            << u"NHH/2023/001"_s << u"001"_s << QString() << u"JOHN DOE"_s << 0 << QStringList();
        // Case and separators vanish in normalising: "mpa/2024-003" and "MPA/2024/003" both become
        // "MPA2024003". The phone and name still add their reasons although the score is already
        // at 100.
        QTest::newRow("exact account, guardian phone and family name")
            << u"MPA/2024/003"_s << u"mpa/2024-003"_s << u"+254 717 902 336"_s << u"HASSAN OMAR"_s
            << 100 << QStringList{exact, father, family};
        // The name lifts the phone's 85 to 90.
        QTest::newRow("guardian phone and family name")
            << u"MPA/2024/003"_s << QString() << u"+254 717 902 336"_s << u"HASSAN OMAR"_s << 90
            << QStringList{father, family};
        // A single shared token is enough: FATUMA comes from the mother's name, not the student's,
        // and K is too short to count. With no other evidence the reason says "resembles" instead
        // of "matches".
        QTest::newRow("family name only")
            << u"MPA/2024/003"_s << QString() << u"+254 799 000 111"_s << u"FATUMA K"_s << 40
            << QStringList{u"Payer name resembles the family name"_s};
        QTest::newRow("one character off and the phone")
            << u"MPA/2024/003"_s << u"MPA/2024/0O3"_s << u"+254 717 902 336"_s << u"JOHN DOE"_s
            << 85 << QStringList{u"Account is one character off MPA/2024/003"_s, father};
        QTest::newRow("the second guardian's phone")
            << u"MPA/2024/003"_s << QString() << u"+254 718 440 291"_s << u"JOHN DOE"_s << 85
            << QStringList{u"M-Pesa number belongs to Fatuma Hassan (Mother)"_s};
        // Phones are compared as stored, so the father's own number without its spaces is not
        // recognised.
        QTest::newRow("the phone as text, spaces and all")
            << u"MPA/2024/003"_s << QString() << u"+254717902336"_s << u"JOHN DOE"_s << 0
            << QStringList();
        QTest::newRow("exact account and family name stay at 100")
            << u"MPA/2024/003"_s << u"MPA2024003"_s << QString() << u"F HASSAN"_s << 100
            << QStringList{exact, family};
        QTest::newRow("pieces under three letters are no name")
            << u"MPA/2024/003"_s << QString() << QString() << u"AM OM"_s << 0 << QStringList();
    }

    void scoreCandidate() {
        QFETCH(QString, admissionNo);
        QFETCH(QString, account);
        QFETCH(QString, phone);
        QFETCH(QString, payer);
        QFETCH(int, score);
        QFETCH(QStringList, reasons);
        Student s;
        s.id = u"stu-x"_s;
        s.name = u"Amina Hassan Omar"_s;
        s.admissionNo = admissionNo;
        s.guardians = {{u"Hassan Omar"_s, u"Father"_s, u"+254 717 902 336"_s, std::nullopt},
                       {u"Fatuma Hassan"_s, u"Mother"_s, u"+254 718 440 291"_s, std::nullopt}};
        MpesaTransaction t;
        t.accountNumber = account;
        t.phone = phone;
        t.payerName = payer;
        const CandidateScore result = kitabora::scoreCandidate(t, s);
        QCOMPARE(result.score, score);
        QCOMPARE(result.reasons, reasons);
    }

    // Both phones are empty here. Plain equality would call them the same number and give 85, so
    // an empty phone must not count as evidence.
    void noPhoneMatchesNoPhone() {
        Student s;
        s.name = u"Amina Hassan Omar"_s;
        s.admissionNo = u"MPA/2024/003"_s;
        s.guardians = {{u"Hassan Omar"_s, u"Father"_s, QString(), std::nullopt}};
        MpesaTransaction t;
        t.payerName = u"JOHN DOE"_s;
        QCOMPARE(kitabora::scoreCandidate(t, s).score, 0);
    }

    // The rows sit on both sides of each boundary: 100 alone is "exact", 70 to 99 is "likely" and
    // 69 is already "weak".
    void confidence_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("confidence");
        QTest::newRow("100") << 100 << u"exact"_s;
        QTest::newRow("99") << 99 << u"likely"_s;
        QTest::newRow("70") << 70 << u"likely"_s;
        QTest::newRow("69") << 69 << u"weak"_s;
        QTest::newRow("40") << 40 << u"weak"_s;
    }

    void confidence() {
        QFETCH(int, score);
        QFETCH(QString, confidence);
        QCOMPARE(confidenceFor(score), confidence);
        QCOMPARE(confidenceLabel(confidence), capitalisedFirst(confidence));
    }

    // The feed holds one school's transactions, newest first, whatever their order in the store.
    // Transaction d is matched, so it stays in the feed but leaves the unmatched list, and c
    // belongs to the other school.
    void feedOrderAndAge() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        stores.mpesa.transactions = {transaction(u"a"_s, kNhh, 100, {}, u"2026-08-03 09:36"_s),
                                     transaction(u"b"_s, kNhh, 100, {}, u"2026-08-13 07:42"_s),
                                     transaction(u"c"_s, kMpa, 100, {}, u"2026-08-13 08:00"_s),
                                     transaction(u"d"_s, kNhh, 100, {}, u"2026-08-12 19:05"_s)};
        stores.mpesa.transactions[3].status = u"matched"_s;
        QStringList ids;
        for (const MpesaTransaction& t : transactionsFor(stores, kNhh))
            ids.append(t.id);
        QCOMPARE(ids, (QStringList{u"b"_s, u"d"_s, u"a"_s}));
        QCOMPARE(unmatchedFor(stores, kNhh).size(), 2);
        QCOMPARE(unmatchedFor(stores, kNhh).last().id, u"a"_s);
        // Age is in whole days up to the fixture's today, 2026-08-13: 3 August gives 10.
        QCOMPARE(transactionAge(stores.mpesa.transactions.at(0)), 10);
        QCOMPARE(transactionAge(stores.mpesa.transactions.at(1)), 0);
        // A timestamp in the future gives 0, not a negative age.
        QCOMPARE(transactionAge(transaction(u"e"_s, kNhh, 1, {}, u"2026-09-01 10:00"_s)), 0);
    }

    void allocationCascadesOldestFirst() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // The later-dated invoice is added first, so the oldest-first order has to come from the
        // dates. It owes 12,300 - 4,500 = 7,800 and the older one 13,800 - 12,000 = 1,800,
        // together 9,600.
        addInvoice(stores, kMpa, u"MPA-INV-2"_s, u"stu-014"_s, 12300, 4500, u"partial"_s,
                   u"2026-06-15"_s);
        addInvoice(stores, kMpa, u"MPA-INV-1"_s, u"stu-014"_s, 13800, 12000, u"partial"_s,
                   u"2026-06-01"_s);
        // The student's balance is kept apart from the invoices, so it is set to the same 9,600.
        // Allocation must then lower both by the same amount.
        setBalance(stores, kMpa, u"stu-014"_s, 9600);
        QCOMPARE(studentOutstanding(stores, kMpa, u"stu-014"_s), 9600);
        QCOMPARE(outstandingInvoicesOf(stores, kMpa, u"stu-014"_s).first().invoiceNo,
                 u"MPA-INV-1"_s);

        // The 4,000 first clears the 1,800 left on MPA-INV-1, and the remaining 2,200 goes to
        // MPA-INV-2. Each invoice touched gets its own receipt, and 9,600 - 4,000 leaves 5,600.
        const auto a =
            allocateToStudent(stores, kMpa, u"stu-014"_s, 4000, u"SHX"_s, u"Michael Maina"_s);
        QVERIFY(a);
        QCOMPARE(a->receiptNos, (QStringList{u"RCT-9001"_s, u"RCT-9002"_s}));
        QCOMPARE(a->amount, 4000);
        QCOMPARE(a->studentName, u"Zawadi Atieno Ochieng"_s);
        const QList<Payment> receipts = paymentsFor(stores, kMpa);
        QCOMPARE(receipts.at(1).amount, 1800); // the first made, now second in store order
        QCOMPARE(receipts.at(1).invoiceNo, u"MPA-INV-1"_s);
        QCOMPARE(receipts.at(0).amount, 2200);
        QCOMPARE(receipts.at(0).method, u"M-Pesa"_s);
        QCOMPARE(receipts.at(0).reference, u"SHX"_s);
        QCOMPARE(studentOutstanding(stores, kMpa, u"stu-014"_s), 5600);
        QCOMPARE(balanceOf(stores, kMpa, u"stu-014"_s), 5600.0);

        QVERIFY(
            !allocateToStudent(stores, kMpa, u"stu-013"_s, 100, u"SHX"_s, u"M"_s)); // owes nothing
        QVERIFY(!allocateToStudent(stores, kMpa, u"stu-404"_s, 100, u"SHX"_s, u"M"_s));
    }

    void overpaymentMatchesAsCredit() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"INV-T1"_s, u"stu-001"_s, 34800, 34800, u"paid"_s,
                   u"2026-01-30"_s, 1);
        addInvoice(stores, kNhh, u"INV-T2"_s, u"stu-001"_s, 12500, 0, u"overdue"_s,
                   u"2026-05-29"_s);
        setBalance(stores, kNhh, u"stu-001"_s, 12500);
        stores.mpesa.transactions = {transaction(u"mp-1"_s, kNhh, 20000, u"NHH/2023/014"_s)};

        // An exact account, but more than is owed: left for a human.
        QCOMPARE(autoMatch(stores, kNhh, u"Bursar"_s), (AutoMatchResult{0, 1}));
        // Naming the student by hand allows what automatic matching declined. Of the 20,000,
        // 12,500 settles INV-T2 and 7,500 becomes credit, yet with one open invoice a single
        // receipt carries the full 20,000.
        const auto t =
            matchTransaction(stores, kNhh, u"mp-1"_s, {{u"stu-001"_s, 20000}}, u"Joseph Kamau"_s);
        QVERIFY(t);
        QCOMPARE(t->status, u"matched"_s);
        QCOMPARE(t->matchedBy, std::optional<QString>(u"Joseph Kamau"_s));
        QCOMPARE(t->matchedAt, std::optional<QString>(u"2026-08-13 10:15"_s));
        QCOMPARE(t->matchedTo->size(), 1);
        QCOMPARE(t->matchedTo->first(),
                 (MpesaAllocation{u"stu-001"_s, u"Kevin Kamau Ndegwa"_s, 20000, {u"RCT-9001"_s}}));
        // The returned transaction must equal the stored one, so a caller can show it without
        // reading the store again.
        QCOMPARE(stores.mpesa.transactions.first(), *t);
        QCOMPARE(paymentsFor(stores, kNhh).first().amount, 20000);
        QCOMPARE(paymentsFor(stores, kNhh).first().reference, t->transactionId);
        // Using value(0) yields a default invoice when the list is empty, where first() would be
        // invalid.
        const Invoice t2 = outstandingInvoicesOf(stores, kNhh, u"stu-001"_s).value(0);
        QVERIFY(t2.invoiceNo.isEmpty()); // nothing left owing
        // An invoice is filled only up to its amount; the surplus is not recorded as paid on it.
        QCOMPARE(stores.fees.invoices.last().paid, 12500);
        QCOMPARE(stores.fees.invoices.last().status, u"paid"_s);
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), 0.0);
        QCOMPARE(studentCredit(stores, kNhh, u"stu-001"_s), 7500);
    }

    // The transaction is for 10,000, so the shares must add up to exactly that: 6,000 + 4,000
    // passes and 6,000 + 3,000 is refused.
    void splitPayments_data() {
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<bool>("matched");
        QTest::newRow("6,000 and 4,000") << QList<qint64>{6000, 4000} << true;
        QTest::newRow("6,000 and 3,000 leave 1,000") << QList<qint64>{6000, 3000} << false;
    }

    void splitPayments() {
        QFETCH(QList<qint64>, amounts);
        QFETCH(bool, matched);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        addInvoice(stores, kNhh, u"A"_s, u"stu-001"_s, 12500, 0, u"overdue"_s, u"2026-05-29"_s);
        addInvoice(stores, kNhh, u"B"_s, u"stu-002"_s, 8000, 0, u"overdue"_s, u"2026-05-29"_s);
        stores.mpesa.transactions = {transaction(u"mp-1"_s, kNhh, 10000, {})};
        const Ledger before = ledgerOf(stores);

        const auto t = matchTransaction(
            stores, kNhh, u"mp-1"_s, {{u"stu-001"_s, amounts.at(0)}, {u"stu-002"_s, amounts.at(1)}},
            u"B"_s);
        QCOMPARE(t.has_value(), matched);
        if (!matched) {
            QCOMPARE(ledgerOf(stores), before);
            return;
        }
        QCOMPARE(t->matchedTo->size(), 2);
        // Receipt numbers follow the order of the requested shares, and each share lists only its
        // own.
        QCOMPARE(t->matchedTo->at(0).receiptNos, QStringList{u"RCT-9001"_s});
        QCOMPARE(t->matchedTo->at(1).receiptNos, QStringList{u"RCT-9002"_s});
        QCOMPARE(t->matchedTo->at(1).amount, 4000);
        QCOMPARE(studentOutstanding(stores, kNhh, u"stu-002"_s), 4000);
    }

    // Students and amounts are parallel lists, paired by position. Each row is meant to break one
    // rule, so the kind of refusal shows which check answered.
    void refusedMatchChangesNothing_data() {
        QTest::addColumn<QString>("transactionId");
        QTest::addColumn<QStringList>("students");
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<int>("refusal");
        using K = MatchRefusal::Kind;
        QTest::newRow("unknown transaction") << u"mp-9"_s << QStringList{u"stu-001"_s}
                                             << QList<qint64>{10000} << int(K::UnknownTransaction);
        QTest::newRow("already matched") << u"mp-done"_s << QStringList{u"stu-001"_s}
                                         << QList<qint64>{10000} << int(K::AlreadyMatched);
        QTest::newRow("no allocation")
            << u"mp-1"_s << QStringList() << QList<qint64>() << int(K::BadAllocations);
        QTest::newRow("short of the amount") << u"mp-1"_s << QStringList{u"stu-001"_s}
                                             << QList<qint64>{9999} << int(K::BadAllocations);
        QTest::newRow("a zero share") << u"mp-1"_s << QStringList{u"stu-001"_s, u"stu-002"_s}
                                      << QList<qint64>{10000, 0} << int(K::BadAllocations);
        // The shares add up to 12,000 - 2,000 = 10,000, so a check on the total alone would let
        // them through; each share must be positive by itself.
        QTest::newRow("a negative share balancing another")
            << u"mp-1"_s << QStringList{u"stu-001"_s, u"stu-002"_s} << QList<qint64>{12000, -2000}
            << int(K::BadAllocations);
        // The first share is valid by itself. All shares have to be checked before any is written,
        // or stu-001 would keep a receipt from a refused match.
        QTest::newRow("a student not in the register")
            << u"mp-1"_s << QStringList{u"stu-001"_s, u"stu-404"_s} << QList<qint64>{5000, 5000}
            << int(K::UnknownStudent);
        QTest::newRow("a student owing nothing")
            << u"mp-1"_s << QStringList{u"stu-001"_s, u"stu-005"_s} << QList<qint64>{5000, 5000}
            << int(K::NothingOwed);
        // The total is right, but a student may appear only once in a match.
        QTest::newRow("the same student twice")
            << u"mp-1"_s << QStringList{u"stu-001"_s, u"stu-001"_s} << QList<qint64>{5000, 5000}
            << int(K::BadAllocations);
        // The transaction exists, but under the other school, and is reported exactly like an
        // unknown one.
        QTest::newRow("another school's transaction")
            << u"mp-mpa"_s << QStringList{u"stu-001"_s} << QList<qint64>{10000}
            << int(K::UnknownTransaction);
    }

    void refusedMatchChangesNothing() {
        QFETCH(QString, transactionId);
        QFETCH(QStringList, students);
        QFETCH(QList<qint64>, amounts);
        QFETCH(int, refusal);
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // With 3,000 and 12,500 open, a share of 5,000 for stu-001 would touch two invoices, so a
        // half-finished write would show up in several places.
        addInvoice(stores, kNhh, u"A1"_s, u"stu-001"_s, 3000, 0, u"overdue"_s, u"2026-04-29"_s);
        addInvoice(stores, kNhh, u"A2"_s, u"stu-001"_s, 12500, 0, u"overdue"_s, u"2026-05-29"_s);
        addInvoice(stores, kNhh, u"B"_s, u"stu-002"_s, 8000, 0, u"overdue"_s, u"2026-05-29"_s);
        stores.mpesa.transactions = {transaction(u"mp-1"_s, kNhh, 10000, {}),
                                     transaction(u"mp-done"_s, kNhh, 10000, {}),
                                     transaction(u"mp-mpa"_s, kMpa, 10000, {})};
        stores.mpesa.transactions[1].status = u"matched"_s;
        const Ledger before = ledgerOf(stores);
        // The balance is not part of the ledger snapshot, so it is kept separately.
        const double balance = balanceOf(stores, kNhh, u"stu-001"_s);

        QList<AllocationRequest> allocations;
        for (qsizetype i = 0; i < students.size(); ++i)
            allocations.append({students.at(i), amounts.at(i)});
        const std::optional<MatchRefusal> why =
            matchRefusal(stores, kNhh, transactionId, allocations);
        QVERIFY(why);
        QCOMPARE(int(why->kind), refusal);
        QVERIFY(!why->message.isEmpty());
        // The same request goes to the explaining call and to the matching call; they have to
        // agree, and neither may alter the ledger.
        QVERIFY(!matchTransaction(stores, kNhh, transactionId, allocations, u"B"_s));
        QCOMPARE(ledgerOf(stores), before);
        QCOMPARE(balanceOf(stores, kNhh, u"stu-001"_s), balance);
    }

    void candidatesAreRankedAndLimited() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        // "NHH/2026/040": two digits of Mercy's NHH/2026/004 swapped.
        const QList<MatchCandidate> all = matchCandidates(stores, kNhh, u"mp-nhh-103"_s, 50);
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.first().studentId, u"stu-006"_s);
        QCOMPARE(all.first().score, 80);
        QCOMPARE(all.first().confidence, u"likely"_s);
        QCOMPARE(all.first().outstanding, studentOutstanding(stores, kNhh, u"stu-006"_s));
        // Comparing neighbours is enough to show the whole list is in descending order. Students
        // who owe nothing are not offered at all.
        for (qsizetype i = 1; i < all.size(); ++i) {
            QVERIFY(all.at(i - 1).score >= all.at(i).score);
            QVERIFY(all.at(i).outstanding > 0);
        }
        QCOMPARE(matchCandidates(stores, kNhh, u"mp-nhh-103"_s).size(),
                 std::min<qsizetype>(3, all.size()));
        // The paybill code finds the same transaction.
        QCOMPARE(matchCandidates(stores, kNhh, u"SHJ9PV40RA"_s, 50), all);
        QCOMPARE(bestCandidate(stores, kNhh, u"mp-nhh-103"_s), all.first());
        QVERIFY(matchCandidates(stores, kNhh, u"mp-none"_s).isEmpty());
        // The lookup is bound to the school, so this transaction has no candidate when asked for
        // under the other one.
        QVERIFY(!bestCandidate(stores, kMpa, u"mp-nhh-103"_s));
        // Another school's admission number suggests nobody.
        QVERIFY(!bestCandidate(stores, kNhh, u"mp-nhh-108"_s));
    }

    void autoMatchReceiptsOnlyTheUnambiguous() {
        Stores stores = Stores::demonstration();
        addDemonstrationFinance(stores);
        QCOMPARE(unmatchedFor(stores, kNhh).size(), 8);
        // Holds the stores by reference, so a call made after matching sees the updated promises.
        // An unknown id gives a default promise.
        const auto promise = [&](const QString& id) {
            for (const PaymentPromise& p : stores.payments.promises)
                if (p.id == id)
                    return p;
            return PaymentPromise{};
        };
        // The result holds the number matched, then the number left: 2 + 6 accounts for the 8 that
        // were unmatched.
        QCOMPARE(autoMatch(stores, kNhh, u"Joseph Kamau"_s), (AutoMatchResult{2, 6}));
        QStringList matched;
        for (const MpesaTransaction& t : stores.mpesa.transactions)
            if (t.schoolId == kNhh && t.matchedAt == u"2026-08-13 10:15")
                matched.append(t.id);
        QCOMPARE(matched, (QStringList{u"mp-nhh-101"_s, u"mp-nhh-102"_s}));
        // 20,000 across two invoices is two receipts, neither reaching the
        // promised 20,000; 15,000 in one receipt keeps its promise.
        QCOMPARE(promise(u"prm-nhh-001"_s).status, u"open"_s);
        QCOMPARE(promise(u"prm-nhh-002"_s).status, u"kept"_s);
        // A second run finds nothing new, so repeating it does not receipt a payment twice.
        QCOMPARE(autoMatch(stores, kNhh, u"Joseph Kamau"_s), (AutoMatchResult{0, 6}));
        QCOMPARE(autoMatch(stores, kMpa, u"Michael Maina"_s), (AutoMatchResult{0, 0}));
    }

    void autoMatchLeavesTwoExactStudentsToAHuman() {
        Stores stores = Stores::demonstration();
        clearFinance(stores);
        // Two students carrying the same admission number, both owing.
        for (Student& s : stores.students.base)
            if (s.id == u"stu-002")
                s.admissionNo = u"NHH/2023/014"_s;
        addInvoice(stores, kNhh, u"A"_s, u"stu-001"_s, 12500, 0, u"overdue"_s, u"2026-05-29"_s);
        addInvoice(stores, kNhh, u"B"_s, u"stu-002"_s, 12500, 0, u"overdue"_s, u"2026-05-29"_s);
        // The 5,000 is below what either student owes, so the amount gives no reason to hold back;
        // only the shared admission number does.
        stores.mpesa.transactions = {transaction(u"mp-1"_s, kNhh, 5000, u"NHH/2023/014"_s)};
        const QList<MatchCandidate> candidates = matchCandidates(stores, kNhh, u"mp-1"_s);
        QCOMPARE(candidates.size(), 2);
        QCOMPARE(candidates.at(1).confidence, u"exact"_s);
        QCOMPARE(autoMatch(stores, kNhh, u"B"_s), (AutoMatchResult{0, 1}));

        // Once only one of them owes anything, the match is no longer a guess.
        QVERIFY(recordPayment(stores, kNhh, u"B"_s, 12500, u"Cash"_s, {}, u"B"_s));
        QCOMPARE(autoMatch(stores, kNhh, u"B"_s), (AutoMatchResult{1, 0}));
        QCOMPARE(stores.mpesa.transactions.first().matchedTo->first().studentId, u"stu-001"_s);
    }

private:
    // Being a plain private function and not a slot, it is not run as a test. An empty string
    // comes back empty.
    static QString capitalisedFirst(const QString& s) { return s.left(1).toUpper() + s.mid(1); }
};

// Supplies main() with a core application and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestMpesaMatch)
#include "tst_mpesamatch.moc"
