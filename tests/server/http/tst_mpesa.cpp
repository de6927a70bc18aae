/*
 * Runs a real service over HTTP on an in-memory database and checks how paybill payments enter a
 * school's queue and become receipts. Signed-in users match, auto-match or import through the
 * write calls, while the operator's confirmations come in on their own path with a token and need
 * no user. Each test row gets a fresh service, so a test may change the school without upsetting
 * the next one. Expected figures are written out or worked out from a local demonstration copy,
 * and several refusals are proved by comparing the whole bootstrap body before and after.
 */
#include "core/finance/mpesamatch.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

// These ids belong to the demonstration data the service starts with. Roles, balances and receipt
// numbers expected below all lean on that data, so a change there shows up here as failures.
const QString kNhh = u"sch-nhh"_s;
const QString kBursar = u"usr-012"_s;
const QString kPrincipal = u"usr-001"_s;
// Both the service's options and the requests take the token from here, so the two sides cannot
// drift apart.
const QByteArray kToken = "nhh-paybill-token-0123456789";

// Port 0 lets the system pick a free port, so test programs can run side by side, and the
// in-memory database goes away with the service. The one paybill ties school, token and short code
// together; a confirmation that carries another short code is answered with 400.
ServiceOptions options() {
    ServiceOptions o;
    o.port = 0;
    o.database = u":memory:"_s;
    o.mpesa.paybills = {{kNhh, kToken, u"600123"_s}};
    return o;
}

// Shares are written in the order given and a repeated student is kept as two entries. A map would
// fold them into one, and the row that allocates to the same student twice could not be built.
QJsonObject match(const QString& transactionId, const QList<QPair<QString, qint64>>& shares) {
    QJsonArray allocations;
    for (const auto& [studentId, amount] : shares)
        allocations.append(QJsonObject{{u"studentId"_s, studentId}, {u"amount"_s, amount}});
    return {{u"transactionId"_s, transactionId}, {u"allocations"_s, allocations}};
}

// Every value is a text, the amount and the time included, so the service has to parse them. Two
// calls with the default code build the same payment, which the retry test needs; passing another
// code makes a new one.
QJsonObject confirmation(const QString& code = u"SKL1MN2P3Q"_s) {
    return {{u"TransactionType"_s, u"Pay Bill"_s},
            {u"TransID"_s, code},
            {u"TransTime"_s, u"20260813091502"_s},
            {u"TransAmount"_s, u"5000.00"_s},
            {u"BusinessShortCode"_s, u"600123"_s},
            {u"BillRefNumber"_s, u"NHH/2024/017"_s},
            {u"MSISDN"_s, u"254701552918"_s},
            {u"FirstName"_s, u"Ruth"_s},
            {u"MiddleName"_s, u"C"_s},
            {u"LastName"_s, u"Sang"_s}};
}

// Gives the first row whose column holds the text, or an empty object. A missing row then reads as
// an empty text or 0 in the caller, so a comparison with a real value fails instead of crashing.
QJsonObject rowWith(const QJsonArray& rows, const QString& column, const QString& value) {
    for (const QJsonValue& r : rows)
        if (r[column].toString() == value)
            return r.toObject();
    return {};
}

// Counting shows duplicates, which rowWith would hide by stopping at the first hit. A column that
// is absent or not a text reads as empty and does not count towards a real value.
int rowsWith(const QJsonArray& rows, const QString& column, const QString& value) {
    int n = 0;
    for (const QJsonValue& r : rows)
        n += r[column].toString() == value ? 1 : 0;
    return n;
}

} // namespace

class TestMpesa : public QObject {
    Q_OBJECT

private:
    // The tests only read this copy. It stays at the starting state of the school however much the
    // service changes, so balances taken from it are those before any match.
    Stores m_stores = Stores::demonstration();
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<ServiceClient> m_client;

