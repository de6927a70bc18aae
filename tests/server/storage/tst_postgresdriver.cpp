// The service's PostgreSQL connections send bound values apart from the
// statement. Runs when KITABORA_TEST_POSTGRES names a database the tests may
// use, e.g. postgres://kit@127.0.0.1:5432/kitabora_test; skipped otherwise.

#include "server/storage/database.h"

#include <QSqlError>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

// Checks the driver against a live server by binding values and reading back what came through.
// initTestCase() opens the one Database that the other methods share through m_database; if it
// skips or fails, Qt Test runs none of them. Each method builds its own query on that connection
// and reads from system views or constants, so no tables need setting up.
class TestPostgresDriver : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Database> m_database;

private Q_SLOTS:
    void initTestCase() {
        const QString url = qEnvironmentVariable("KITABORA_TEST_POSTGRES");
        if (url.isEmpty())
            QSKIP("KITABORA_TEST_POSTGRES is not set");
        QString error;
        const std::optional<DatabaseLocation> location = DatabaseLocation::parse(url, &error);
        QVERIFY2(location, qPrintable(error));
        m_database = std::make_unique<Database>(*location);
        QVERIFY2(m_database->open(&error), qPrintable(error));
    }

    // The row for this backend in pg_stat_activity holds the text of the running statement. Column
    // 0 would contain "marker" if the value had been spliced in, while column 1 shows that it
    // still arrived whole.
    void valuesNeverEnterTheStatement() {
        // What the server was asked to run, read back by the statement itself.
        QSqlQuery query(m_database->connection());
        QVERIFY(
            query.prepare(u"SELECT query, ? FROM pg_stat_activity WHERE pid = pg_backend_pid()"_s));
        query.addBindValue(u"marker-'); DROP TABLE x; --"_s);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QVERIFY2(!query.value(0).toString().contains(u"marker"),
                 qPrintable(query.value(0).toString()));
        QCOMPARE(query.value(1).toString(), u"marker-'); DROP TABLE x; --"_s);
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("cast");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text with quotes and ?") << u"text"_s << QVariant(u"it's \"a\" ? test"_s);
        QTest::newRow("unicode") << u"text"_s << QVariant(u"Nyeri — Kenya ✓"_s);
        // This is 2^53 + 1, which a double cannot hold: a detour through one would give
        // 9007199254740992.
        QTest::newRow("big integer") << u"bigint"_s << QVariant(qlonglong(9007199254740993));
        QTest::newRow("double") << u"double precision"_s << QVariant(0.1 + 0.2);
        QTest::newRow("boolean") << u"boolean"_s << QVariant(true);
        QTest::newRow("null") << u"text"_s << QVariant(QMetaType::fromType<QString>());
    }

    void valuesRoundTrip() {
        // A placeholder can stand only for a value, so the type name is put into the SQL itself,
        // as in CAST(? AS bigint).
        QFETCH(QString, cast);
        QFETCH(QVariant, value);
        QSqlQuery query(m_database->connection());
        // A "?" inside a quoted text is not a placeholder.
        QVERIFY(query.prepare(u"SELECT CAST(? AS %1), '?'"_s.arg(cast)));
        query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(query.value(0), value);
        QCOMPARE(query.value(1).toString(), u"?"_s);
    }

    void nulCharacterFailsCleanly() {
        QSqlQuery query(m_database->connection());
        QVERIFY(query.prepare(u"SELECT CAST(? AS text)"_s));
        // The explicit length keeps the NUL and the "cd" after it; without it the string would end
        // at "ab".
        query.addBindValue(QString::fromUtf16(u"ab\0cd", 5));
        QVERIFY(!query.exec());
        QCOMPARE(query.lastError().text(), u"A value holds a NUL character"_s);
        // The connection goes on.
        QVERIFY(query.exec(u"SELECT 1"_s) && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

    void failedTransactionDoesNotCommit() {
        QSqlDatabase db = m_database->connection();
        QVERIFY(db.transaction());
        QSqlQuery query(db);
        QVERIFY(!query.exec(u"SELECT no_such_column FROM pg_class"_s));
        // After an error PostgreSQL answers COMMIT with a rollback, not an error, so commit() has
        // to notice that itself to return false.
        QVERIFY(!db.commit());
    }
};

QTEST_GUILESS_MAIN(TestPostgresDriver)
#include "tst_postgresdriver.moc"
