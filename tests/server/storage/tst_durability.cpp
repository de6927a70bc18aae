// A service killed with SIGKILL in the middle of a stream of writes leaves a
// database that passes its integrity check and holds every write the service
// acknowledged. The service runs in a child process (this program started
// again with --serve), so the kill is real.

#include "core/store/stores.h"
#include "server/http/schoolservice.h"
#include "tests/server/http/serviceclient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ServiceClient;

namespace {

const char* const kServe = "--serve";

// Runs the service until the process is killed. On a failed start it returns 2 without printing a
// port, and the parent's wait for output then fails.
int serve(const QString& databaseFile) {
    ServiceOptions options;
    // Port 0 lets the system choose a free one, so the real number has to be asked of the service
    // after it has started.
    options.port = 0;
    options.database = databaseFile;
    SchoolService service(options);
    if (!service.start()) {
        qWarning("%s", qPrintable(service.errorString()));
        return 2;
    }
    // Qt::endl also flushes; without that the line could stay in the buffer while the parent waits
    // for it.
    QTextStream(stdout) << service.port() << Qt::endl;
    return QCoreApplication::exec();
}

// The number makes each learner distinct: 7 gives DUR/7, an odd number's gender F, and a phone
// ending in 007.
QJsonObject admission(int n) {
    return {{u"name"_s, u"Learner %1"_s.arg(n)},
            {u"admissionNo"_s, u"DUR/%1"_s.arg(n)},
            {u"gender"_s, n % 2 ? u"F"_s : u"M"_s},
            {u"className"_s, u"Form 1"_s},
            {u"stream"_s, u"1 North"_s},
            {u"guardianName"_s, u"Guardian %1"_s.arg(n)},
            {u"guardianPhone"_s, u"0712 000 %1"_s.arg(n, 3, 10, QLatin1Char('0'))},
            {u"guardianRelationship"_s, u"Mother"_s}};
}

} // namespace

class TestDurability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedServiceKeepsEveryAcknowledgedWrite() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"school.sqlite"_s);
        QStringList acknowledged;
        int next = 0;
        // All rounds share one file, so each later service opens what a killed one left behind.
        // next is not reset, so no admission number repeats: a round uses 18, of which 12 are
        // confirmed, making 36 confirmed out of 54.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kServe), file});
            QVERIFY(child.waitForReadyRead(60000));
            const int port = child.readLine().trimmed().toInt();
            QVERIFY(port > 0);
            ServiceClient client(QUrl(u"http://127.0.0.1:%1"_s.arg(port)));
            for (int i = 0; i < 12; ++i, ++next) {
                const auto answer =
                    client.post(u"/api/writes/admissions"_s, u"usr-001"_s, admission(next));
                QCOMPARE(answer.status, 200);
                // Noted only after the 200 has been checked, since the promise under test covers
                // confirmed writes alone.
                acknowledged << u"DUR/%1"_s.arg(next);
            }
            // More writes are on their way when the process is killed.
            QNetworkAccessManager network;
            // The replies are not looked at, so these six may or may not be stored and are left
            // out of acknowledged.
            for (int i = 0; i < 6; ++i, ++next) {
                QNetworkRequest request(
                    QUrl(u"http://127.0.0.1:%1/api/writes/admissions"_s.arg(port)));
                request.setRawHeader("X-Kitabora-User", "usr-001");
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QByteArray("application/json"));
                network.post(request, QJsonDocument(admission(next)).toJson());
            }
            // qWait runs the event loop, which the requests need in order to be sent. The waits
            // are 5, 12 and 19 ms, so the kill falls at a different moment in each round.
            QTest::qWait(5 + 7 * round);
            ::kill(pid_t(child.processId()), SIGKILL);
            // The old process must be gone before the next round or the checks below open its
            // file.
            QVERIFY(child.waitForFinished(10000));
        }

        const auto location = DatabaseLocation::parse(file, nullptr);
        Database database(*location);
        QString error;
        QVERIFY2(database.open(&error), qPrintable(error));
        QSqlQuery check(database.connection());
        // SQLite answers with a single row reading ok when it finds no damage.
        QVERIFY(check.exec(u"PRAGMA integrity_check"_s) && check.next());
        QCOMPARE(check.value(0).toString(), u"ok"_s);
        QSqlQuery stored(database.connection());
        QVERIFY(stored.exec(u"SELECT admission_no FROM students"_s));
        QSet<QString> numbers;
        while (stored.next())
            numbers.insert(stored.value(0).toString());
        // The check goes one way: extra numbers in the table are allowed, as an unanswered write
        // may have been committed.
        for (const QString& number : acknowledged)
            QVERIFY2(numbers.contains(number), qPrintable(number));
        QSqlQuery audit(database.connection());
        QVERIFY(audit.exec(u"SELECT COUNT(*) FROM audit_log WHERE kind = 'admissions'"_s) &&
                audit.next());
        // For the same reason the log may hold more than the 36 confirmed admissions, but not
        // fewer.
        QVERIFY(audit.value(0).toInt() >= acknowledged.size());
    }
};

// A main of its own is needed because the program plays two parts. The application object comes
// first, as both the service's event loop and the path of the program depend on it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kServe) == 0)
        return serve(QString::fromLocal8Bit(argv[2]));
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
