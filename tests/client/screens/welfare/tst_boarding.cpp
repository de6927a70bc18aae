// The Boarding screen over the demonstration school: its figures, the bed
// table's moves, the sign-out dialog and register, the dormitory dialog,
// and what is left of it when the school stops boarding.

#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/frame/changes.h"
#include "client/screens/welfare/boarding.h"
#include "client/screens/welfare/boardingbedstab.h"
#include "client/screens/welfare/boardingdormitoriestab.h"
#include "client/screens/welfare/boardingsignoutstab.h"
#include "client/screens/welfare/dormitorydialog.h"
#include "client/screens/welfare/signoutdialog.h"
#include "client/widgets/statcard.h"
#include "core/people/students.h"
#include "core/welfare/boardingregister.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;

QString statValue(const Boarding& screen, const QString& name) {
    const auto* card = screen.findChild<StatCard*>(name);
    return card ? card->value() : QString();
}

// Takes the newest request of that kind. With nothing sent the result is an empty object, on which
// a check such as !body.contains(...) passes by itself, so first compare a field that must be
// there, as signOutThroughTheDialog() does with the reason.
QJsonObject lastBody(const FakeService& service, const QByteArray& kind) {
    const auto sent = service.requestsTo("/api/writes/" + kind);
    return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
}

// Keyed by student, so two snapshots compare equal whatever order the register lists its beds in.
// It counts on one bed per student: a second allocation would overwrite the first.
QHash<QString, BedAllocation> bedsByStudent(const Stores& stores) {
    QHash<QString, BedAllocation> out;
    for (const BedAllocation& a : bedAllocations(stores, kNhh))
        out.insert(a.studentId, a);
    return out;
}

QString dormitoryOf(const Stores& stores, const QString& studentId) {
    const auto bed = bedOf(stores, kNhh, studentId);
    return bed ? bed->dormitoryId : QString();
}

// A boy with a bed and a boys' dormitory with room other than his own.
QPair<QString, QString> boyAndFreeDormitory(const Stores& stores) {
    // Walks the beds in register order and returns the first boy for whom a dormitory qualifies.
    // An empty pair means there is none, so look at the boy's id before using either value. The
    // student lookup is dereferenced at once: an allocation must name a student the stores hold.
    for (const BedAllocation& a : bedAllocations(stores, kNhh)) {
        if (studentById(stores, kNhh, a.studentId)->gender != u"M")
            continue;
        for (const DormitoryOccupancy& o : dormitoryOccupancy(stores, kNhh))
            if (o.dormitory.gender == u"M" && o.dormitory.id != a.dormitoryId && o.free > 0)
                return {a.studentId, o.dormitory.id};
    }
    return {};
}

// Changes one flag on a copy and writes the whole back, so the school's other settings stay as
// they were. The refresh comes last because a screen may already be open over the stores, as it is
// in boardingOff().
void setBoarding(ScreenFixture& f, bool on) {
    SchoolSettings s = schoolSettings(f.stores, kNhh);
    s.boardingEnabled = on;
    setSchoolSettings(f.stores, kNhh, s);
    f.school.refresh();
}

} // namespace

