// The service under attack over raw sockets: each attack is refused as it
// should be, and while it goes on an ordinary client keeps being answered.
// Attackers send from 127.0.0.2 (all of 127/8 is this machine on Linux), so
// that the caps per client address tell them apart from the honest client
// on 127.0.0.1. The time limits are made short here so that the tests wait
// for them briefly; every wait below is a safety net, not a measurement.

#include "server/http/schoolservice.h"
#include "server/http/signalstop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// With this argument and a database file the program runs as the service instead of as the tests;
// see main() and sigtermStopsTheServiceCleanly().
const char* const kServe = "--serve";
constexpr int kSafetyMs = 20000;
const QByteArray kUser = "usr-001";
const QByteArray kKey = "a-key-for-the-tests";

// The service on a thread of its own, so that the test can block on plain
// sockets while the service accepts and answers.
class ServiceThread final : public QThread {
public:
    explicit ServiceThread(ServiceOptions options)
        : m_options(std::move(options)) {
        start();
        // Blocks until run() has tried to start the service. The port and the error are written
        // before the release, so other threads can read them afterwards without a lock.
        m_ready.acquire();
    }
    // quit() ends exec(), and wait() lets run() finish before the members it uses are destroyed.
    // Destroying a QThread that still runs would abort the program.
    ~ServiceThread() override {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    // Asks the service to stop (on its own thread); returns at once.
    void stopService() {
        // m_hub lives on the service's thread, so the call is queued there and stop() runs in that
        // event loop, where the service belongs. Use it only after a successful start: m_hub is
        // null otherwise.
        QMetaObject::invokeMethod(m_hub, [this] { m_stopped = m_service->stop(kSafetyMs); });
    }
    bool stopped() const { return m_stopped; }

protected:
    // The service and the hub are created here and not in the constructor, so that they belong to
    // this thread and exec() handles their events.
    void run() override {
        SchoolService service(m_options);
        QObject hub;
        if (service.start()) {
            m_port = service.port();
            m_service = &service;
            m_hub = &hub;
        } else {
            // The port stays 0 on this path, which is how the tests recognise a failed start.
            m_error = service.errorString();
        }
        // Released after a failure as well, or the constructor would wait for ever.
        m_ready.release();
        exec();
        m_service = nullptr;
    }

private:
    ServiceOptions m_options;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QString m_error;
    SchoolService* m_service = nullptr;
    QObject* m_hub = nullptr;
    // Written on the service's thread while the test's thread polls it, hence atomic.
    std::atomic<bool> m_stopped = false;
};

// The defaults fit attacks(): its eight connections from one address stay under the cap of 16, and
// the 300 ms limits bring the timeout answers quickly. The longer idle limit leaves an answered
// connection open for a while. Tests that need something held open raise these limits themselves.
ServiceOptions testOptions() {
    ServiceOptions options;
    options.port = 0;
    options.database = u":memory:"_s;
    options.headerTimeoutMs = 300;
    options.bodyTimeoutMs = 300;
    options.idleTimeoutMs = 2000;
    options.maxConnectionsPerClient = 16;
    options.maxConnections = 64;
    return options;
}

struct Answer {
    int status = 0; // 0: none came
    QByteArray body;
    bool closed = false; // the service closed the connection after it
};

// One connection from a chosen loopback address, on plain blocking sockets.
class RawClient {
public:
    RawClient(quint16 port, const char* from) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_fd >= 0; }

    // True when the kernel has taken all the bytes, which doesn't mean the service has read them.
    // MSG_NOSIGNAL turns writing to a closed connection into an error; without it SIGPIPE would
    // end the test program.
    bool send(const QByteArray& bytes) {
        return m_fd >= 0 &&
               ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // The next answer, and whether the service then closed the connection.
    Answer read() {
        Answer answer;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kSafetyMs) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd >= 0 && answer.status == 0) {
                // Header names may come in any case, so only the head is lowered and the body
                // stays as sent.
                const QByteArray head = m_buffer.first(headEnd).toLower();
                // In "http/1.1 200 ok" the status is the three characters from position 9.
                answer.status = head.mid(9, 3).toInt();
                // 15 is the length of "content-length:". For "content-length: 42" the slice up to
                // the line end is " 42", which trims to 42. Without the header the body counts as
                // empty.
                const qsizetype at = head.indexOf("content-length:");
                m_length = at < 0 ? 0
                                  : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15)
                                        .trimmed()
                                        .toLongLong();
                m_buffer.remove(0, headEnd + 4);
                m_closing = head.contains("connection: close");
            }
            if (answer.status != 0 && m_buffer.size() >= m_length) {
                answer.body = m_buffer.first(m_length);
                m_buffer.remove(0, m_length);
                // Waits for the end only when the head announced it; on a kept-alive connection
                // the wait would last until the idle limit. closed therefore means both announced
                // and carried out.
                answer.closed = m_closing && closedByService();
                return answer;
            }
            if (!receive(kSafetyMs))
                break;
        }
        return answer;
    }

    // True once the service has closed the connection (read end reached).
    bool closedByService() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kSafetyMs) {
            if (!receive(kSafetyMs))
                return true;
        }
        return false;
    }

