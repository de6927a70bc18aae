// Every change a user makes is kept: made in the real client, sent to the
// real service, and still there after both programs are restarted; a
// refused or unreachable write is shown and undone.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/academics/assessmentlock.h"
#include "client/screens/people/admission.h"
#include "client/screens/settings/gradingeditor.h"
#include "core/academics/assessments.h"
#include "core/academics/grading.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// Only the admission number varies between callers, so a test can find its own student by it; the
// fixed school is the one hasAdmission searches. The values are positional and must keep the field
// order of AdmissionInput.
AdmissionInput input(const QString& number) {
    return {u"sch-nhh"_s,  u"Achieng Ouma"_s, number,     u"F"_s, u"Form 4"_s, u"4 North"_s,
            u"Tom Ouma"_s, u"0712 000 111"_s, u"Father"_s};
}

// An empty result means the assessment is gone, which a plain false would hide as "unlocked".
// Callers therefore compare with an optional that holds a value.
std::optional<bool> lockOf(const Stores& stores, const QString& id) {
    for (const Assessment& a : stores.assessments.formal)
        if (a.id == id)
            return a.isLocked;
    return std::nullopt;
}

bool hasAdmission(const Stores& stores, const QString& number) {
    for (const Student& s : studentsOf(stores, u"sch-nhh"_s))
        if (s.admissionNo == number)
            return true;
    return false;
}

} // namespace

class TestWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesSurviveARestartOfBothPrograms() {
        QTemporaryDir data;
        // Declared after the directory, so it is destroyed first and the database file's folder
        // outlives the harness.
        ClientHarness h;
        h.useDatabaseFile(data.filePath(u"school.sqlite"_s));
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        AppContext& context = h.window().context();
        // Copied by value: the id and the old lock state are still needed after the window, and
        // the context it owns, have been closed.
        const Assessment assessment = formalAssessments(context.stores, u"sch-nhh"_s).first();
        const qsizetype bands = gradingScale(context.stores, u"sch-nhh"_s).bands.size();

        QVERIFY(setAssessmentLock(context, assessment.id, !assessment.isLocked));
        admit(context, input(u"NHH/2026/777"_s));
        GradingEditor editor(context);
        editor.removeBand(1);
        QVERIFY(editor.save());
        // Stores change at once but the service answers later, so the toasts are read and the
        // programs stopped only after this wait.
        QVERIFY(settled(context));
        // The comparison is exact and ordered: a lock that succeeds adds no toast, and any failure
        // toast would break the match.
        QCOMPARE(toastTitles(h.window()),
                 (QStringList{u"Student admitted"_s, u"Grading configuration saved"_s}));

        // Both programs stop and start again on the same data.
        h.closeWindow();
        h.stopService();
        QVERIFY(h.startService());
        h.openWindow();
        // No second sign-in is made: the window has to reach the frame by itself, within 20
        // seconds, from what was kept across the restart.
        QVERIFY(QTest::qWaitFor([&] { return h.state() == GateState::Frame; }, 20000));
        // Taken from the new window, because the earlier context reference belongs to the closed
        // one.
        const Stores& reloaded = h.window().context().stores;
        QCOMPARE(lockOf(reloaded, assessment.id), std::optional<bool>(!assessment.isLocked));
        QVERIFY(hasAdmission(reloaded, u"NHH/2026/777"_s));
        QCOMPARE(gradingScale(reloaded, u"sch-nhh"_s).bands.size(), bands - 1);
    }

    // A teacher's attempt is refused by the service: the store is put back
    // and the reason is on screen.
    void refusedWriteIsUndoneAndShown() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-003"_s));
        AppContext& context = h.window().context();
        const qsizetype before = context.stores.students.base.size();
        admit(context, input(u"NHH/2026/778"_s));
        QCOMPARE(context.stores.students.base.size(), before + 1); // at once
        QVERIFY(settled(context));
        // Equal to the first count again, so the student added ahead of the answer has been taken
        // out.
        QCOMPARE(context.stores.students.base.size(), before);
        QCOMPARE(toastTitles(h.window()), QStringList{u"Could not admit the student"_s});
    }

    // With the service gone the change cannot be kept: it is undone and said.
    void writeWhileTheServiceIsDownIsUndone() {
        ClientHarness h;
        QVERIFY(h.startService());
        h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        AppContext& context = h.window().context();
        // Read while the service still runs, to have the state that the undo must bring back.
        const Assessment assessment = formalAssessments(context.stores, u"sch-nhh"_s).first();
        h.stopService();
        // Still returns true with the service stopped; the failure shows only once the write has
        // settled.
        QVERIFY(setAssessmentLock(context, assessment.id, !assessment.isLocked));
        QVERIFY(settled(context));
        QCOMPARE(lockOf(context.stores, assessment.id), std::optional<bool>(assessment.isLocked));
        // The title names the attempted change, the opposite of the starting state: an assessment
        // that began locked gives "Could not unlock".
        QCOMPARE(toastTitles(h.window()),
                 QStringList{assessment.isLocked ? u"Could not unlock the assessment"_s
                                                 : u"Could not lock the assessment"_s});
    }
};

QTEST_MAIN(TestWrites)
#include "tst_writes.moc"