    // Each call asks the service again, so the result shows what is stored now and not what a
    // write answered.
    QJsonObject bootstrap(const QString& user = kBursar) {
        return m_client->get(u"/api/bootstrap"_s, user).json();
    }
    QJsonArray raw(const QString& table) { return bootstrap()[u"raw"_s][table].toArray(); }
    // The kind is the last part of the path, so "mpesa-match" is posted to
    // /api/writes/mpesa-match.
    HttpAnswer write(const QString& kind, const QJsonObject& body, const QString& user = kBursar) {
        return m_client->post(u"/api/writes/"_s + kind, user, body);
    }
    // Sends no user of its own, because the operator is not a signed-in account. The query is put
    // straight after the path and must bring its own question mark.
    HttpAnswer confirm(const QJsonObject& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                       const QString& query = {}) {
        return m_client->send("POST", u"/api/mpesa/confirmation"_s + query, std::nullopt,
                              QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }
    // A student of the school who owes nothing.
    QString clearedStudent() {
        // Worked out from the local copy, so it holds only until a write changes the balances. An
        // empty id means the demonstration school has no such student, and the caller has to check
        // for that.
        for (const Student& s : studentsOf(m_stores, kNhh))
            if (studentOutstanding(m_stores, kNhh, s.id) == 0)
                return s.id;
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test. That is why
    // receipt numbers start from the same point every time and a transaction matched in one row is
    // unmatched again in the next.
    void init() {
        m_service = std::make_unique<SchoolService>(options());
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    // The client goes before the service it talks to.
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    void matchByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        QTest::newRow("principal") << kPrincipal << 200;
        QTest::newRow("bursar") << kBursar << 200;
        QTest::newRow("deputy") << u"usr-002"_s << 403;
        QTest::newRow("teacher") << u"usr-003"_s << 403;
        QTest::newRow("administrator") << u"usr-013"_s << 403;
        QTest::newRow("parent") << u"usr-021"_s << 403;
    }
    void matchByRole() {
        QFETCH(QString, user);
        QFETCH(int, status);
        // Taken as the principal and not as the user under test, so the comparison below covers
        // the whole school even when the row's user sees only a part of it.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        // "NHH/2026/040": two digits of stu-006's admission number swapped.
        QCOMPARE(
            write(u"mpesa-match"_s, match(u"mp-nhh-103"_s, {{u"stu-006"_s, 10000}}), user).status,
            status);
        // Three calls share one expected status. The empty body and the empty list of rows are
        // valid requests, so a refusal here can only come from the user's role.
        QCOMPARE(write(u"mpesa-auto-match"_s, {}, user).status, status);
        QCOMPARE(write(u"mpesa-import"_s, {{u"rows"_s, QJsonArray()}}, user).status, status);
        if (status != 200)
            QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
    }

    // Receipts, invoices, balance and the transaction's status are stored
    // together, and the receipts carry the service's numbers.
    void matchIsStoredWhole() {
        // What the student owed before the match, needed further down to work out what must be
        // left.
        const qint64 owed = studentOutstanding(m_stores, kNhh, u"stu-006"_s);
        const HttpAnswer a =
            write(u"mpesa-match"_s, match(u"mp-nhh-103"_s, {{u"stu-006"_s, 10000}}));
        QCOMPARE(a.status, 200);
        const QJsonObject t = a.json()[u"transaction"_s].toObject();
        QCOMPARE(t[u"status"_s].toString(), u"matched"_s);
        // The expected time is a fixed text, so the match must not be stamped from the machine's
        // clock.
        QCOMPARE(t[u"matchedAt"_s].toString(), u"2026-08-13 10:15"_s);
        const QJsonArray payments = a.json()[u"payments"_s].toArray();
        QVERIFY(!payments.isEmpty());
        // The number is given in two places, on the payment and under the transaction's matchedTo,
        // and both must name the same receipt.
        QCOMPARE(payments.last()[u"receiptNo"_s].toString(), u"RCT-9001"_s);
        QCOMPARE(t[u"matchedTo"_s][0][u"receiptNos"_s][0].toString(), u"RCT-9001"_s);

        // From here on the checks read the school afresh. The answer alone would not prove that
        // the transaction, allocation, receipt and invoices had all been written.
        const QJsonObject stored = bootstrap();
        const QJsonObject row =
            rowWith(stored[u"raw"_s][u"mpesa_transactions"_s].toArray(), u"id"_s, u"mp-nhh-103"_s);
        QCOMPARE(row[u"status"_s].toString(), u"matched"_s);
        QCOMPARE(rowWith(stored[u"raw"_s][u"mpesa_allocations"_s].toArray(), u"student_id"_s,
                         u"stu-006"_s)[u"amount_kes"_s]
                     .toInteger(),
                 10000);
        QCOMPARE(rowWith(stored[u"raw"_s][u"payments"_s].toArray(), u"receipt_no"_s,
                         u"RCT-9001"_s)[u"reference"_s]
                     .toString(),
                 u"SHJ9PV40RA"_s);
        // Adds up what is open on the student's invoices. Each invoice counts as at least 0, so
        // one paid 22000 on 20000 adds nothing rather than taking 2000 off another. With 15000
        // owed before, 5000 must be left; with 8000 owed, nothing.
        qint64 owing = 0;
        for (const QJsonValue& inv : stored[u"raw"_s][u"invoices"_s].toArray())
            if (inv[u"student_id"_s].toString() == u"stu-006")
                owing += std::max<qint64>(0, inv[u"amount_kes"_s].toInteger() -
                                                 inv[u"paid_kes"_s].toInteger());
        QCOMPARE(owing, std::max<qint64>(0, owed - 10000));
        // A receipt recorded afterwards runs on from the match's numbers.
        QCOMPARE(write(u"mpesa-match"_s, match(u"mp-nhh-101"_s, {{u"stu-003"_s, 20000}}))
                     .json()[u"payments"_s][0][u"receiptNo"_s]
                     .toString()
                     .left(6),
                 u"RCT-90"_s);
    }

    void refusedMatchesChangeNothing_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("already matched")
            << match(u"mp-nhh-101"_s, {{u"stu-003"_s, 20000}}) << 409 << u"already matched"_s;
        // 6000 and 3000 make 9000, while the transaction is for 10000.
        QTest::newRow("allocations short of the amount")
            << match(u"mp-nhh-103"_s, {{u"stu-006"_s, 6000}, {u"stu-003"_s, 3000}}) << 400
            << u"add up to"_s;
        QTest::newRow("a student of another school")
            << match(u"mp-nhh-103"_s, {{u"stu-014"_s, 10000}}) << 404 << u"No student stu-014"_s;
        // The two halves do add up to 10000, so only the check for a repeated student can refuse
        // this.
        QTest::newRow("the same student twice")
            << match(u"mp-nhh-103"_s, {{u"stu-006"_s, 5000}, {u"stu-006"_s, 5000}}) << 400
            << u"allocated twice"_s;
        // Again the sum is right, 10000 and 0, so the refusal has to come from the zero share
        // itself.
        QTest::newRow("an amount of nothing")
            << match(u"mp-nhh-103"_s, {{u"stu-006"_s, 10000}, {u"stu-003"_s, 0}}) << 400
            << u"amount"_s;
        // Answered as not found rather than forbidden, so the answer does not tell whether another
        // school has such a transaction.
        QTest::newRow("another school's transaction")
            << match(u"mp-mpa-001"_s, {{u"stu-006"_s, 10000}}) << 404 << u"No paybill"_s;
    }
    void refusedMatchesChangeNothing() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // One good match comes first in every row, which gives the "already matched" row a
        // transaction to collide with.
        QCOMPARE(write(u"mpesa-match"_s, match(u"mp-nhh-101"_s, {{u"stu-003"_s, 20000}})).status,
                 200);
        // Must be read after the good match; read earlier, it would differ from the final state
        // even when the refusal changed nothing.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        const HttpAnswer a = write(u"mpesa-match"_s, body);
        QCOMPARE(a.status, status);
        QVERIFY2(a.errorMessage().contains(message), qPrintable(a.errorMessage()));
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
    }