// Each test builds its own service, fixture and screen, in that order, because the fixture needs
// the service's URL and the screen the fixture's context. Screen and test read the same stores, so
// expected figures are mostly worked out from the register itself. Tests that write prepare the
// service's answer and the settled spy before acting, then look twice: at the local change at
// once, and at the stored result after the wait.
class TestBoarding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Header, stat cards and tabs agree with the register.
    void figuresAndTabs() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        const BoardingStats stats = boardingStats(f.stores, kNhh);
        QVERIFY(stats.boarders > 0);
        QVERIFY(labelTexts(&screen).contains(
            u"Dormitories, beds and the sign-out register — Nyandarua Hills High School"_s));
        QCOMPARE(statValue(screen, u"statBoarders"_s), QString::number(stats.boarders));
        QVERIFY(
            labelTexts(&screen).contains(QString::number(stats.dayScholars) + u" day scholars"_s));
        // The 2 here and the 96 beds below are fixed figures of the demonstration school, while
        // the figures beside them come from boardingStats(). A change to that school's sign-outs
        // or beds has to be matched here.
        QCOMPARE(statValue(screen, u"statSignedOutNow"_s), u"2"_s);
        QVERIFY(
            labelTexts(&screen).contains(QString::number(stats.bedsOccupied) + u" of 96 beds"_s));
        QStringList tabs;
        // A tab label writes a literal ampersand as "&&", since a single one marks a shortcut key.
        // "Residence && Fees" is turned back to "Residence & Fees" before the comparison.
        for (int i = 0; i < screen.tabs()->count(); ++i)
            tabs << screen.tabs()->tabText(i).replace(u"&&"_s, u"&"_s);
        QCOMPARE(tabs, (QStringList{u"Dormitories"_s, u"Bed Allocation"_s, u"Sign-Out Register"_s,
                                    u"Residence & Fees"_s}));
        QCOMPARE(screen.dormitoriesTab()->occupancy().size(), 4);
        QVERIFY(screen.findChild<QWidget*>(u"dormitoryCard-dorm-003"_s));

        // The search keeps names and classes, lower-cased and trimmed.
        const BedAllocation first = bedAllocations(f.stores, kNhh).first();
        auto* search = screen.bedsTab()->findChild<QLineEdit*>(u"bedSearch"_s);
        search->setText(u"  "_s + first.studentName.toUpper() + u" "_s);
        QVERIFY(!screen.bedsTab()->listed().isEmpty());
        for (const BedAllocation& a : screen.bedsTab()->listed())
            QVERIFY(a.studentName.contains(first.studentName, Qt::CaseInsensitive));
        search->setText(u"nobody at all"_s);
        QVERIFY(screen.bedsTab()->listed().isEmpty());
        QVERIFY(labelTexts(screen.bedsTab()).contains(u"No beds allocated"_s));
    }

    // Girls beyond the girls' beds wait, named in the card; nobody is over
    // capacity.
    void girlsBeyondCapacityAwaitABed() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        // Called for its effect, as the result is dropped: the boarding store has to be there
        // before its dormitories are edited directly below.
        boardingStore(f.stores);
        for (Dormitory& d : f.stores.boarding.dormitories)
            if (d.gender == u"F")
                d.capacity = 3;
        // Deals the beds again from the lowered capacities, and before the screen is built. With 3
        // beds in each girls' dormitory, the girls left over get no allocation. The earlier
        // allocations could hold more than 3 to a dormitory and fail the last check.
        f.stores.boarding.allocations = initialBedAllocations(f.stores, kNhh);
        Boarding screen(f.context);
        const QList<Student> awaiting = screen.bedsTab()->awaiting();
        QVERIFY(!awaiting.isEmpty());
        for (const Student& s : awaiting)
            QCOMPARE(s.gender, u"F"_s);
        QCOMPARE(statValue(screen, u"statAwaitingBed"_s), QString::number(awaiting.size()));
        const Student& g = awaiting.first();
        QVERIFY(
            labelTexts(screen.bedsTab()).contains(g.name + u" ("_s + g.className + u", Girls)"_s));
        for (const DormitoryOccupancy& o : dormitoryOccupancy(f.stores, kNhh))
            QVERIFY(o.occupied <= o.capacity);
    }

    // A move: only dormitories of the boarder's gender are offered; the
    // boarder moves at once and nobody else does; the toast waits for the
    // service, and a refusal puts the beds back.
    void moveFromTheTable_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void moveFromTheTable() {
        QFETCH(bool, accepted);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        const auto [boy, target] = boyAndFreeDormitory(f.stores);
        QVERIFY(!boy.isEmpty());
        const QHash<QString, BedAllocation> before = bedsByStudent(f.stores);
        // In the refused row no answer is prepared for this write, and the change is expected to
        // fail and be undone. The accepted row answers with the boy's own allocation, moved to the
        // target and given bed 24, which the end of the test looks for.
        if (accepted) {
            BedAllocation stored = before.value(boy);
            stored.dormitoryId = target;
            stored.bedNumber = 24; // the service's choice wins
            service->answer(u"/api/writes/boarder-move"_s,
                            FakeService::Answer::json(
                                QJsonObject{{u"ok"_s, true}, {u"allocation"_s, toJson(stored)}}));
        }
        QComboBox* select = screen.bedsTab()->startMove(boy);
        QVERIFY(select);
        QCOMPARE(select->accessibleName(), u"Move to dormitory"_s);
        for (int i = 0; i < select->count(); ++i)
            QVERIFY(select->itemText(i) == u"Kilimanjaro"_s || select->itemText(i) == u"Elgon"_s);
        QSignalSpy settled(&f.changes, &Changes::settled);
        select->setCurrentIndex(select->findData(target));
        // QComboBox emits activated() when a user picks an entry, not when code sets the index.
        // The test therefore emits it by hand; setting the index alone would not stand for a
        // user's choice.
        Q_EMIT select->activated(select->currentIndex());

        // The event loop has not run since the choice, so what is read here is the local move,
        // made before an answer could be handled.
        QCOMPARE(dormitoryOf(f.stores, boy), target);
        // With the boy taken out of both snapshots the rest must match record for record, so a
        // move that reshuffles other boarders fails here.
        QHash<QString, BedAllocation> after = bedsByStudent(f.stores);
        after.remove(boy);
        QHash<QString, BedAllocation> others = before;
        others.remove(boy);
        QCOMPARE(after, others);
        QVERIFY(screen.bedsTab()->moving().isEmpty());

        QVERIFY(settled.wait(10000));
        // The whole body is compared, so an extra field such as a bed number would fail. Choosing
        // the bed is left to the service.
        QCOMPARE(lastBody(*service, "boarder-move"),
                 (QJsonObject{{u"studentId"_s, boy}, {u"dormitoryId"_s, target}}));
        if (accepted) {
            QCOMPARE(bedOf(f.stores, kNhh, boy)->bedNumber, 24);
            QCOMPARE(f.toastTexts().last().first, u"Bed reallocated"_s);
            QVERIFY(f.toastTexts().last().second.startsWith(u"Moved to "_s));
        } else {
            QCOMPARE(bedsByStudent(f.stores), before);
            QCOMPARE(f.toastTexts().last().first, u"Could not move"_s);
        }
    }

    // Into a full dormitory: refused here, nothing sent, the select stays.
    void moveIntoAFullDormitory() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        const auto [boy, target] = boyAndFreeDormitory(f.stores);
        // Fills the dormitory by lowering its capacity to the beds already taken: with 20 taken,
        // the capacity becomes 20 and none is free. The target has to be picked beforehand, since
        // boyAndFreeDormitory() passes over dormitories without a free bed.
        for (Dormitory& d : f.stores.boarding.dormitories)
            if (d.id == target)
                d.capacity = int(dormitoryBeds(f.stores, kNhh, target).size());
        Boarding screen(f.context);
        const QHash<QString, BedAllocation> before = bedsByStudent(f.stores);
        QComboBox* select = screen.bedsTab()->startMove(boy);
        select->setCurrentIndex(select->findData(target));
        Q_EMIT select->activated(select->currentIndex());
        QCOMPARE(f.toastTexts().last(),
                 (QPair<QString, QString>{u"Could not move"_s,
                                          u"The dormitory is full or is for the other gender."_s}));
        QCOMPARE(screen.bedsTab()->moving(), boy);
        QCOMPARE(bedsByStudent(f.stores), before);
        QVERIFY(service->requestsTo("/api/writes/boarder-move").isEmpty());
    }

    // Signing out: those already out are not offered; the form needs a
    // boarder and a reason; the service's number replaces the client's.
    void signOutThroughTheDialog() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        SignOutDialog* dialog = screen.openSignOut();
        QComboBox* student = dialog->studentSelect();
        for (const SignOutRecord& r : signedOutNow(f.stores, kNhh))
            QCOMPARE(student->findData(r.studentId), -1);
        QCOMPARE(student->count(), signOutCandidates(f.stores, kNhh).size());
        // Fixed times can be compared because the session's reference moment is 2026-08-13 10:15.
        // Leaving starts at that moment, the return at 17:00 on the same day.
        QCOMPARE(dialog->leaving()->text(), u"2026-08-13 10:15"_s);
        QCOMPARE(dialog->expectedBack()->text(), u"2026-08-13 17:00"_s);
        QVERIFY(dialog->authorisedLine()->text().startsWith(u"Authorised by "_s));
        QVERIFY(!dialog->signOutButton()->isEnabled());

        const QString boarderId = bedAllocations(f.stores, kNhh).first().studentId;
        student->setCurrentIndex(student->findData(boarderId));
        // A boarder is chosen by now, so the blank reason alone keeps the button disabled. The
        // next text has spaces around it, and the body sent must hold "Dental check" without them.
        dialog->reason()->setPlainText(u"   "_s);
        QVERIFY(!dialog->signOutButton()->isEnabled());
        dialog->reason()->setPlainText(u" Dental check "_s);
        QVERIFY(dialog->signOutButton()->isEnabled());

        // The service's version of the record, passed through completeSignOut() before it is
        // turned into JSON, so that it is complete like those in the register. Its id, so-new-12,
        // tells it from the client's provisional record once the change has settled.
        const SignOutRecord stored = completeSignOut(f.stores, [&] {
            SignOutRecord r;
            r.id = u"so-new-12"_s;
            r.schoolId = kNhh;
            r.studentId = boarderId;
            r.outAt = u"2026-08-13 10:15"_s;
            r.expectedBackAt = u"2026-08-13 17:00"_s;
            r.reason = u"Dental check"_s;
            r.authorisedBy = u"stf-001"_s;
            return r;
        }());
        service->answer(
            u"/api/writes/boarder-sign-out"_s,
            FakeService::Answer::json(QJsonObject{{u"ok"_s, true}, {u"record"_s, toJson(stored)}}));
        QSignalSpy settled(&f.changes, &Changes::settled);
        dialog->signOutButton()->click();
        // These four checks come before the wait and so before any answer: the dialog is closed
        // and emptied for its next use, the count has gone from 2 to 3, and the boarder is no
        // longer offered.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->reason()->toPlainText(), QString());
        QCOMPARE(statValue(screen, u"statSignedOutNow"_s), u"3"_s);
        QCOMPARE(student->findData(boarderId), -1);

        QVERIFY(settled.wait(10000));
        const QJsonObject body = lastBody(*service, "boarder-sign-out");
        QCOMPARE(body[u"reason"_s].toString(), u"Dental check"_s);
        QVERIFY(!body.contains(u"authorisedBy"_s)); // the service takes the acting user's
        QCOMPARE(signedOutNow(f.stores, kNhh).first().id, u"so-new-12"_s);
        const QString name = studentById(f.stores, kNhh, boarderId)->name;
        QCOMPARE(f.toastTexts().last(),
                 (QPair<QString, QString>{name + u" signed out"_s,
                                          u"Expected back 2026-08-13 17:00."_s}));
    }

    // The register's badges, and a return stamped with the reference moment.
    void registerBadgesAndSignIn() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        BoardingSignOutsTab* tab = screen.signOutsTab();
        QCOMPARE(tab->out().size(), 2);
        QVERIFY(tab->findChild<QWidget*>(u"overdue-so-001"_s));  // due 17:00 today
        QVERIFY(!tab->findChild<QWidget*>(u"overdue-so-002"_s)); // due in two days
        QVERIFY(tab->findChild<QWidget*>(u"late-so-003"_s));     // back 19:35, due 17:00
        QVERIFY(!tab->findChild<QWidget*>(u"late-so-004"_s));    // back early
        QVERIFY(tab->findChild<QWidget*>(u"stillOut-so-001"_s));

        service->answer(u"/api/writes/boarder-sign-in"_s,
                        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
        QSignalSpy settled(&f.changes, &Changes::settled);
        tab->findChild<QPushButton*>(u"signIn-so-001"_s)->click();
        QCOMPARE(tab->out().size(), 1);
        // A returned record leaves out() but stays in the history, where its time is set. The
        // service's answer carries no record, so the time compared is the client's own stamp.
        for (const SignOutRecord& r : signOutHistory(f.stores, kNhh))
            if (r.id == u"so-001")
                QCOMPARE(r.returnedAt.value_or(QString()), u"2026-08-13 10:15"_s);
        QVERIFY(settled.wait(10000));
        QVERIFY(f.toastTexts().last().first.endsWith(u" signed back in"_s));
    }

    // The dormitory dialog: its beds with who is out, and a new matron.
    void dormitoryDialog() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        const SignOutRecord out = signedOutNow(f.stores, kNhh).first();
        const QString dormitoryId = out.dormitoryId.isEmpty() ? u"dorm-003"_s : out.dormitoryId;
        DormitoryDialog* dialog = screen.openDormitory(dormitoryId);
        QVERIFY(dialog);
        const QList<BedAllocation> beds = dormitoryBeds(f.stores, kNhh, dormitoryId);
        QCOMPARE(dialog->bedsTable()->model()->rowCount(), beds.size());
        if (!out.dormitoryId.isEmpty()) {
            // Row numbers are matched with the entries of dormitoryBeds(), so the table must keep
            // that order and show the state in column 3. The flag stays false when the student has
            // no row or the row says something else.
            bool marked = false;
            for (int row = 0; row < beds.size(); ++row)
                if (beds[row].studentId == out.studentId)
                    marked = dialog->bedsTable()->model()->index(row, 3).data() == u"Signed out"_s;
            QVERIFY(marked);
        }
        QVERIFY(!screen.openDormitory(u"dorm-none"_s));

        service->answer(u"/api/writes/dormitory-staff"_s,
                        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
        QComboBox* staff = dialog->staffSelect();
        QCOMPARE(staff->accessibleName(), u"Dormitory staff"_s);
        // Picks an entry other than the current one, so that the choice is a real change: a
        // current index of 0 gives 1, any other gives 0.
        const int other = staff->currentIndex() == 0 ? 1 : 0;
        const QString staffId = staff->itemData(other).toString();
        QSignalSpy settled(&f.changes, &Changes::settled);
        staff->setCurrentIndex(other);
        Q_EMIT staff->activated(other);
        for (const StaffedDormitory& d : dormitoriesOf(f.stores, kNhh))
            if (d.id == dormitoryId)
                QCOMPARE(d.staffId, staffId);
        QVERIFY(settled.wait(10000));
        QCOMPARE(f.toastTexts().last().first, u"Dormitory staff updated"_s);
        QVERIFY(f.toastTexts().last().second.contains(u" now looks after "_s));
    }

    // With boarding off the screen has nothing to show and everyone is a
    // day scholar.
    void boardingOff() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Boarding screen(f.context);
        // The screen is built while boarding is still on, so this shows an open screen emptying
        // itself, not one that started empty.
        setBoarding(f, false);
        QCOMPARE(statValue(screen, u"statBoarders"_s), u"0"_s);
        QCOMPARE(statValue(screen, u"statBedOccupancy"_s), u"0%"_s);
        QCOMPARE(statValue(screen, u"statSignedOutNow"_s), u"0"_s);
        QVERIFY(screen.dormitoriesTab()->occupancy().isEmpty());
        QVERIFY(screen.bedsTab()->listed().isEmpty());
        QVERIFY(screen.signOutsTab()->history().isEmpty());
        QVERIFY(labelTexts(screen.signOutsTab()).contains(u"Everyone is in"_s));
        QCOMPARE(screen.openSignOut()->studentSelect()->count(), 0);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestBoarding)
#include "tst_boarding.moc"