private:
    // Waits for bytes; false when the connection has ended.
    bool receive(int waitMs) {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, waitMs) <= 0)
            return true; // nothing yet: the caller's clock decides
        char chunk[16384];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // 0 is an orderly close and a negative value an error such as a reset; both count as
        // ended.
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
        return true;
    }

    int m_fd = -1;
    QByteArray m_buffer;
    // This and m_closing describe the answer being read: read() sets them with the head and needs
    // them again when the body arrives in a later chunk.
    qint64 m_length = 0;
    bool m_closing = false;
};

// extraHead must consist of whole header lines, each with its own line end, because the last
// "\r\n" added here closes the head.
QByteArray sessionRequest(const QByteArray& extraHead = {}) {
    return "GET /api/session HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Kitabora-User: " + kUser + "\r\n" +
           extraHead + "\r\n";
}

// The honest client: a fresh connection from 127.0.0.1 asking for its session.
int honestSession(quint16 port, const QByteArray& extraHead = {}) {
    RawClient client(port, "127.0.0.1");
    if (!client.send(sessionRequest(extraHead)))
        return 0;
    return client.read().status;
}

// Reads {"error":{"code":"busy"}} as "busy". Anything else, including text that isn't JSON, gives
// an empty string.
QString errorCodeOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body)
        .object()
        .value(u"error"_s)
        .toObject()
        .value(u"code"_s)
        .toString();
}

int serve(const QString& databaseFile) {
    // Exists before the port is printed, so it is in place by the time the parent knows the port
    // and sends SIGTERM.
    SignalStop signalStop;
    ServiceOptions options;
    options.port = 0;
    options.database = databaseFile;
    SchoolService service(options);
    if (!service.start()) {
        qWarning("%s", qPrintable(service.errorString()));
        return 2;
    }
    // stop() comes before quit(), because requests can only be finished while the event loop still
    // runs. exec() then returns 0, the exit code the parent expects.
    QObject::connect(&signalStop, &SignalStop::requested, &service, [&service] {
        service.stop();
        QCoreApplication::quit();
    });
    // The parent waits for this line to learn the port. Qt::endl flushes it; otherwise it could
    // stay in the buffer of the pipe.
    QTextStream(stdout) << service.port() << Qt::endl;
    return QCoreApplication::exec();
}

} // namespace

class TestHardening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attacks_data() {
        QTest::addColumn<QByteArray>("attack"); // the bytes sent; nothing more follows
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("closes"); // the connection ends with the answer

        const QByteArray host = "Host: 127.0.0.1\r\n";
        const QByteArray user = "X-Kitabora-User: " + kUser + "\r\n";
        // Left without the closing blank line, so that each row can add its own headers. The key
        // is kept apart for the row that sends a wrong one.
        const QByteArray write = "POST /api/writes/assessments HTTP/1.1\r\n" + host + user;
        const QByteArray key = "X-Kitabora-Access-Key: " + kKey + "\r\n";

