/*
 * Checks how paybill payments get in by two routes: one JSON confirmation at a time, or a whole
 * CSV statement export. Both routes have to end in the same transaction shape, with phone, time
 * and amount in one form, and the tests compare those finished fields. One good confirmation and
 * one mixed statement, declared at the top, feed the cases. The statement serves twice, first to
 * check the reading row by row, then to check that filing the result into a school's books skips
 * codes already there.
 */
#include "core/finance/paybillfeed.h"

#include "core/finance/mpesamatch.h"
#include "financefixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace kitabora;
using namespace kitabora::fixture;
using namespace Qt::StringLiterals;

namespace {

// Builds a fresh object on each call, so a test can spoil one field without touching the others'
// input. Amount and time are texts here, as the reader has to parse them itself. A slip in the
// literal would give an empty object, because Qt returns a null document when parsing fails.
QJsonObject confirmation() {
    return QJsonDocument::fromJson(R"({
        "TransactionType": "Pay Bill", "TransID": "SKL1MN2P3Q", "TransTime": "20260812190533",
        "TransAmount": "15000.00", "BusinessShortCode": "600123", "BillRefNumber": "nhh/2024/017",
        "InvoiceNumber": "", "OrgAccountBalance": "49197.00", "ThirdPartyTransID": "",
        "MSISDN": "254701552918", "FirstName": "Ruth", "MiddleName": "C", "LastName": "Sang"})")
        .object();
}

