/*
 * Starts a real SchoolService and checks over HTTP how fee payments and payment promises are
 * numbered, stored and refused. init() gives each test and each data row a new in-memory database,
 * which is why so many of them expect RCT-9001 as the first receipt. m_stores is a separate
 * demonstration copy that the tests only read: it supplies invoices to pay and the values from
 * before the writes. The results are then read back through the bootstrap answer and compared with
 * that copy, so the service has to begin with the same data.
 */
#include "core/finance/invoicing.h"
#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::HttpAnswer;
using testing::ServiceClient;

namespace {

// The default user of bootstrap() and pay(). The second bursar is needed because an invoice of
// another school is answered with 404, so each school's payments must be sent by its own bursar.
const QString kNhhBursar = u"usr-012"_s;
const QString kMpaBursar = u"usr-020"_s;

ServiceOptions optionsFor(const QString& database) {
    ServiceOptions options;
    // Port 0 lets the system pick a free port, so that test programs can run side by side; the
    // real one is read back through baseUrl().
    options.port = 0;
    options.database = database;
    return options;
}

// The first invoice of the school with something still to pay.
Invoice owing(const Stores& stores, const QString& schoolId) {
    for (const Invoice& inv : invoicesFor(stores, schoolId))
        if (invoiceBalance(inv) > 0)
            return inv;
    // A default Invoice when nothing is owing. Callers don't test for it, so they count on the
    // demonstration data holding an unpaid invoice in the school.
    return {};
}

// The reference has spaces around it on purpose: paymentsAreNumberedAcrossSchools() expects it to
// be stored as "SLIP-77".
QJsonObject payment(const QString& invoiceNo, qint64 amount, const QString& method = u"Cash"_s) {
    return {{u"invoiceNo"_s, invoiceNo},
            {u"amount"_s, amount},
            {u"method"_s, method},
            {u"reference"_s, u"  SLIP-77  "_s}};
}

QJsonObject promise(const QString& studentId, qint64 amount = 15000) {
    return {{u"studentId"_s, studentId},
            {u"amount"_s, amount},
            {u"promisedDate"_s, u"2026-08-20"_s},
            {u"note"_s, u"Phoned the mother"_s}};
}

// Gives an empty object when no row matches, which lets a caller prove with isEmpty() that a row
// is absent. A missing column reads as an empty string, so look only for values that aren't empty.
QJsonObject rowWith(const QJsonArray& rows, const QString& column, const QString& value) {
    for (const QJsonValue& r : rows)
        if (r[column].toString() == value)
            return r.toObject();
    return {};
}

QJsonArray raw(const QJsonObject& bootstrap, const QString& table) {
    return bootstrap[u"raw"_s][table].toArray();
}

} // namespace

class TestFinanceWrites : public QObject {
    Q_OBJECT

private:
    // Not connected to the service: payments made during a test don't change it, so inv.paid and
    // invoiceBalance(inv) stay at their values from before the writes.
    Stores m_stores = Stores::demonstration();
    std::unique_ptr<SchoolService> m_service;
    // Declared after the service so that it is destroyed first, the same order that cleanup()
    // keeps.
    std::unique_ptr<ServiceClient> m_client;

    void startService(const QString& database) {
        m_client.reset();
        // The new object is built before the assignment destroys the old service, but start() runs
        // only afterwards. On a restart over the same file, the old service is therefore gone
        // before the new one starts.
        m_service = std::make_unique<SchoolService>(optionsFor(database));
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_client = std::make_unique<ServiceClient>(m_service->baseUrl());
    }
    QJsonObject bootstrap(const QString& user = kNhhBursar) {
        return m_client->get(u"/api/bootstrap"_s, user).json();
    }
    HttpAnswer pay(const QJsonObject& body, const QString& user = kNhhBursar) {
        return m_client->post(u"/api/writes/payments"_s, user, body);
    }

private Q_SLOTS:
    // Also runs before each data row, so no row sees what an earlier one stored.
    void init() { startService(u":memory:"_s); }
    void cleanup() {
        m_client.reset();
        m_service.reset();
    }

