/*
 * Asks the access rules the same question twice, with one SQL statement run in between, and
 * compares both answers with the table. Every row starts from its own seeded in-memory database,
 * so no change reaches the next row. The user and the rules object stay the same across both
 * decisions, which leaves the stored rows as the only thing that differs.
 */
#include "server/http/authorisation.h"
#include "server/seed/seeder.h"
#include "server/storage/userdirectory.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

// The service decides from what its database holds, read afresh for every
// decision: a change to the stored settings or allocations changes the next
// answer, whatever the demonstration data says.
class TestAuthorisation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decidesFromTheDatabase_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("capability");
        QTest::addColumn<QString>("change"); // SQL run before the second decision
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");

        QTest::newRow("parent portal switched off")
            << u"usr-021"_s << u"nav:my-children"_s
            << u"UPDATE school_settings SET parent_portal_enabled = false WHERE school_id = 'sch-nhh'"_s
            << true << false;
        // The opposite direction: a stored setting can also grant what was refused before.
        QTest::newRow("boarding switched on for the primary school")
            << u"usr-014"_s << u"nav:boarding"_s
            << u"UPDATE school_settings SET boarding_enabled = true WHERE school_id = 'sch-mpa'"_s
            << false << true;
        // A missing row is not an error. The defaults have boarding off, so the principal loses
        // the entry.
        QTest::newRow("settings row removed: the default settings apply")
            << u"usr-001"_s << u"nav:boarding"_s
            << u"DELETE FROM school_settings WHERE school_id = 'sch-nhh'"_s << true << false;
        // The statement names the staff record and not the user, so the decision has to follow the
        // user's link to stf-014.
        QTest::newRow("deputy whose teaching allocations were removed")
            << u"usr-015"_s << u"nav:mark-entry"_s
            << u"DELETE FROM allocations WHERE staff_id = 'stf-014'"_s << true << false;
        // The deputy keeps mark entry because the deleted allocations belong to a different
        // school.
        QTest::newRow("another school's rows change nothing")
            << u"usr-015"_s << u"nav:mark-entry"_s
            << u"DELETE FROM allocations WHERE owner_school_id = 'sch-nhh'"_s << true << true;
    }

    void decidesFromTheDatabase() {
        QFETCH(QString, userId);
        QFETCH(QString, capability);
        QFETCH(QString, change);
        QFETCH(bool, before);
        QFETCH(bool, after);

        Database database(*DatabaseLocation::parse(u":memory:"_s, nullptr));
        QString error;
        // The steps stop at the first failure, and `error` then holds that step's message.
        QVERIFY2(database.open(&error) && database.ensureSchema(&error) &&
                     seedIfEmpty(database, SeedKind::Demo, &error),
                 qPrintable(error));
        // Looked up once, before the change, and not refreshed for the second decision.
        const std::optional<AppUser> user = findActiveUser(database, userId, &error);
        QVERIFY2(user, qPrintable(error));

        const AccessRules rules;
        QCOMPARE(rules.can(database, *user, capability), before);
        // Uses the database's own connection: a second one to ":memory:" would open a separate,
        // empty database.
        QSqlQuery query(database.connection());
        QVERIFY2(query.exec(change), qPrintable(change));
        QCOMPARE(rules.can(database, *user, capability), after);
    }
};

QTEST_GUILESS_MAIN(TestAuthorisation)
#include "tst_authorisation.moc"
