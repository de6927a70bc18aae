/*
 * Checks who may view, log and resolve the conduct records of a student, and which students fall
 * within a user's scope. Users and students are looked up by id in a fresh demonstration Stores
 * and passed to the rights functions. Where a teacher's streams matter, fixedAllocations runs
 * first, so that the answer rests on known teaching allocations.
 */
#include "core/access/access.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// Fixed allocations, so the rules do not depend on how they are derived:
// Lucy Chebet (no class of her own) teaches 4 North; Mary Njeri, class
// teacher of 2 North, teaches only there.
void fixedAllocations(Stores& stores) {
    // Inserting under the school's key sets its whole list at once, so these two teachers are the
    // only ones with an allocation there.
    stores.subjects.allocations.insert(
        kNhh,
        {{u"alloc-t1"_s, kNhh, u"stf-010"_s, u"sub-010"_s, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
         {u"alloc-t2"_s, kNhh, u"stf-006"_s, u"sub-002"_s, u"cls-nhh-f2"_s, u"str-nhh-f2n"_s}});
}

} // namespace

class TestConductRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One student of 4 North (stu-001), seen by each kind of user.
    void rightsPerRoleAndStream_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("resolve");

        QTest::newRow("principal") << u"usr-001"_s << true << true << true;
        QTest::newRow("deputy") << u"usr-002"_s << true << true << true;
        QTest::newRow("class teacher of the stream") << u"usr-004"_s << true << true << true;
        QTest::newRow("subject teacher of the stream") << u"usr-011"_s << true << true << false;
        QTest::newRow("class teacher of another stream") << u"usr-006"_s << false << false << false;
        QTest::newRow("administrator") << u"usr-013"_s << false << false << false;
        QTest::newRow("parent of the student") << u"usr-021"_s << false << false << false;
        QTest::newRow("principal of another school") << u"usr-014"_s << false << false << false;
    }

    void rightsPerRoleAndStream() {
        QFETCH(QString, userId);
        QFETCH(bool, view);
        QFETCH(bool, log);
        QFETCH(bool, resolve);
        Stores stores = Stores::demonstration();
        fixedAllocations(stores);
        const AppUser* user = userById(stores, userId);
        // A null user has an empty scope, so a wrong id could pass unnoticed in the rows that
        // expect no rights.
        QVERIFY(user);
        const Student student = *studentById(stores, kNhh, u"stu-001"_s);
        QCOMPARE(canViewConduct(stores, user, student), view);
        QCOMPARE(canLogConduct(stores, user, student), log);
        QCOMPARE(canResolveConduct(stores, user, student), resolve);
        // The register's scope is the same rule.
        bool inScope = false;
        // Collects whether the student appears anywhere in the scope list, so the list and
        // canViewConduct cannot drift apart.
        for (const Student& s : studentsInConductScope(stores, user, kNhh))
            inScope = inScope || s.id == student.id;
        QCOMPARE(inScope, view);
    }

    void parentIsRefusedWhateverTheSettings() {
        Stores stores = Stores::demonstration();
        // The settings are read, changed and written back whole, which leaves the school's other
        // settings as they were. Even with the portal on, all three rights stay refused.
        SchoolSettings settings = schoolSettings(stores, kNhh);
        settings.parentPortalEnabled = true;
        setSchoolSettings(stores, kNhh, settings);
        const AppUser* parent = userById(stores, u"usr-021"_s);
        const Student child = *studentById(stores, kNhh, u"stu-001"_s);
        QVERIFY(!canViewConduct(stores, parent, child));
        QVERIFY(!canLogConduct(stores, parent, child));
        QVERIFY(!canResolveConduct(stores, parent, child));
    }

    void scopeOfATeacherIsTheirStreams() {
        Stores stores = Stores::demonstration();
        fixedAllocations(stores);
        const QList<Student> scope =
            studentsInConductScope(stores, userById(stores, u"usr-011"_s), kNhh);
        // Needed so that the loop checks at least one student; an empty scope would pass it.
        QVERIFY(!scope.isEmpty());
        for (const Student& s : scope)
            QCOMPARE(s.stream, u"4 North"_s);
        QVERIFY(studentsInConductScope(stores, userById(stores, u"usr-013"_s), kNhh).isEmpty());
        // Having no user is a valid call and gives an empty scope.
        QVERIFY(studentsInConductScope(stores, nullptr, kNhh).isEmpty());
        // A user never has another school's students in scope.
        QVERIFY(
            studentsInConductScope(stores, userById(stores, u"usr-001"_s), u"sch-mpa"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConductRights)
#include "tst_conductrights.moc"