// An export as the operator's portal writes it: a few lines about the
// account, then the table. Line 7 is a charge, line 8 repeats line 6,
// line 9 has no amount that can be read, line 10 a code too short.
const char* const kStatement =
    "\xEF\xBB\xBF"
    "Account Holder:,Nyandarua Hills Secondary School\r\n"
    "Time Period:,2026-08-01 to 2026-08-13\r\n"
    "\r\n"
    "Receipt No.,Completion Time,Initiation Time,Details,Transaction Status,Paid In,Withdrawn,"
    "Balance,Balance Confirmed,Reason Type,Other Party Info,Linked Transaction ID,A/C No.\r\n"
    "SKA1B2C3D4,2026-08-11 08:15:02,2026-08-11 08:15:02,\"Pay Bill from 254745310662 - ANTHONY "
    "GITHINJI Acc. NHH/2026/040\",Completed,\"10,000.00\",,\"59,197.00\",true,Pay Bill Online,"
    "254745310662 - ANTHONY GITHINJI,,\r\n"
    "SKB2C3D4E5,12-08-2026 19:05:33,,Pay Bill from 0701552918 - RUTH C SANG Acc. x,Completed,"
    "15000,,,true,Pay Bill Online,0701552918 - RUTH C SANG,,NHH/2024/017\r\n"
    "SKC3D4E5F6,2026-08-12 20:00:00,,Business Pay Bill Charge,Completed,,30.00,,true,,,,\r\n"
    "SKB2C3D4E5,2026-08-12 19:05:33,,Pay Bill from 0701552918 - RUTH C SANG,Completed,15000,,,"
    "true,,0701552918 - RUTH C SANG,,NHH/2024/017\r\n"
    "SKD4E5F6G7,2026-08-12 21:10:00,,Pay Bill from 254700000001 - JOHN DOE,Completed,abc,,,true,"
    ",254700000001 - JOHN DOE,,\r\n"
    "SKE5,2026-08-12 21:11:00,,Pay Bill from 254700000002 - JANE DOE,Completed,500,,,true,,"
    "254700000002 - JANE DOE,,\r\n";

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row. Renaming one of such a pair without the other breaks the link.
class TestPaybillFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void feedPhone_data() {
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("international") << u"254712345678"_s << u"+254 712 345 678"_s;
        QTest::newRow("local") << u"0712345678"_s << u"+254 712 345 678"_s;
        QTest::newRow("already spaced") << u"+254 712 345 678"_s << u"+254 712 345 678"_s;
        // A number with stars can't be grouped, so it loses its outer blanks and is otherwise left
        // alone.
        QTest::newRow("masked stays as sent") << u" 2547****678 "_s << u"2547****678"_s;
        QTest::newRow("too short") << u"71234"_s << u"71234"_s;
    }

    void feedPhone() {
        QFETCH(QString, msisdn);
        QFETCH(QString, shown);
        // The namespace is spelled out because the slot has the same name and would hide the free
        // function inside the class.
        QCOMPARE(kitabora::feedPhone(msisdn), shown);
    }

    void confirmationReadsAsAnUnmatchedTransaction() {
        QString problem;
        const std::optional<MpesaTransaction> t = readConfirmation(confirmation(), &problem);
        QVERIFY2(t, qPrintable(problem));
        QCOMPARE(t->transactionId, u"SKL1MN2P3Q"_s);
        // The seconds are dropped: 20260812190533 becomes 2026-08-12 19:05, the same form the
        // statement reader gives.
        QCOMPARE(t->timestamp, u"2026-08-12 19:05"_s);
        QCOMPARE(t->amount, 15000);
        QCOMPARE(t->phone, u"+254 701 552 918"_s);
        QCOMPARE(t->payerName, u"RUTH C SANG"_s);
        // The account number keeps the payer's lower case, while the payer's name is put together
        // from three parts and raised to capitals.
        QCOMPARE(t->accountNumber, u"nhh/2024/017"_s);
        QCOMPARE(t->status, u"unmatched"_s);
        QVERIFY(!t->matchedTo);
    }

    void badConfirmations_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("code too short") << u"TransID"_s << QJsonValue(u"SKL1"_s) << u"TransID"_s;
        QTest::newRow("code missing") << u"TransID"_s << QJsonValue() << u"TransID"_s;
        QTest::newRow("time not a time")
            << u"TransTime"_s << QJsonValue(u"2026-08-12"_s) << u"TransTime"_s;
        // A fraction is refused only when it isn't zero: 150.50 fails here, while the 15000.00 of
        // the good confirmation reads as 15000.
        QTest::newRow("amount of cents")
            << u"TransAmount"_s << QJsonValue(u"150.50"_s) << u"whole shillings"_s;
        QTest::newRow("amount of nothing")
            << u"TransAmount"_s << QJsonValue(u"0"_s) << u"TransAmount"_s;
        QTest::newRow("amount not a number")
            << u"TransAmount"_s << QJsonValue(u"lots"_s) << u"not a number"_s;
        QTest::newRow("name as an object")
            << u"FirstName"_s << QJsonValue(QJsonObject{}) << u"FirstName"_s;
    }

    void badConfirmations() {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, problem);
        QJsonObject body = confirmation();
        if (value.isUndefined())
            body.remove(field);
        else
            body.insert(field, value);
        QString said;
        QVERIFY(!readConfirmation(body, &said));
        // Looks for a fragment, so the message may be reworded as long as it still names the field
        // or the reason.
        QVERIFY2(said.contains(problem), qPrintable(said));
    }

    void statementReadsPaymentsAndNamesEachBadRow() {
        QList<int> progress;
        const StatementReading r = readStatementCsv(
            QString::fromUtf8(kStatement), [&progress](int done, int) { progress.append(done); });
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.transactions.size(), 2);
        const MpesaTransaction& a = r.transactions.at(0);
        QCOMPARE(a.transactionId, u"SKA1B2C3D4"_s);
        QCOMPARE(a.timestamp, u"2026-08-11 08:15"_s);
        QCOMPARE(a.amount, 10000);
        // The A/C No. column is empty in this row, so the account comes from the text after "Acc."
        // in Details.
        QCOMPARE(a.accountNumber, u"NHH/2026/040"_s);
        QCOMPARE(a.phone, u"+254 745 310 662"_s);
        QCOMPARE(a.payerName, u"ANTHONY GITHINJI"_s);
        const MpesaTransaction& b = r.transactions.at(1);
        // This row writes its time day first, 12-08-2026, and still comes out year first.
        QCOMPARE(b.timestamp, u"2026-08-12 19:05"_s);
        QCOMPARE(b.accountNumber, u"NHH/2024/017"_s); // the A/C No. column wins over Details
        QCOMPARE(b.phone, u"+254 701 552 918"_s);
        // The charge has nothing under Paid In, so it is counted here and not reported as a
        // problem.
        QCOMPARE(r.notPayments, 1);
        // The repeat writes its time and Details differently from the earlier row, so comparing
        // raw lines would not find it.
        QCOMPARE(r.repeated, 1);
        QCOMPARE(r.problems.size(), 2);
        QVERIFY2(r.problems.at(0).startsWith(u"Line 9: the paid-in amount \"abc\""),
                 qPrintable(r.problems.at(0)));
        QVERIFY2(r.problems.at(1).startsWith(u"Line 10: the receipt number \"SKE5\""),
                 qPrintable(r.problems.at(1)));
        // Progress counts every data row, also those that give no transaction, and so ends at 6.
        QCOMPARE(progress.last(), 6);
    }

    void notAStatement() {
        const StatementReading r = readStatementCsv(u"Name,Phone\nJohn,0712345678\n");
        QVERIFY(r.error.contains(u"not a paybill statement"));
        QVERIFY(r.transactions.isEmpty());
    }

    void filingAddsOnlyCodesNotYetKnown() {
        Stores stores = Stores::demonstration();
        // Empties the finance data first, so the counts and first entries below come from the
        // statement alone.
        clearFinance(stores);
        const StatementReading r = readStatementCsv(QString::fromUtf8(kStatement));
        QCOMPARE(addPaybillTransactions(stores, kNhh, r.transactions).size(), 2);
        // The id joins the school's short name and the receipt code in lower case, which keeps the
        // same code apart in two schools.
        QCOMPARE(stores.mpesa.transactions.first().id, u"mp-nhh-ska1b2c3d4"_s);
        QCOMPARE(stores.mpesa.transactions.first().schoolId, kNhh);
        // The same file again adds nothing; another school keeps its own books.
        QVERIFY(addPaybillTransactions(stores, kNhh, r.transactions).isEmpty());
        QCOMPARE(addPaybillTransactions(stores, kMpa, r.transactions).size(), 2);
        QCOMPARE(unmatchedFor(stores, kNhh).size(), 2);
        // The unmatched list has its own order: the payment of 12 August leads, though the store
        // holds that of 11 August first.
        QCOMPARE(unmatchedFor(stores, kNhh).first().transactionId, u"SKB2C3D4E5"_s);
    }
};

// Starts a core application without a GUI. The include after it must stay, as a Q_OBJECT class
// declared in a .cpp needs its generated code there.
QTEST_GUILESS_MAIN(TestPaybillFeed)
#include "tst_paybillfeed.moc"
