/*
 * Drives the mark entry screen of one client and the assessments screen of another against a
 * single running service, to show how drafts, submissions and locks pass between them. A search of
 * the demonstration data picks a teacher, allocation and assessment still open for entry, and a
 * helper signs that teacher in and brings up the sheet. The tests then type into the sheet's
 * model, trigger the screen's actions and wait for the requests to finish before they check. The
 * two clients have separate stores, so one learns of the other's change through the service.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/e2e/clientharness.h"

#include "client/screens/academics/assessments.h"
#include "client/screens/marks/markdialogs.h"
#include "client/screens/marks/markentryscreen.h"
#include "client/screens/marks/marksheetmodel.h"
#include "client/widgets/switch.h"
#include "core/academics/marks.h"
#include "core/access/users.h"

#include <QComboBox>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ClientHarness;
using testing::ScreenFixture;

namespace {

const QString kNhh = u"sch-nhh"_s;

// A teacher's sheet of a formal assessment of the current term that nobody
// has submitted yet, as the demonstration school is seeded.
struct OpenSheet {
    QString userId;
    // Must equal the text of the allocation choice exactly, since it is matched as a whole.
    QString allocationLabel;
    QString assessmentId;
    // Matched as the start of the choice's text on the mark entry screen, but as the whole text on
    // the assessments screen.
    QString assessmentName;
};

// Searches a local copy of the demonstration data before any service runs, so it relies on the
// service being seeded with the same data. The first match is returned, or nullopt when nothing is
// open.
std::optional<OpenSheet> findOpenSheet() {
    const Stores stores = Stores::demonstration();
    const QString term = *currentTermId(stores, kNhh);
    for (const AppUser& u : stores.users.users) {
        // Also guards the dereference of staffId below.
        if (u.schoolId != kNhh || u.role != u"teacher" || !u.staffId)
            continue;
        // An allocation counts only if the assessment is not locked for its subject and stream and
        // the stream has students, because the tests type into row 0.
        for (const TeachingAllocation& a : allocationsOfStaff(stores, kNhh, *u.staffId))
            for (const Assessment& as : formalAssessments(stores, kNhh, term))
                if (!isMarkEntryLocked(stores, kNhh, as.id, a.subjectId, a.streamId) &&
                    !streamRoster(stores, kNhh, streamById(stores, a.streamId)->name).isEmpty())
                    return OpenSheet{u.id,
                                     subjectById(stores, a.subjectId)->name + u" — "_s +
                                         streamById(stores, a.streamId)->name,
                                     as.id, as.name};
    }
    return std::nullopt;
}

// Selects the first item that matches and returns false, leaving the selection alone, when none
// does.
bool choose(QComboBox* combo, const QString& text, bool startsWith = false) {
    for (int i = 0; i < combo->count(); ++i)
        if (startsWith ? combo->itemText(i).startsWith(text) : combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

// Keeps the event loop running for up to 20 seconds. The sheet state alone is not enough, because
// a fetch may still be under way.
bool ready(const MarkEntryScreen& screen) {
    return QTest::qWaitFor([&] { return screen.sheetState() == u"sheet" && !screen.fetching(); },
                           20000);
}

// Waits for the screen's own action, its fetch and the client's remaining requests to end
// together, so that checks don't run between a save and the reload of its marks.
bool idle(const MarkEntryScreen& screen, AppContext& context) {
    return QTest::qWaitFor(
        [&] {
            return screen.busy() == MarkEntryScreen::Busy::None && !screen.fetching() &&
                   context.api.requestsInFlight() == 0;
        },
        20000);
}

QStringList toastTitles(const ScreenFixture& f) {
    QStringList out;
    for (const auto& [title, description] : f.toastTexts())
        out.append(title);
    return out;
}

// The teacher at the open sheet, against the real service.
struct Teacher {
    // Declared before the screen so that it is destroyed after it: the screen is built on this
    // fixture's context.
    ScreenFixture f;
    std::unique_ptr<MarkEntryScreen> screen;

    Teacher(const QString& baseUrl)
        : f(baseUrl) {}
    // Signs in first, then builds the screen and makes both choices, stopping with false at the
    // first step that fails.
    bool open(const OpenSheet& sheet) {
        if (!f.signIn(sheet.userId))
            return false;
        screen = std::make_unique<MarkEntryScreen>(f.context);
        if (!choose(screen->allocationChoice(), sheet.allocationLabel))
            return false;
        // The bracket ends the name, so "Test 1 (" doesn't pick an entry for "Test 10 (".
        if (!choose(screen->assessmentChoice(), sheet.assessmentName + u" ("_s, true))
            return false;
        return ready(*screen);
    }
    // Usable only once open() has created the screen.
    MarkSheetModel* model() const { return screen->model(); }
};

} // namespace

class TestMarkEntryEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Draft, submit, the principal's unlock, edit, resubmit: each step as the
    // service holds it, and the client's own marks agree after each.
    void draftSubmitUnlockResubmit() {
        const std::optional<OpenSheet> sheet = findOpenSheet();
        QVERIFY(sheet);
        ClientHarness h;
        QVERIFY(h.startService());
        Teacher t(h.baseUrl());
        QVERIFY(t.open(*sheet));
        QVERIFY(!t.screen->locked());

        // Save: the service's marks come back with the typed value.
        const double max = t.model()->entryColumns().first().maximum;
        // One below the maximum, so the later edit to the maximum is a real change: with a maximum
        // of 30 the test types 29 now and 30 after the unlock.
        const QString typed = scoreText(max - 1);
        const QString student = t.model()->students().first().id;
        t.model()->setCellText(0, 0, typed);
        t.screen->saveDraft();
        QVERIFY(idle(*t.screen, t.f.context));
        QVERIFY(toastTitles(t.f).contains(u"Marks saved"_s));
        QVERIFY(t.screen->errorText().isEmpty());
        QCOMPARE(t.model()->cellText(0, 0), typed);
        QVERIFY(!t.model()->hasEdits()); // the value now comes from the service
        QVERIFY(!t.model()->serverMarksOf(0).isEmpty());
        const auto stored =
            marks(t.f.stores, kNhh, MarkFilter{sheet->assessmentId, std::nullopt, student, {}});
        // Compared as text, in the form the cell shows, which avoids testing floating-point scores
        // for equality.
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(),
                            [&](const Mark& m) { return scoreText(m.score) == typed; }));

        // Submit: locked, with the time of the submission.
        SubmitConfirmation* confirm = t.screen->confirmSubmit();
        QVERIFY(confirm);
        confirm->submitButton()->click();
        QVERIFY(idle(*t.screen, t.f.context));
        QVERIFY(toastTitles(t.f).contains(u"Marks submitted and locked"_s));
        QVERIFY(t.screen->locked());
        QVERIFY(t.screen->bannerText().startsWith(
            u"You submitted this assessment — entry is locked.\nSubmitted "_s));
        QVERIFY(t.screen->bannerText().endsWith(
            u". Marks are read-only until a principal unlocks it."_s));
        QVERIFY(!t.screen->submitButton()->isEnabled());
        // The lock has to reach the grid itself and not just the submit button.
        QVERIFY(!(t.model()->flags(t.model()->index(0, 3)) & Qt::ItemIsEditable));

        // The principal sees the submission and unlocks it.
        ScreenFixture p(h.baseUrl());
        // A second client with its own stores, while the teacher's stays open on the locked sheet.
        QVERIFY(p.signIn(u"usr-001"_s));
        Assessments assessments(p.context);
        QVERIFY(choose(assessments.submissionAssessmentChoice(), sheet->assessmentName));
        // The list covers the whole assessment, so the teacher's entry is found by staff id and
        // locked status.
        const QString staffId = *userById(p.stores, sheet->userId)->staffId;
        QString submissionId;
        for (const MarkSubmission& s : assessments.shownSubmissions())
            if (s.staffId == staffId && s.status == u"locked")
                submissionId = s.id;
        QVERIFY(!submissionId.isEmpty());
        assessments.unlock(submissionId);
        QVERIFY(testing::settled(p.context));
        QVERIFY(toastTitles(p).contains(u"Submission unlocked"_s));
        // Polls until the same submission, known by its id, shows as unlocked.
        QTRY_VERIFY(std::any_of(assessments.shownSubmissions().cbegin(),
                                assessments.shownSubmissions().cend(),
                                [&](const MarkSubmission& s) {
                                    return s.id == submissionId && s.status == u"unlocked";
                                }));

        // The teacher can edit again, and resubmit.
        t.screen->reload();
        QVERIFY(idle(*t.screen, t.f.context));
        // The teacher's screen has been reloaded by now, which is how it picks up the principal's
        // unlock.
        QVERIFY(!t.screen->locked());
        t.model()->setCellText(0, 0, scoreText(max));
        // Submitted without saving a draft first, so the submission itself has to carry the edited
        // score.
        t.screen->confirmSubmit()->submitButton()->click();
        QVERIFY(idle(*t.screen, t.f.context));
        QVERIFY(t.screen->locked());
        QCOMPARE(t.model()->cellText(0, 0), scoreText(max));
    }

    // The principal locks the assessment while the teacher types: the save is
    // refused with the service's reason and the typed scores stay.
    void saveRefusedWhenLockedMeanwhile() {
        const std::optional<OpenSheet> sheet = findOpenSheet();
        QVERIFY(sheet);
        ClientHarness h;
        QVERIFY(h.startService());
        Teacher t(h.baseUrl());
        QVERIFY(t.open(*sheet));
        // Typed before the lock and left unsaved, so that the edit is pending when the assessment
        // closes.
        t.model()->setCellText(0, 0, u"1"_s);

        ScreenFixture p(h.baseUrl());
        QVERIFY(p.signIn(u"usr-001"_s));
        Assessments assessments(p.context);
        assessments.setLock(sheet->assessmentId, true);
        QVERIFY(testing::settled(p.context));
        QVERIFY(toastTitles(p).contains(u"Assessment locked school-wide"_s));

        // The teacher's screen has not been reloaded since the lock, so the save is sent and the
        // refusal comes from the service.
        t.screen->saveDraft();
        QVERIFY(idle(*t.screen, t.f.context));
        // value(0) gives an empty pair when there is no toast, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(t.f.toastTexts().value(0).first, u"Marks were NOT saved"_s);
        QCOMPARE(t.screen->errorText(), t.f.toastTexts().value(0).second);
        QVERIFY(t.screen->errorText().contains(u"locked"_s));
        QCOMPARE(t.model()->cellText(0, 0), u"1"_s);
        // The refused score must still count as unsaved, or the teacher could leave believing it
        // was stored.
        QVERIFY(t.model()->unsaved());
    }

    // The deputy sees the screen, but changes no lock and unlocks nothing.
    void deputyOnlyLooks() {
        ClientHarness h;
        QVERIFY(h.startService());
        ScreenFixture d(h.baseUrl());
        QVERIFY(d.signIn(u"usr-002"_s));
        Assessments assessments(d.context);
        const QList<Switch*> switches = assessments.findChildren<Switch*>(u"globalLock"_s);
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!switches.isEmpty());
        for (Switch* s : switches)
            QVERIFY(!s->isEnabled());
        // The shown submissions follow the chosen assessment, so the flag gathers over all the
        // choices.
        bool anyLocked = false;
        for (int i = 0; i < assessments.submissionAssessmentChoice()->count(); ++i) {
            assessments.submissionAssessmentChoice()->setCurrentIndex(i);
            for (const MarkSubmission& s : assessments.shownSubmissions())
                anyLocked = anyLocked || s.status == u"locked";
        }
        // Shows that the deputy's client does receive locked submissions, so a missing unlock
        // button can't be put down to there being nothing to unlock.
        QVERIFY(anyLocked);
        QVERIFY(assessments.findChildren<QPushButton*>(u"unlockSubmission"_s).isEmpty());
    }
};

QTEST_MAIN(TestMarkEntryEndToEnd)
#include "tst_markentry.moc"