        // No body byte is sent, so the 413 can only come from the announced length. The number is
        // also too large for a signed 32-bit integer.
        QTest::newRow("oversized body by header, refused unread")
            << QByteArray(write + key + "Content-Length: 2800000000\r\n\r\n") << 413
            << u"payload_too_large"_s << true;
        // Announces 900000 bytes and sends none: an answer of 401 instead of a timeout shows that
        // the key is checked before the body is waited for.
        QTest::newRow("wrong access key, refused before the body")
            << QByteArray(write + "X-Kitabora-Access-Key: guess\r\nContent-Length: 900000\r\n\r\n")
            << 401 << u"unauthenticated"_s << false;
        QTest::newRow("slow header")
            << QByteArray("GET /api/session HTTP/1.1\r\n" + host + "X-Kitabora-") << 408
            << u"timeout"_s << true;
        // Five of the 200 announced bytes arrive, so the head is complete and the body limit is
        // the one that runs out.
        QTest::newRow("slow body") << QByteArray(write + key + "Content-Length: 200\r\n\r\n{\"id\"")
                                   << 408 << u"timeout"_s << true;
        // The user and the key are right, which leaves the Host header as the only reason to
        // refuse.
        QTest::newRow("host of another site (DNS rebinding)")
            << QByteArray("GET /api/session HTTP/1.1\r\nHost: rebind.example:8787\r\n" + user +
                          key + "\r\n")
            << 421 << u"wrong_host"_s << false;
        QTest::newRow("no host") << QByteArray("GET /api/session HTTP/1.1\r\n" + user + key +
                                               "\r\n")
                                 << 400 << u"bad_request"_s << false;
        // The _qba literal knows its length and keeps what follows the NUL; a plain char string
        // would be cut there.
        QTest::newRow("NUL in a header")
            << QByteArray("GET /api/session HTTP/1.1\r\n" + host +
                          "X-Kitabora-User: usr-001\0x\r\n"_qba + key + "\r\n")
            << 400 << u"bad_request"_s << true;
        // Here the NUL is written as %00, so the head itself is well formed and the connection can
        // stay open, unlike in the row above.
        QTest::newRow("NUL in the path")
            << QByteArray("GET /api/results/term/term-nhh-26-2%00x HTTP/1.1\r\n" + host + user +
                          key + "\r\n")
            << 400 << u"bad_request"_s << false;
        const QByteArray nulJson = R"({"id":"ass-1\u0000x","isLocked":true})";
        QTest::newRow("NUL in JSON text")
            << QByteArray(write + key + "Content-Length: " + QByteArray::number(nulJson.size()) +
                          "\r\n\r\n" + nulJson)
            << 400 << u"bad_request"_s << false;
        // The two headers disagree on where the body ends: by length it stops after 4 bytes, while
        // the chunked form takes all 5 of "0\r\n\r\n". The leftover byte would be read as the
        // start of another request, so the connection has to end.
        QTest::newRow("Content-Length and chunked")
            << QByteArray(write + key +
                          "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << 400 << u"bad_request"_s << true;
        // Four body bytes do follow, so the request is refused for the form of the header and not
        // for a wrong count.
        QTest::newRow("invalid Content-Length")
            << QByteArray(write + key + "Content-Length: 4, 4\r\n\r\n{}{}") << 400
            << u"bad_request"_s << true;
        QTest::newRow("bare LF") << QByteArray("GET /api/session HTTP/1.1\nHost: 127.0.0.1\n\n")
                                 << 400 << u"bad_request"_s << true;
    }

    void attacks() {
        QFETCH(QByteArray, attack);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, closes);
        ServiceOptions options = testOptions();
        options.accessKey = kKey;
        const ServiceThread service(options);
        QVERIFY2(service.port() != 0, qPrintable(service.error()));
        // The service now asks every client for the key, the honest one included.
        const QByteArray keyHead = "X-Kitabora-Access-Key: " + kKey + "\r\n";