    void studentOwingNothingIsRefused() {
        const QString cleared = clearedStudent();
        // An empty id would be refused for another reason, so the test stops here if the data has
        // no cleared student.
        QVERIFY(!cleared.isEmpty());
        const HttpAnswer a = write(u"mpesa-match"_s, match(u"mp-nhh-103"_s, {{cleared, 10000}}));
        QCOMPARE(a.status, 409);
        QVERIFY(a.errorMessage().contains(u"no outstanding invoice"));
    }

    void autoMatchReceiptsTheUnambiguous() {
        const HttpAnswer a = write(u"mpesa-auto-match"_s, {});
        QCOMPARE(a.status, 200);
        // Two of the eight waiting transactions can be matched without doubt and six stay, which
        // the stored statuses below confirm.
        QCOMPARE(a.json()[u"matched"_s].toInt(), 2);
        QCOMPARE(a.json()[u"left"_s].toInt(), 6);
        QCOMPARE(a.json()[u"transactions"_s].toArray().size(), 2);
        const QJsonArray feed = raw(u"mpesa_transactions"_s);
        QCOMPARE(rowWith(feed, u"id"_s, u"mp-nhh-101"_s)[u"status"_s].toString(), u"matched"_s);
        QCOMPARE(rowWith(feed, u"id"_s, u"mp-nhh-102"_s)[u"status"_s].toString(), u"matched"_s);
        QCOMPARE(rowsWith(feed, u"status"_s, u"unmatched"_s), 6);
        // A second run finds nothing new: the six left over are still ambiguous and the two
        // matched ones are not taken again.
        QCOMPARE(write(u"mpesa-auto-match"_s, {}).json()[u"matched"_s].toInt(), 0);
    }

