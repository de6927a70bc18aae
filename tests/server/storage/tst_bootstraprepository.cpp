/*
 * Stores whole school payloads in a database and checks what comes back: nothing lost, no rows
 * from another school, nothing left after a rollback. Tests start from emptyDatabase, which drops
 * and recreates the tables, so none depends on rows of an earlier one. Payloads are built from the
 * demonstration stores by bootstrapPayload, go in through writeBootstrap and come out through
 * readBootstrap, and the lock test also sends a change through WriteDispatcher. Tests with a _data
 * slot run once per row, against in-memory SQLite and, when it is configured, PostgreSQL.
 */
#include "core/store/bootstrapstep.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "server/http/writekinds.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/database.h"
#include "server/storage/schoolstates.h"
#include "server/storage/writelog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// The first place where two JSON values differ, as a readable path; empty when equal.
QString firstDifference(const QJsonValue& expected, const QJsonValue& actual, const QString& path) {
    if (expected.isObject() && actual.isObject()) {
        const QJsonObject e = expected.toObject();
        const QJsonObject a = actual.toObject();
        // The keys of both sides are joined, so a key found on only one side is visited too. Its
        // value on the other side is undefined, which is not equal to null.
        QStringList keys = e.keys() + a.keys();
        keys.removeDuplicates();
        for (const QString& key : keys) {
            const QString d = firstDifference(e.value(key), a.value(key), path + u'.' + key);
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (expected.isArray() && actual.isArray()) {
        const QJsonArray e = expected.toArray();
        const QJsonArray a = actual.toArray();
        // The sizes must match before the loop, because it indexes both arrays with the same i.
        // Three rows against two gives "payload.raw.x: 3 items expected, 2 read" for a table x.
        if (e.size() != a.size())
            return u"%1: %2 items expected, %3 read"_s.arg(path).arg(e.size()).arg(a.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QString d =
                firstDifference(e.at(i), a.at(i), path + u'[' + QString::number(i) + u']');
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    // Numbers are compared as doubles, so 25000 kept as an integer on one side equals 25000.0 on
    // the other.
    const bool sameNumber =
        expected.isDouble() && actual.isDouble() && expected.toDouble() == actual.toDouble();
    if (sameNumber || expected == actual)
        return {};
    // A JSON document holds an array or an object at its top, so a single value is wrapped in an
    // array to be printed. A null therefore shows as [null] in the message.
    auto text = [](const QJsonValue& v) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    };
    return u"%1: expected %2, read %3"_s.arg(path, text(expected), text(actual));
}

// Raw rows are read with every column of their table; a column the payload
// left out reads as null.
QJsonObject withEveryColumn(const QJsonObject& payload) {
    QJsonObject raw = payload.value(u"raw"_s).toObject();
    for (const TableDescription& table : bootstrapTables()) {
        if (table.section != Section::Raw)
            continue;
        QJsonArray rows;
        for (const QJsonValue& v : raw.value(table.table).toArray()) {
            QJsonObject row = v.toObject();
            for (const QString& column : table.columnNames()) {
                // Only absent columns are filled in; a value the payload did give, null included,
                // stays as it is.
                if (!row.contains(column))
                    row.insert(column, QJsonValue::Null);
            }
            rows.append(row);
        }
        // This also runs for a table the payload lacks: value() then gives no rows, and an empty
        // array is inserted. The expected side thus lists every raw table.
        raw.insert(table.table, rows);
    }
    // Only these two keys are kept, and firstDifference looks at the keys of both sides, so a read
    // that returned a third key would be reported.
    return {{u"typed"_s, payload.value(u"typed"_s)}, {u"raw"_s, raw}};
}

// PostgreSQL runs too when KITABORA_TEST_POSTGRES names a database the tests
// may empty, e.g. postgres://kit@127.0.0.1:5432/kitabora_test.
QString postgresForTests() {
    // An unset variable reads as an empty string, and databases() then leaves PostgreSQL out.
    return qEnvironmentVariable("KITABORA_TEST_POSTGRES");
}

// Opens the database and gives the caller sole ownership of it, with its tables freshly made. A
// failure to open it or to make the tables ends the whole program through qFatal, since no test
// could go on.
std::unique_ptr<Database> emptyDatabase(const QString& where = u":memory:"_s) {
    const std::optional<DatabaseLocation> location = DatabaseLocation::parse(where, nullptr);
    auto database = std::make_unique<Database>(*location);
    QString error;
    if (!database->open(&error))
        qFatal("%s", qPrintable(error));
    // An in-memory SQLite database starts empty, but a PostgreSQL one still holds the rows of the
    // previous test. The tables are dropped rather than cleared, so a changed column list takes
    // effect too.
    for (const TableSpec& table : database->tables())
        database->exec(u"DROP TABLE IF EXISTS "_s + SqlDialect::quoted(table.name), nullptr);
    for (const char16_t* t : {u"service_meta", u"applied_writes", u"audit_log", u"school_versions"})
        database->exec(u"DROP TABLE IF EXISTS "_s + QString::fromUtf16(t), nullptr);
    // The write log tables are made only once the schema has succeeded; either failure leaves its
    // reason in error.
    if (!database->ensureSchema(&error) || !ensureWriteLogTables(*database, &error))
        qFatal("%s", qPrintable(error));
    return database;
}

void addDatabaseColumn() {
    QTest::addColumn<QString>("database");
}

// One row per database the tests can reach.
QList<QPair<QByteArray, QString>> databases() {
    QList<QPair<QByteArray, QString>> list{{"SQLite", u":memory:"_s}};
    if (!postgresForTests().isEmpty())
        list.append({"PostgreSQL", postgresForTests()});
    return list;
}

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the slot of the same name once
// for each row. QFETCH finds a column by its name and type, so both must agree with the addColumn
// call.
class TestBootstrapRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares the stored tables with the wire description. Both comparisons are between lists, so
    // the order of columns and of typed members matters as well as their names.
    void schemaCoversEveryWireTable() {
        const auto database = emptyDatabase();
        QStringList typedMembers;
        for (const TableSpec& t : database->tables()) {
            if (t.form != TableForm::Raw)
                typedMembers << t.member;
        }
        QStringList declaredMembers;
        for (const TableDescription& wire : bootstrapTables()) {
            // Tables outside the raw section are matched by member name only, in the comparison at
            // the end; raw ones are looked up by table name and compared column by column.
            if (wire.section != Section::Raw) {
                declaredMembers << wire.member;
                continue;
            }
            const TableSpec* table = database->table(wire.table);
            // A failed QVERIFY2 returns from the test, so the pointer is not followed when the
            // table is unknown.
            QVERIFY2(table, qPrintable(QString(wire.table)));
            QStringList columns;
            for (const ColumnSpec& c : table->columns)
                columns << c.name;
            QCOMPARE(columns, wire.columnNames());
        }
        QCOMPARE(typedMembers, declaredMembers);
    }

    void storedPayloadReadsBackUnchanged_data() {
        addDatabaseColumn();
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<bool>("large");
        // Three rows are added per database: three with SQLite alone, six when PostgreSQL is there
        // too.
        for (const auto& [name, where] : databases()) {
            QTest::addRow("%s, secondary demonstration school", name.constData())
                << where << u"sch-nhh"_s << false;
            QTest::addRow("%s, primary demonstration school", name.constData())
                << where << u"sch-mpa"_s << false;
            QTest::addRow("%s, large school", name.constData())
                << where << QString::fromUtf16(kLargeSchoolId) << true;
        }
    }

    void storedPayloadReadsBackUnchanged() {
        QFETCH(QString, database);
        QFETCH(QString, schoolId);
        QFETCH(bool, large);
        Stores stores = Stores::demonstration();
        // makeLargeSchool changes the stores, so it has to run before the payload is built from
        // them.
        if (large)
            makeLargeSchool(stores);
        const QJsonObject payload = bootstrapPayload(stores, schoolId);

        const auto db = emptyDatabase(database);
        QString error;
        // The writes last only if commit is called; failedWriteLeavesNothingBehind covers the path
        // without it.
        Transaction transaction(*db);
        QVERIFY2(writeBootstrap(*db, schoolId, payload, &error), qPrintable(error));
        QVERIFY2(transaction.commit(&error), qPrintable(error));

        // No parent in the scope asks for the whole school, which is what the payload holds.
        const std::optional<QJsonObject> read =
            readBootstrap(*db, {schoolId, std::nullopt}, &error);
        QVERIFY2(read, qPrintable(error));
        // firstDifference returns an empty string for equal values, so a failure prints the path
        // of the first mismatch instead of two large objects.
        QCOMPARE(firstDifference(withEveryColumn(payload), *read, u"payload"_s), QString());
    }

    // The answer written straight from the rows is the text the parsed read
    // gives, byte for byte: a school's whole view and a parent's.
    void answerTextMatchesTheParsedRead_data() {
        addDatabaseColumn();
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("parent"); // "" for the whole school
        for (const auto& [name, where] : databases()) {
            QTest::addRow("%s, secondary school", name.constData())
                << where << u"sch-nhh"_s << QString();
            QTest::addRow("%s, primary school", name.constData())
                << where << u"sch-mpa"_s << QString();
            QTest::addRow("%s, parent's view", name.constData())
                << where << u"sch-nhh"_s << u"usr-021"_s;
            QTest::addRow("%s, large school", name.constData())
                << where << QString::fromUtf16(kLargeSchoolId) << QString();
        }
    }

    void answerTextMatchesTheParsedRead() {
        QFETCH(QString, database);
        QFETCH(QString, schoolId);
        QFETCH(QString, parent);
        Stores stores = Stores::demonstration();
        // One form with two streams keeps this school small, since the test is about the form of
        // the text and not about volume.
        if (schoolId == QString::fromUtf16(kLargeSchoolId))
            makeLargeSchool(stores, {.forms = 1, .streamsPerForm = 2});
        const auto db = emptyDatabase(database);
        QString error;
        QVERIFY2(writeBootstrap(*db, schoolId, bootstrapPayload(stores, schoolId), &error),
                 qPrintable(error));
        // Values the writers never make but a database may hold.
        QVERIFY(db->exec(u"UPDATE students SET name = 'Tab\t \"quoted\" \\ back' "
                         u"WHERE row_order = 0"_s,
                         &error));
        // 0.1 has no exact binary form, so the two paths agree only if they choose the same digits
        // for it.
        QVERIFY(db->exec(u"UPDATE invoices SET amount_kes = 0.1 WHERE row_order = 0"_s, &error));

        // An empty parent column has to become no parent at all; passed on as a string it would
        // ask for the view of a parent whose id is empty.
        const BootstrapScope scope{schoolId, parent.isEmpty() ? std::nullopt
                                                              : std::optional<QString>(parent)};
        const std::optional<QJsonObject> read = readBootstrap(*db, scope, &error);
        QVERIFY2(read, qPrintable(error));
        const std::optional<QByteArray> text = readBootstrapText(*db, scope, 0, &error);
        QVERIFY2(text, qPrintable(error));
        // The comparison is on bytes, so key order, escapes and spacing count. QJsonObject keeps
        // its keys sorted, and the text written from the rows has to follow that order.
        QCOMPARE(*text, QJsonDocument(*read).toJson(QJsonDocument::Compact));
    }

    void schoolsAreKeptApart() {
        const Stores stores = Stores::demonstration();
        const auto database = emptyDatabase();
        QString error;
        // Both schools are stored before one is read, so a read that ignored the school would
        // return rows of both.
        for (const QString& id : {u"sch-nhh"_s, u"sch-mpa"_s})
            QVERIFY2(writeBootstrap(*database, id, bootstrapPayload(stores, id), &error),
                     qPrintable(error));
        const auto read = readBootstrap(*database, {u"sch-mpa"_s, std::nullopt}, &error);
        QVERIFY2(read, qPrintable(error));
        const QJsonObject raw = read->value(u"raw"_s).toObject();
        // A row without a school_id gives an empty string here and fails, so every raw row read
        // back must carry the column.
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            for (const QJsonValue& row : it.value().toArray())
                QCOMPARE(row[u"school_id"_s].toString(), u"sch-mpa"_s);
        }
        const QJsonArray students = read->value(u"typed"_s)[u"students"_s].toArray();
        // Without this check an empty list would pass, because the loop below would compare
        // nothing.
        QVERIFY(!students.isEmpty());
        for (const QJsonValue& s : students)
            QCOMPARE(s[u"schoolId"_s].toString(), u"sch-mpa"_s);
    }

    void failedWriteLeavesNothingBehind_data() {
        addDatabaseColumn();
        for (const auto& [name, where] : databases())
            QTest::newRow(name.constData()) << where;
    }

    void failedWriteLeavesNothingBehind() {
        QFETCH(QString, database);
        const Stores stores = Stores::demonstration();
        const auto db = emptyDatabase(database);
        QString error;
        {
            // The block ends without a commit, so the destructor of the transaction must undo both
            // the first write, which succeeded, and the part of the second done before the
            // collision. The read comes after the block because PostgreSQL refuses statements in a
            // failed transaction until it is rolled back.
            Transaction transaction(*db);
            QVERIFY(
                writeBootstrap(*db, u"sch-nhh"_s, bootstrapPayload(stores, u"sch-nhh"_s), &error));
            // The same school again collides on its row keys half-way through.
            QVERIFY(
                !writeBootstrap(*db, u"sch-nhh"_s, bootstrapPayload(stores, u"sch-nhh"_s), &error));
        }
        const auto read = readBootstrap(*db, {u"sch-nhh"_s, std::nullopt}, &error);
        // A school with no rows is still a successful read; its tables come back as empty arrays.
        QVERIFY2(read, qPrintable(error));
        QVERIFY(read->value(u"typed"_s)[u"schools"_s].toArray().isEmpty());
        QVERIFY(read->value(u"raw"_s)[u"app_users"_s].toArray().isEmpty());
    }

    void assessmentLocks_data() {
        addDatabaseColumn();
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("assessmentId"); // "" picks the school's first formal assessment
        QTest::addColumn<bool>("teacherCreated");
        QTest::addColumn<int>("outcome"); // the HTTP status of the write
        for (const auto& [name, where] : databases()) {
            QTest::addRow("%s, formal assessment", name.constData())
                << where << u"sch-nhh"_s << QString() << false << 200;
            QTest::addRow("%s, unknown id", name.constData())
                << where << u"sch-nhh"_s << u"ass-none"_s << false << 404;
            // The school here only picks whose principal sends the write. The data stored is that
            // of sch-nhh in every row, so this principal names an assessment that exists elsewhere
            // and gets the same 404 as for an unknown id.
            QTest::addRow("%s, id of another school", name.constData())
                << where << u"sch-mpa"_s << QString() << false << 404;
            QTest::addRow("%s, teacher-created", name.constData())
                << where << u"sch-nhh"_s << QString() << true << 409;
        }
    }

    void assessmentLocks() {
        QFETCH(QString, database);
        QFETCH(QString, schoolId);
        QFETCH(QString, assessmentId);
        QFETCH(bool, teacherCreated);
        QFETCH(int, outcome);
        const Stores stores = Stores::demonstration();
        const auto db = emptyDatabase(database);
        QString error;
        QJsonObject payload = bootstrapPayload(stores, u"sch-nhh"_s);
        QJsonObject typed = payload[u"typed"_s].toObject();
        QJsonArray assessments = typed[u"assessments"_s].toArray();
        QJsonObject first = assessments.first().toObject();
        // The current state is remembered so that the write can ask for the opposite. A success
        // then has to change the stored value.
        const bool before = first[u"isLocked"_s].toBool();
        // Qt's JSON values are copies, so the changed assessment is put back level by level: into
        // the array, the array into typed, and typed into the payload.
        if (teacherCreated) {
            first.insert(u"createdBy"_s, u"stf-003"_s);
            assessments.replace(0, first);
            typed.insert(u"assessments"_s, assessments);
            payload.insert(u"typed"_s, typed);
        }
        QVERIFY2(writeBootstrap(*db, u"sch-nhh"_s, payload, &error), qPrintable(error));
        const QString id = assessmentId.isEmpty() ? first[u"id"_s].toString() : assessmentId;

        // The school's principal sends the lock through the write path.
        const QList<AppUser> principals = usersOf(stores, schoolId);
        const auto principal =
            std::find_if(principals.cbegin(), principals.cend(),
                         [](const AppUser& u) { return u.role == u"principal"; });
        // The iterator is dereferenced below, so a school without a principal has to stop the test
        // here.
        QVERIFY(principal != principals.cend());
        SchoolStates states;
        WriteDispatcher writes(states);
        const WriteKind lock = assessmentLockWrite();
        const ApiReply reply = writes.apply(
            *db, lock, *principal, QJsonObject{{u"id"_s, id}, {u"isLocked"_s, !before}}, QString());
        QCOMPARE(reply.status, outcome);
        // The read uses sch-nhh even when the principal belongs to the other school, to show that
        // the refused write left its assessment alone.
        const auto read = readBootstrap(*db, {u"sch-nhh"_s, std::nullopt}, &error);
        QVERIFY2(read, qPrintable(error));
        const bool stored = read->value(u"typed"_s)[u"assessments"_s][0][u"isLocked"_s].toBool();
        // Only a 200 may flip the lock; after a 404 or 409 the stored value must still be the one
        // from the payload. Index 0 relies on the read keeping the payload's order.
        QCOMPARE(stored, outcome == 200 ? !before : before);
    }
};

// This main creates a QCoreApplication, which Qt SQL needs to load its drivers, but no GUI.
QTEST_GUILESS_MAIN(TestBootstrapRepository)
#include "tst_bootstraprepository.moc"