        // Several attackers at once, the honest client answered meanwhile.
        std::vector<std::unique_ptr<RawClient>> attackers;
        for (int i = 0; i < 8; ++i) {
            attackers.push_back(std::make_unique<RawClient>(service.port(), "127.0.0.2"));
            QVERIFY(attackers.back()->send(attack));
        }
        // Asked before any of the eight answers is read, so they are still being handled or
        // waiting for a time limit. The same question after the loop shows that they left nothing
        // blocked.
        QCOMPARE(honestSession(service.port(), keyHead), 200);
        for (const std::unique_ptr<RawClient>& attacker : attackers) {
            const Answer answer = attacker->read();
            QCOMPARE(answer.status, status);
            QCOMPARE(errorCodeOf(answer.body), code);
            // Broken framing or an expired request leaves nothing to go on with.
            QCOMPARE(answer.closed, closes);
        }
        QCOMPARE(honestSession(service.port(), keyHead), 200);
    }

    void oversizedBodyIsNotRead() {
        // The client goes on sending the huge body it announced: the service
        // has answered from the head and closed, so the sending fails early.
        const ServiceThread service(testOptions());
        RawClient attacker(service.port(), "127.0.0.2");
        QVERIFY(attacker.send("POST /api/writes/assessments HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "X-Kitabora-User: usr-001\r\nContent-Length: 2800000000\r\n\r\n"));
        const Answer answer = attacker.read();
        QCOMPARE(answer.status, 413);
        QVERIFY(answer.closed);
        // At most 256 chunks of 1 MiB, far less than the announced 2.8 GB. The first ones may
        // still succeed, because the kernel buffers them until the other side's reset arrives,
        // hence the loop.
        const QByteArray chunk(1 << 20, 'x');
        bool refused = false;
        for (int i = 0; i < 256 && !refused; ++i)
            refused = !attacker.send(chunk);
        QVERIFY(refused);
        QCOMPARE(honestSession(service.port()), 200);
    }

    void connectionCaps() {
        ServiceOptions options = testOptions();
        // The numbers fit together: four places held by one address and three by another make the
        // total of seven.
        options.maxConnectionsPerClient = 4;
        options.maxConnections = 7;
        options.headerTimeoutMs = 60000; // the attackers hold their places
        options.idleTimeoutMs = 60000;
        const ServiceThread service(options);

        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<RawClient>(service.port(), "127.0.0.2"));
            // The head is left unfinished, so no answer comes and each connection keeps its place.
            QVERIFY(held.back()->send("GET /api/session HTTP/1.1\r\n"));
        }
        // Fifth from the same address: refused with a clear answer.
        RawClient fifth(service.port(), "127.0.0.2");
        Answer answer = fifth.read();
        QCOMPARE(answer.status, 503);
        QCOMPARE(errorCodeOf(answer.body), u"busy"_s);
        // Both caps answer 503 with the same status, so the wording shows which one was reached.
        QVERIFY(answer.body.contains("from this computer"));
        // Everyone else is still answered.
        QCOMPARE(honestSession(service.port()), 200);

        // Up to the cap in total, from another address: kept-alive
        // connections, each answered, so each is known to hold its place
        // (the honest client's may take a moment to be given back).
        int admitted = 0;
        // A refused holder is dropped at the end of its round and a new one tried. 200 tries bound
        // the loop if a place is never given back.
        for (int tries = 0; admitted < 3 && tries < 200; ++tries) {
            auto holder = std::make_unique<RawClient>(service.port(), "127.0.0.3");
            if (holder->send(sessionRequest()) && holder->read().status == 200) {
                held.push_back(std::move(holder));
                ++admitted;
            }
        }
        QCOMPARE(admitted, 3);
        // The eighth connection, from an address that holds none, so only the total cap can refuse
        // it.
        RawClient late(service.port(), "127.0.0.4");
        answer = late.read();
        QCOMPARE(answer.status, 503);
        QVERIFY(answer.body.contains("limit of open connections"));
        // The places come back as the holders go.
        held.clear();
        // Repeated until it succeeds, because the service notices the closed connections only a
        // little later.
        QTRY_COMPARE_WITH_TIMEOUT(honestSession(service.port()), 200, kSafetyMs);
    }

    void idleConnectionsAreClosed() {
        ServiceOptions options = testOptions();
        options.idleTimeoutMs = 200;
        const ServiceThread service(options);
        RawClient client(service.port(), "127.0.0.1");
        QVERIFY(client.send(sessionRequest()));
        QCOMPARE(client.read().status, 200);
        QVERIFY(client.closedByService());
    }

    void stopFinishesTheRequestInFlight() {
        ServiceOptions options = testOptions();
        // Keeps the half-sent write from being answered with 408 before the test sends the rest.
        options.bodyTimeoutMs = 60000;
        ServiceThread service(options);
        const quint16 port = service.port();
        RawClient idle(port, "127.0.0.1");
        QVERIFY(idle.send(sessionRequest()));
        QCOMPARE(idle.read().status, 200);

        // A write whose body is still on its way when the service is told to stop.
        const QByteArray body = R"({"id":"ass-nhh-26-2-cat1","isLocked":true})";
        RawClient writer(port, "127.0.0.1");
        QVERIFY(writer.send(sessionRequest())); // taken up by the service before it stops
        QCOMPARE(writer.read().status, 200);
        QVERIFY(writer.send("POST /api/writes/assessments HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "X-Kitabora-User: usr-001\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body.first(5)));
        service.stopService();
        // Waiting for this close also proves that the stop has begun, so the rest of the body
        // below really arrives during it.
        QVERIFY(idle.closedByService()); // an idle connection closes at once
        QVERIFY(writer.send(body.sliced(5)));
        const Answer answer = writer.read();
        // What the write itself leads to doesn't matter here, only that it was handled: 0 would
        // mean it was dropped and 503 that it was turned away.
        QVERIFY2(answer.status > 0 && answer.status != 503, answer.body.constData());
        QVERIFY(answer.closed);
        QTRY_VERIFY_WITH_TIMEOUT(service.stopped(), kSafetyMs);
        // The service's thread is still alive here, so the failed connection shows that stop()
        // itself closed the listening socket.
        RawClient late(port, "127.0.0.1");
        QVERIFY(!late.connected());
    }

    void sigtermStopsTheServiceCleanly() {
        QTemporaryDir dir;
        QProcess child;
        // The child is this same program in its serving role. A signal goes to a whole process, so
        // the service needs one of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kServe), dir.filePath(u"school.sqlite"_s)});
        QVERIFY(child.waitForReadyRead(60000));
        // Unreadable text gives 0, which the next check catches.
        const auto port = quint16(child.readLine().trimmed().toUInt());
        QVERIFY(port > 0);
        QCOMPARE(honestSession(port), 200);
        child.terminate(); // SIGTERM
        QVERIFY(child.waitForFinished(kSafetyMs));
        // If SIGTERM were not handled, the system would end the child and Qt would report a crash
        // exit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void servicesStartingTogetherOnOneNewFile() {
        // The first to get the file creates and fills it; the others wait
        // for it instead of failing with "database is locked".
        QTemporaryDir dir;
        ServiceOptions options = testOptions();
        options.database = dir.filePath(u"new.sqlite"_s);
        // Sized in advance and declared after dir: the threads write through references to its
        // elements, so it must not grow, and the services are destroyed before the directory is
        // removed.
        std::vector<std::unique_ptr<ServiceThread>> services(4);
        std::vector<std::thread> starters;
        for (std::unique_ptr<ServiceThread>& service : services)
            starters.emplace_back(
                [&service, options] { service = std::make_unique<ServiceThread>(options); });
        for (std::thread& starter : starters)
            starter.join();
        for (const std::unique_ptr<ServiceThread>& service : services) {
            QVERIFY2(service->port() != 0, qPrintable(service->error()));
            QCOMPARE(honestSession(service->port()), 200);
        }
    }

    // These rows need no running service: hostNames() calls the header parser and the check
    // directly, with the listening address given as text.
    void hostNames_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("allows");

        QTest::newRow("loopback address")
            << u"127.0.0.1"_s << QStringList() << "127.0.0.1:8787"_qba << true;
        QTest::newRow("localhost on loopback")
            << u"127.0.0.1"_s << QStringList() << "LOCALHOST:8787"_qba << true;
        QTest::newRow("IPv6 loopback")
            << u"127.0.0.1"_s << QStringList() << "[::1]:8787"_qba << true;
        QTest::newRow("rebound name")
            << u"127.0.0.1"_s << QStringList() << "evil.example"_qba << false;
        QTest::newRow("configured name") << u"127.0.0.1"_s << QStringList{u"kitabora.school.lan"_s}
                                         << "Kitabora.School.Lan:8787"_qba << true;
        QTest::newRow("school address")
            << u"192.168.1.20"_s << QStringList() << "192.168.1.20"_qba << true;
        // The loopback names count only while the service listens on loopback; on the school's
        // address the same "localhost" is refused.
        QTest::newRow("loopback names off loopback")
            << u"192.168.1.20"_s << QStringList() << "localhost"_qba << false;
        QTest::newRow("malformed")
            << u"127.0.0.1"_s << QStringList() << "127.0.0.1:80x"_qba << false;
        QTest::newRow("user info") << u"127.0.0.1"_s << QStringList() << "a@127.0.0.1"_qba << false;
    }

    void hostNames() {
        QFETCH(QString, listen);
        QFETCH(QStringList, allowed);
        QFETCH(QByteArray, host);
        QFETCH(bool, allows);
        const HostCheck check(listen, allowed);
        const std::optional<QString> name = hostOfHeader(host);
        // A header that can't be parsed yields no name and counts as refused; has_value() has to
        // come first so that *name is never read when empty.
        QCOMPARE(name.has_value() && check.allows(*name), allows);
    }

    void nulInJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("holdsNul");
        QTest::newRow("escape") << QByteArray(R"({"a":"x\u0000"})") << true;
        // The length of 10 is given because a constructor that looks for the end of the string
        // would stop at the NUL inside it.
        QTest::newRow("raw byte") << QByteArray("{\"a\":\"x\0\"}", 10) << true;
        QTest::newRow("escaped backslash before u0000")
            << QByteArray(R"({"a":"\\u0000"})") << false;
        QTest::newRow("other escapes") << QByteArray(R"({"a":"\u0041\n\"0000"})") << false;
        // The text ends after three of the four digits, so the scan must stop at the end without
        // counting a NUL.
        QTest::newRow("escape cut short") << QByteArray(R"({"a":"\u000)") << false;
    }

    void nulInJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, holdsNul);
        QCOMPARE(jsonHoldsNul(json), holdsNul);
    }
};

// Written out instead of using a Qt Test macro, because the program has two roles. Any other
// arguments go to Qt Test, so its usual options still work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kServe) == 0)
        return serve(QString::fromLocal8Bit(argv[2]));
    TestHardening test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hardening.moc"