    // A statement adds only the codes the school does not know; a bad row
    // refuses the import whole.
    void importAddsOnlyNewCodes() {
        // Fields go by position: code, time, phone, payer, amount and reference. The first code is
        // new to the school and the second is already known, so the import must report one of
        // each.
        const QJsonArray rows = {
            QJsonArray{u"SKA1B2C3D4"_s, u"2026-08-11 08:15"_s, u"+254 745 310 662"_s,
                       u"ANTHONY GITHINJI"_s, 10000, u"NHH/2026/040"_s},
            QJsonArray{u"SHL7QK2M9P"_s, u"2026-08-13 07:42"_s, u"+254 700 000 000"_s, u"X"_s, 20000,
                       u""_s},
        };
        HttpAnswer a = write(u"mpesa-import"_s, {{u"rows"_s, rows}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json()[u"added"_s].toInt(), 1);
        QCOMPARE(a.json()[u"known"_s].toInt(), 1);
        // The stored id is built from the school's part and the code in lower case, so SKA1B2C3D4
        // is found as mp-nhh-ska1b2c3d4. It joins the queue unmatched, since importing does not
        // match.
        QCOMPARE(rowWith(raw(u"mpesa_transactions"_s), u"id"_s, u"mp-nhh-ska1b2c3d4"_s)[u"status"_s]
                     .toString(),
                 u"unmatched"_s);
        a = write(u"mpesa-import"_s, {{u"rows"_s, rows}});
        QCOMPARE(a.json()[u"added"_s].toInt(), 0);

        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        QJsonArray bad = rows;
        // This row is good and new, and it stands before the bad one on purpose: had rows been
        // stored as they were read, it would show in the comparison below.
        bad.append(QJsonArray{u"SKZZZZZZZZ"_s, u"2026-08-11 08:15"_s, u""_s, u""_s, 100, u""_s});
        bad.append(QJsonArray{u"SKY"_s, u"2026-08-11 08:15"_s, u""_s, u""_s, 100, u""_s});
        a = write(u"mpesa-import"_s, {{u"rows"_s, bad}});
        QCOMPARE(a.status, 400);
        // Positions count from 0. The two earlier rows are 0 and 1, the good addition is 2, and
        // the short code is 3.
        QVERIFY2(a.errorMessage().startsWith(u"rows[3]"), qPrintable(a.errorMessage()));
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
    }

    void confirmationJoinsTheQueueOnce() {
        const QList<QPair<QByteArray, QByteArray>> token = {{"X-Kitabora-Mpesa-Token", kToken}};
        HttpAnswer a = confirm(confirmation(), token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json(), (QJsonObject{{u"ResultCode"_s, 0}, {u"ResultDesc"_s, u"Accepted"_s}}));
        const QJsonObject row =
            rowWith(raw(u"mpesa_transactions"_s), u"transaction_id"_s, u"SKL1MN2P3Q"_s);
        QCOMPARE(row[u"status"_s].toString(), u"unmatched"_s);
        // The queue holds the payment in its own form: the phone is spaced and given a plus, the
        // name parts are joined in capitals, "5000.00" becomes 5000 and the seconds of the time
        // are dropped.
        QCOMPARE(row[u"phone"_s].toString(), u"+254 701 552 918"_s);
        QCOMPARE(row[u"payer_name"_s].toString(), u"RUTH C SANG"_s);
        QCOMPARE(row[u"amount_kes"_s].toInteger(), 5000);
        QCOMPARE(row[u"occurred_at"_s].toString(), u"2026-08-13 09:15"_s);

        // The operator retries: the same acknowledgement, nothing added.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        a = confirm(confirmation(), token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json()[u"ResultCode"_s].toInt(), 0);
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
        // The token may also ride in the registered address's query.
        QCOMPARE(
            confirm(confirmation(u"SKQ9W8E7R6"_s), {}, u"?token="_s + QString::fromUtf8(kToken))
                .status,
            200);
        // Exactly one row, so the payment was stored and stored once.
        QCOMPARE(rowsWith(raw(u"mpesa_transactions"_s), u"transaction_id"_s, u"SKQ9W8E7R6"_s), 1);
    }

    void badConfirmationsChangeNothing_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("status");
        // As long as the right token and different only in its last character, so neither a length
        // check nor a comparison of the beginning is enough.
        QTest::newRow("wrong token")
            << QByteArray("nhh-paybill-token-0123456780") << QString() << QJsonValue() << 401;
        QTest::newRow("no token") << QByteArray() << QString() << QJsonValue() << 401;
        QTest::newRow("a user header is no token")
            << QByteArray("usr-012") << QString() << QJsonValue() << 401;
        QTest::newRow("amount not a number")
            << kToken << u"TransAmount"_s << QJsonValue(u"lots"_s) << 400;
        QTest::newRow("time unreadable")
            << kToken << u"TransTime"_s << QJsonValue(u"yesterday"_s) << 400;
        // The token is right but belongs to another short code, so it does not vouch for this
        // payment.
        QTest::newRow("another paybill")
            << kToken << u"BusinessShortCode"_s << QJsonValue(u"999999"_s) << 400;
    }
    void badConfirmationsChangeNothing() {
        QFETCH(QByteArray, token);
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        // Rows about the token leave the field empty and send the good body, so 401 cannot be
        // blamed on the content. The other rows replace one field and leave the rest valid.
        QJsonObject body = confirmation();
        if (!field.isEmpty())
            body.insert(field, value);
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kPrincipal).body;
        // A valid user is named in every row, which shows that being a known user does not stand
        // in for the token.
        QList<QPair<QByteArray, QByteArray>> headers = {{"X-Kitabora-User", kBursar.toUtf8()}};
        if (!token.isEmpty())
            headers.append({"X-Kitabora-Mpesa-Token", token});
        const HttpAnswer a = confirm(body, headers);
        QCOMPARE(a.status, status);
        QVERIFY(!a.errorMessage().isEmpty());
        // The refusal must not repeat the token to the caller.
        QVERIFY(!a.body.contains(kToken));
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kPrincipal).body, before);
    }

    void malformedConfirmationBodies() {
        // The right token is sent both times, so 400 and 405 come from the body and the method.
        const QList<QPair<QByteArray, QByteArray>> token = {{"X-Kitabora-Mpesa-Token", kToken}};
        QCOMPARE(
            m_client->send("POST", u"/api/mpesa/confirmation"_s, std::nullopt, "{not json", token)
                .status,
            400);
        QCOMPARE(
            m_client->send("GET", u"/api/mpesa/confirmation"_s, std::nullopt, {}, token).status,
            405);
    }

    void withoutPaybillsThereIsNoConfirmationPath() {
        ServiceOptions plain = options();
        // With no paybill set up, the path does not exist at all: a well-formed confirmation gets
        // 404, not 401.
        plain.mpesa = {};
        SchoolService service(plain);
        QVERIFY(service.start());
        ServiceClient client(service.baseUrl());
        QCOMPARE(client
                     .send("POST", u"/api/mpesa/confirmation"_s, std::nullopt,
                           QJsonDocument(confirmation()).toJson(),
                           {{"X-Kitabora-Mpesa-Token", kToken}})
                     .status,
                 404);
    }
};

QTEST_MAIN(TestMpesa)
#include "tst_mpesa.moc"
