#include "server/http/serviceoptions.h"
#include "server/storage/sqldialect.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestServiceOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("host"); // "" when the line is refused
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("large");

        QTest::newRow("defaults") << QStringList{} << u"127.0.0.1"_s << 8787 << QString() << false;
        QTest::newRow("listen address") << QStringList{u"--listen"_s, u"localhost:9000"_s}
                                        << u"localhost"_s << 9000 << QString() << false;
        QTest::newRow("bracketed IPv6") << QStringList{u"--listen"_s, u"[::1]:8080"_s} << u"::1"_s
                                        << 8080 << QString() << false;
        QTest::newRow("port 0") << QStringList{u"--listen"_s, u"127.0.0.1:0"_s} << u"127.0.0.1"_s
                                << 0 << QString() << false;
        QTest::newRow("memory database, large seed")
            << QStringList{u"--database"_s, u":memory:"_s, u"--seed"_s, u"large"_s}
            << u"127.0.0.1"_s << 8787 << u":memory:"_s << true;
        QTest::newRow("postgres") << QStringList{u"--database=postgres://k@db:5432/kitabora"_s}
                                  << u"127.0.0.1"_s << 8787 << u"postgres://k@db:5432/kitabora"_s
                                  << false;
        // Every user of the machine can read a command line.
        QTest::newRow("postgres password on the command line")
            << QStringList{u"--database=postgres://k:pw@db:5432/kitabora"_s} << QString() << 0
            << QString() << false;
        QTest::newRow("connection cap of zero")
            << QStringList{u"--max-connections"_s, u"0"_s} << QString() << 0 << QString() << false;
        QTest::newRow("empty allowed host")
            << QStringList{u"--allowed-host"_s, u" "_s} << QString() << 0 << QString() << false;
        QTest::newRow("listen without port")
            << QStringList{u"--listen"_s, u"127.0.0.1"_s} << QString() << 0 << QString() << false;
        QTest::newRow("port out of range") << QStringList{u"--listen"_s, u"127.0.0.1:70000"_s}
                                           << QString() << 0 << QString() << false;
        QTest::newRow("unknown seed")
            << QStringList{u"--seed"_s, u"huge"_s} << QString() << 0 << QString() << false;
        QTest::newRow("unknown option")
            << QStringList{u"--verbose"_s} << QString() << 0 << QString() << false;
        QTest::newRow("stray argument")
            << QStringList{u"serve"_s} << QString() << 0 << QString() << false;
        QTest::newRow("missing key file")
            << QStringList{u"--access-key-file"_s, u"/nonexistent/key"_s} << QString() << 0
            << QString() << false;
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(bool, large);
        const ParsedOptions parsed =
            parseServiceOptions(QStringList{u"kitabora-service"_s} + arguments, {});
        if (host.isEmpty()) {
            QVERIFY(!parsed.options);
            QVERIFY(!parsed.error.isEmpty());
            return;
        }
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(parsed.options->host, host);
        QCOMPARE(int(parsed.options->port), port);
        QCOMPARE(parsed.options->database, database);
        QCOMPARE(parsed.options->seed == SeedKind::Large, large);
        QVERIFY(parsed.options->accessKey.isEmpty());
    }

    void accessKeySources() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"key"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("from-the-file\n");
        file.close();
        QProcessEnvironment environment;
        environment.insert(u"KITABORA_ACCESS_KEY"_s, u"from-the-environment"_s);

        const auto fromEnvironment = parseServiceOptions({u"kitabora-service"_s}, environment);
        QCOMPARE(fromEnvironment.options->accessKey, QByteArray("from-the-environment"));
        const auto fromFile =
            parseServiceOptions({u"kitabora-service"_s, u"--access-key-file"_s, path}, environment);
        QCOMPARE(fromFile.options->accessKey, QByteArray("from-the-file"));

        QFile empty(dir.filePath(u"empty"_s));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!parseServiceOptions(
                     {u"kitabora-service"_s, u"--access-key-file"_s, empty.fileName()}, {})
                     .options);
    }

    void databasePasswordSources() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"pgpass"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(" from the file \n");
        file.close();
        QProcessEnvironment environment;
        environment.insert(u"PGPASSWORD"_s, u"from-the-environment"_s);
        const QStringList base{u"kitabora-service"_s, u"--database"_s, u"postgres://k@db/s"_s};

        QCOMPARE(parseServiceOptions(base, environment).options->databasePassword,
                 u"from-the-environment"_s);
        // The file wins; only its line end is not part of the password.
        QCOMPARE(parseServiceOptions(base + QStringList{u"--database-password-file"_s, path},
                                     environment)
                     .options->databasePassword,
                 u" from the file "_s);
        QVERIFY(!parseServiceOptions(
                     base + QStringList{u"--database-password-file"_s, dir.filePath(u"none"_s)},
                     environment)
                     .options);
        QVERIFY(parseServiceOptions(base, {}).options->databasePassword.isEmpty());
    }

    void limitsAndHosts() {
        const auto parsed = parseServiceOptions({u"kitabora-service"_s, u"--allowed-host"_s,
                                                 u"Kitabora.School.LAN"_s, u"--allowed-host"_s,
                                                 u"10.0.0.5"_s, u"--max-connections"_s, u"300"_s,
                                                 u"--max-connections-per-client"_s, u"20"_s},
                                                {});
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(parsed.options->allowedHosts,
                 (QStringList{u"kitabora.school.lan"_s, u"10.0.0.5"_s}));
        QCOMPARE(parsed.options->maxConnections, 300);
        QCOMPARE(parsed.options->maxConnectionsPerClient, 20);
    }

    void listenPolicy_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("key");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback, nothing") << u"127.0.0.1"_s << false << false << true;
        QTest::newRow("loopback range") << u"127.0.0.2"_s << false << false << true;
        QTest::newRow("LAN, nothing") << u"10.0.0.5"_s << false << false << false;
        QTest::newRow("LAN, key only") << u"10.0.0.5"_s << false << true << false;
        QTest::newRow("LAN, TLS only") << u"10.0.0.5"_s << true << false << false;
        QTest::newRow("LAN, TLS and key") << u"10.0.0.5"_s << true << true << true;
        QTest::newRow("host name") << u"school.example"_s << false << false << false;
    }

    void listenPolicy() {
        QFETCH(QString, host);
        QFETCH(bool, tls);
        QFETCH(bool, key);
        QFETCH(bool, allowed);
        ServiceOptions options;
        options.host = host;
        if (tls) {
            options.tlsCertificatePath = u"cert.pem"_s;
            options.tlsKeyPath = u"key.pem"_s;
        }
        if (key)
            options.accessKey = "k";
        QCOMPARE(!listenRefusal(options).has_value(), allowed);
    }

    void databaseLocation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1 refused
        QTest::addColumn<QString>("described");
        QTest::newRow("memory") << u":memory:"_s << int(DatabaseLocation::Kind::SqliteMemory)
                                << u"SQLite in memory"_s;
        QTest::newRow("file") << u"/tmp/k.sqlite"_s << int(DatabaseLocation::Kind::SqliteFile)
                              << u"SQLite file /tmp/k.sqlite"_s;
        QTest::newRow("postgres, password kept out of descriptions")
            << u"postgres://kit:s%40cret@db.local:6543/school"_s
            << int(DatabaseLocation::Kind::Postgres) << u"PostgreSQL kit@db.local:6543/school"_s;
        QTest::newRow("postgresql scheme, default port, sslmode")
            << u"postgresql://kit@db/school?sslmode=require"_s
            << int(DatabaseLocation::Kind::Postgres) << u"PostgreSQL kit@db:5432/school"_s;
        QTest::newRow("postgres without database") << u"postgres://kit@db"_s << -1 << QString();
        QTest::newRow("postgres with an unknown option")
            << u"postgres://kit@db/s?options=-c%20x"_s << -1 << QString();
        QTest::newRow("empty") << u" "_s << -1 << QString();
    }

    void databaseLocation() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, described);
        QString error;
        const std::optional<DatabaseLocation> location = DatabaseLocation::parse(text, &error);
        if (kind < 0) {
            QVERIFY(!location);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY2(location, qPrintable(error));
        QCOMPARE(int(location->kind), kind);
        QCOMPARE(location->describe(), described);
        if (text.contains(u"s%40cret"))
            QCOMPARE(location->password, u"s@cret"_s);
    }
};

QTEST_GUILESS_MAIN(TestServiceOptions)
#include "tst_serviceoptions.moc"