    // Only the bursar and the principal take money or promises.
    void byRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        QTest::newRow("principal") << u"usr-001"_s << 200;
        QTest::newRow("bursar") << kNhhBursar << 200;
        QTest::newRow("deputy") << u"usr-002"_s << 403;
        QTest::newRow("teacher") << u"usr-003"_s << 403;
        QTest::newRow("administrator") << u"usr-013"_s << 403;
        QTest::newRow("parent") << u"usr-021"_s << 403;
    }
    void byRole() {
        QFETCH(QString, user);
        QFETCH(int, status);
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        // Read as the principal whichever role is being tested, so that the comparison doesn't
        // depend on what a refused role is allowed to see.
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body;
        QCOMPARE(pay(payment(inv.invoiceNo, 100), user).status, status);
        QCOMPARE(m_client->post(u"/api/writes/promises"_s, user, promise(inv.studentId)).status,
                 status);
        // Comparing the whole body covers every table in it at once. It relies on the bootstrap
        // giving the same bytes as long as nothing has changed.
        if (status != 200)
            QCOMPARE(m_client->get(u"/api/bootstrap"_s, u"usr-001"_s).body, before);
    }

    // The service numbers receipts on from RCT-9001 across every school,
    // and the receipt, the invoice and the student's balance come back.
    void paymentsAreNumberedAcrossSchools() {
        const Invoice nhh = owing(m_stores, u"sch-nhh"_s);
        const Invoice mpa = owing(m_stores, u"sch-mpa"_s);
        const HttpAnswer first = pay(payment(nhh.invoiceNo, 1000));
        QCOMPARE(first.status, 200);
        const QJsonObject receipt = first.json()[u"payment"_s].toObject();
        QCOMPARE(receipt[u"receiptNo"_s].toString(), u"RCT-9001"_s);
        // The id and the receipt number end in the same count.
        QCOMPARE(receipt[u"id"_s].toString(), u"pay-new-9001"_s);
        QCOMPARE(receipt[u"reference"_s].toString(), u"SLIP-77"_s);
        QCOMPARE(receipt[u"receivedBy"_s].toString(), u"Joseph Kamau"_s);
        QCOMPARE(pay(payment(mpa.invoiceNo, 500), kMpaBursar).json()[u"payment"_s][u"receiptNo"_s],
                 u"RCT-9002"_s);
        QCOMPARE(pay(payment(nhh.invoiceNo, 1000)).json()[u"payment"_s][u"receiptNo"_s],
                 u"RCT-9003"_s);

        const QJsonObject stored = bootstrap();
        // The newest payment comes first in the table, so first() is the third receipt and not
        // RCT-9001.
        QCOMPARE(raw(stored, u"payments"_s).first()[u"receipt_no"_s].toString(), u"RCT-9003"_s);
        // nhh.paid dates from before both payments of 1000, hence the 2000. This needs a balance
        // of at least 2000, because money beyond the balance goes to credit and not to paid_kes.
        QCOMPARE(rowWith(raw(stored, u"invoices"_s), u"invoice_no"_s, nhh.invoiceNo)[u"paid_kes"_s]
                     .toInteger(),
                 nhh.paid + 2000);
        // RCT-9002 belongs to the other school: the count is shared, but a bursar's bootstrap
        // shows no receipt of another school.
        QVERIFY(rowWith(raw(stored, u"payments"_s), u"receipt_no"_s, u"RCT-9002"_s).isEmpty());
        QCOMPARE(raw(bootstrap(kMpaBursar), u"payments"_s).first()[u"receipt_no"_s].toString(),
                 u"RCT-9002"_s);
    }

    // Bad input is a 400 naming the field, an unknown invoice or student
    // (another school's included) a 404, and nothing is stored.
    void refusals_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Rows are built before init() has started a service, so the invoices have to come from
        // m_stores.
        const Invoice nhh = owing(m_stores, u"sch-nhh"_s);
        const Invoice mpa = owing(m_stores, u"sch-mpa"_s);
        // Changes its own copy, so good and kept stay valid bodies for the following rows. Passing
        // Undefined takes the key out, which makes the missing-field cases.
        const auto with = [](QJsonObject o, const QString& key, const QJsonValue& v) {
            if (v.isUndefined())
                o.remove(key);
            else
                o.insert(key, v);
            return o;
        };
        // Each payment row spoils one field of this valid body, so the expected message can be
        // tied to that field.
        const QJsonObject good = payment(nhh.invoiceNo, 500);
        QTest::newRow("unknown invoice")
            << u"payments"_s << with(good, u"invoiceNo"_s, u"INV-1999-0001"_s) << 404
            << u"INV-1999-0001"_s;
        QTest::newRow("another school's invoice")
            << u"payments"_s << with(good, u"invoiceNo"_s, mpa.invoiceNo) << 404 << mpa.invoiceNo;
        QTest::newRow("no invoice")
            << u"payments"_s << with(good, u"invoiceNo"_s, QJsonValue::Undefined) << 400
            << u"invoiceNo"_s;
        QTest::newRow("zero amount")
            << u"payments"_s << with(good, u"amount"_s, 0) << 400 << u"amount"_s;
        QTest::newRow("negative amount")
            << u"payments"_s << with(good, u"amount"_s, -500) << 400 << u"amount"_s;
        QTest::newRow("fraction of a shilling")
            << u"payments"_s << with(good, u"amount"_s, 10.5) << 400 << u"amount"_s;
        QTest::newRow("amount as text")
            << u"payments"_s << with(good, u"amount"_s, u"500"_s) << 400 << u"amount"_s;
        // A whole number that a JSON double holds exactly, so it is refused for its size and not
        // as a fraction.
        QTest::newRow("absurd amount")
            << u"payments"_s << with(good, u"amount"_s, 1e12) << 400 << u"amount"_s;
        QTest::newRow("unknown method")
            << u"payments"_s << with(good, u"method"_s, u"Barter"_s) << 400 << u"method"_s;
        // 61 characters without a space, so trimming can't shorten the text to an allowed length.
        QTest::newRow("overlong reference")
            << u"payments"_s << with(good, u"reference"_s, QString(61, u'X')) << 400
            << u"reference"_s;
        const QJsonObject kept = promise(nhh.studentId);
        QTest::newRow("promise for an unknown student")
            << u"promises"_s << with(kept, u"studentId"_s, u"stu-nobody"_s) << 404
            << u"stu-nobody"_s;
        QTest::newRow("promise for another school's student")
            << u"promises"_s << with(kept, u"studentId"_s, mpa.studentId) << 404 << mpa.studentId;
        QTest::newRow("promise of nothing")
            << u"promises"_s << with(kept, u"amount"_s, 0) << 400 << u"amount"_s;
        QTest::newRow("promise without a date")
            << u"promises"_s << with(kept, u"promisedDate"_s, QJsonValue::Undefined) << 400
            << u"promisedDate"_s;
        // Correct in form, but February 2026 has 28 days: checking the pattern alone would let it
        // through.
        QTest::newRow("promise on no real day")
            << u"promises"_s << with(kept, u"promisedDate"_s, u"2026-02-30"_s) << 400
            << u"promisedDate"_s;
    }
    void refusals() {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QByteArray before = m_client->get(u"/api/bootstrap"_s, kNhhBursar).body;
        // kind is the last part of the path, so one test body serves both payments and promises.
        const HttpAnswer answer = m_client->post(u"/api/writes/"_s + kind, kNhhBursar, body);
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.errorMessage().contains(message), qPrintable(answer.errorMessage()));
        QCOMPARE(m_client->get(u"/api/bootstrap"_s, kNhhBursar).body, before);
        // The refused payment used up no receipt number.
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        QCOMPARE(pay(payment(inv.invoiceNo, 1)).json()[u"payment"_s][u"receiptNo"_s],
                 u"RCT-9001"_s);
    }

    // Money beyond the invoice's balance is kept as the student's credit.
    void overpaymentIsKeptAsCredit() {
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        // With a balance of 8000, for example, the payment is 10500: 8000 settles the invoice and
        // 2500 becomes credit.
        const qint64 balance = invoiceBalance(inv);
        const HttpAnswer answer = pay(payment(inv.invoiceNo, balance + 2500));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json()[u"credit"_s][u"amount"_s].toInteger(), 2500);
        QCOMPARE(answer.json()[u"credit"_s][u"receiptNo"_s].toString(), u"RCT-9001"_s);
        const QJsonObject stored = bootstrap();
        const QJsonObject credit =
            rowWith(raw(stored, u"fee_credits"_s), u"receipt_no"_s, u"RCT-9001"_s);
        QCOMPARE(credit[u"amount_kes"_s].toInteger(), 2500);
        QCOMPARE(credit[u"student_id"_s].toString(), inv.studentId);
        const QJsonObject invoice =
            rowWith(raw(stored, u"invoices"_s), u"invoice_no"_s, inv.invoiceNo);
        // paid_kes stops at the invoice's amount; the extra 2500 appears only in fee_credits, tied
        // to the receipt by its number.
        QCOMPARE(invoice[u"paid_kes"_s].toInteger(), inv.amount);
        QCOMPARE(invoice[u"status"_s].toString(), u"paid"_s);
    }

    // A promise is numbered by the service, kept by one receipt covering
    // it, and comes back kept.
    void promiseIsRecordedAndKept() {
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        const HttpAnswer made =
            m_client->post(u"/api/writes/promises"_s, kNhhBursar, promise(inv.studentId, 300));
        QCOMPARE(made.status, 200);
        const QJsonObject p = made.json()[u"promise"_s].toObject();
        QVERIFY(p[u"id"_s].toString().startsWith(u"prm-new-"_s));
        QCOMPARE(p[u"studentName"_s].toString(), inv.studentName);
        QCOMPARE(p[u"recordedBy"_s].toString(), u"Joseph Kamau"_s);
        QCOMPARE(p[u"status"_s].toString(), u"open"_s);
        // Exactly the promised 300, so a receipt equal to the promise is enough to keep it.
        QCOMPARE(pay(payment(inv.invoiceNo, 300)).status, 200);
        const QJsonObject stored =
            rowWith(raw(bootstrap(), u"payment_promises"_s), u"id"_s, p[u"id"_s].toString());
        QCOMPARE(stored[u"status"_s].toString(), u"kept"_s);
        // A fixed day, earlier than the promised 2026-08-20. The test counts on the service dating
        // the receipt by this day and not by the machine's clock.
        QCOMPARE(stored[u"kept_on"_s].toString(), u"2026-08-13"_s);
        QCOMPARE(stored[u"note"_s].toString(), u"Phoned the mother"_s);
    }

    // A restart keeps the receipts and numbers on from the last one.
    void receiptsSurviveARestart() {
        // An in-memory database would vanish with its service, so a restart can only be tested on
        // a file.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"school.sqlite"_s);
        // Replaces the in-memory service that init() has just started.
        startService(file);
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        QCOMPARE(pay(payment(inv.invoiceNo, 700)).json()[u"payment"_s][u"receiptNo"_s],
                 u"RCT-9001"_s);
        startService(file);
        QCOMPARE(raw(bootstrap(), u"payments"_s).first()[u"receipt_no"_s].toString(),
                 u"RCT-9001"_s);
        // The other school pays next, which shows that the shared count, and not one per school,
        // was carried over the restart.
        const Invoice mpa = owing(m_stores, u"sch-mpa"_s);
        QCOMPARE(pay(payment(mpa.invoiceNo, 700), kMpaBursar).json()[u"payment"_s][u"receiptNo"_s],
                 u"RCT-9002"_s);
    }

    // Payments sent at once never share a receipt number.
    void concurrentPaymentsGetDifferentNumbers() {
        const Invoice inv = owing(m_stores, u"sch-nhh"_s);
        // ServiceClient returns the finished answer, so its calls would run one after another. A
        // manager of its own lets all four requests go out before any answer is read; Qt opens up
        // to six connections to a host, so none has to queue.
        QNetworkAccessManager manager;
        QList<QNetworkReply*> replies;
        for (int i = 0; i < 4; ++i) {
            QUrl url = m_service->baseUrl();
            url.setPath(u"/api/writes/payments"_s);
            QNetworkRequest request(url);
            request.setRawHeader("X-Kitabora-User", kNhhBursar.toUtf8());
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
            replies.append(manager.post(
                request,
                QJsonDocument(payment(inv.invoiceNo, 10 + i)).toJson(QJsonDocument::Compact)));
        }
        QSet<QString> numbers;
        for (QNetworkReply* reply : replies) {
            // A reply can finish while an earlier one is being waited for. Its signal has then
            // already passed, and waiting for it would run into the timeout.
            if (!reply->isFinished())
                QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(30000));
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            numbers.insert(answer[u"payment"_s][u"receiptNo"_s].toString());
            reply->deleteLater();
        }
        // Compared as a set because the order of arrival is open. A shared number would leave
        // fewer than four entries, and a refused payment would add an empty string.
        QCOMPARE(numbers,
                 (QSet<QString>{u"RCT-9001"_s, u"RCT-9002"_s, u"RCT-9003"_s, u"RCT-9004"_s}));
    }
};

QTEST_GUILESS_MAIN(TestFinanceWrites)
#include "tst_financewrites.moc"
