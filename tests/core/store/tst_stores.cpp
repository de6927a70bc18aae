/*
 * Checks that a default-constructed Stores answers its queries with nothing, that the
 * demonstration one answers for two schools, and that synthesised records vanish when their
 * switches are off. The two table-driven tests share one list of school ids, so the empty and the
 * filled case are asked the same questions. The last test sends an empty store through
 * bootstrapPayload and back through applyBootstrap. Each test builds its own Stores, so no state
 * passes between them.
 */
#include "core/store/bootstrap.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "core/util/records.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

// An empty Stores holds nothing and synthesises nothing, so code given one
// (the service's rules) can never read a demonstration school by accident.
class TestStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These ids exist in the demonstration data. An unknown id would come back empty even if that
    // data had leaked into an empty store.
    void emptyByDefault_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::newRow("secondary demonstration school") << u"sch-nhh"_s;
        QTest::newRow("primary demonstration school") << u"sch-mpa"_s;
    }
    void emptyByDefault() {
        QFETCH(QString, schoolId);
        const Stores empty;
        QVERIFY(schools(empty).isEmpty());
        QVERIFY(classesOf(empty, schoolId).isEmpty());
        QVERIFY(empty.users.users.isEmpty());
        QVERIFY(staffOf(empty, schoolId).isEmpty());
        QVERIFY(allStudents(empty).isEmpty());
        QVERIFY(transfersOf(empty, schoolId).isEmpty());
        QVERIFY(subjects(empty, schoolId).isEmpty());
        QVERIFY(teachingAllocations(empty, schoolId).isEmpty());
        QVERIFY(assessments(empty, schoolId).isEmpty());
        QVERIFY(empty.grading.scales.isEmpty());
        QVERIFY(empty.sms.templates.isEmpty());
        QCOMPARE(schoolSettings(empty, schoolId), SchoolSettings{});
    }

    // Qt Test finds a test's table by the method name plus _data, so this forwards to reuse the
    // rows above.
    void demonstrationFillsBothSchools_data() { emptyByDefault_data(); }
    void demonstrationFillsBothSchools() {
        QFETCH(QString, schoolId);
        const Stores demo = Stores::demonstration();
        QVERIFY(schoolById(demo, schoolId));
        QVERIFY(!staffOf(demo, schoolId).isEmpty());
        QVERIFY(!subjects(demo, schoolId).isEmpty());
        QVERIFY(!usersOf(demo, schoolId).isEmpty());
        QVERIFY(demo.grading.scales.contains(schoolId));
        // The synthesisers fill the gaps: students beyond the built-in ones,
        // derived allocations, practice assessments.
        QVERIFY(studentsOf(demo, schoolId).size() > ofSchool(demo.students.base, schoolId).size());
        QVERIFY(!teachingAllocations(demo, schoolId).isEmpty());
        QVERIFY(assessments(demo, schoolId).size() > formalAssessments(demo, schoolId).size());
    }

    void synthesisersFollowTheirSwitches() {
        Stores demo = Stores::demonstration();
        // The switches go off after demonstration() has returned and before the first query, so
        // the records must be synthesised by the queries themselves.
        demo.students.synthesiserEnabled = false;
        demo.subjects.synthesiserEnabled = false;
        demo.assessments.synthesiserEnabled = false;
        QCOMPARE(allStudents(demo), demo.students.base);
        QVERIFY(teachingAllocations(demo, u"sch-nhh"_s).isEmpty());
        QCOMPARE(assessments(demo, u"sch-nhh"_s), formalAssessments(demo, u"sch-nhh"_s));
    }

    // An empty service school still answers with every member, each empty,
    // and loading that answer leaves empty stores empty.
    void emptyPayloadRoundTrip() {
        const Stores empty;
        const QJsonObject payload = bootstrapPayload(empty, u"sch-none"_s);
        for (const QString& part : {u"typed"_s, u"raw"_s}) {
            const QJsonObject members = payload.value(part).toObject();
            // A missing part would read as an empty object, and the loop below would then pass
            // without checking anything.
            QVERIFY(!members.isEmpty());
            for (auto it = members.begin(); it != members.end(); ++it) {
                const bool isEmpty = it.value().isArray() ? it.value().toArray().isEmpty()
                                                          : it.value().toObject().isEmpty();
                // The settings may carry default values even for an unknown school, so they alone
                // are exempt. The key is printed to name the member that fails.
                QVERIFY2(isEmpty || it.key() == u"settings", qPrintable(it.key()));
            }
        }
        Stores loaded;
        QVERIFY(!applyBootstrap(loaded, payload));
        QVERIFY(schools(loaded).isEmpty());
        QVERIFY(allStudents(loaded).isEmpty());
        QCOMPARE(schoolSettings(loaded, u"sch-none"_s), SchoolSettings{});
    }
};

QTEST_APPLESS_MAIN(TestStores)
#include "tst_stores.moc"
