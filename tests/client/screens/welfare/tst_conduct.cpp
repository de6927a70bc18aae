/*
 * Drives the conduct screen and the panel of a single student with Qt Test: who may see or do
 * what, what the lists and cards count, and how a logged record or a sent notice travels from the
 * widgets through the stores to the service and back. The tests run against a fake service with a
 * user signed in, and most of them replace the register through useRecords(), so expected counts
 * can be read off the test itself. A write shows in the shared stores at once and is confirmed or
 * undone when it settles, so its answer and the spy must be in place before the click.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/frame/changes.h"
#include "client/screens/welfare/conduct.h"
#include "client/screens/welfare/conductlogdialog.h"
#include "client/screens/welfare/conductnotificationstab.h"
#include "client/screens/welfare/conductregistertab.h"
#include "client/screens/welfare/conductstudentdialog.h"
#include "client/screens/welfare/conducttrendstab.h"
#include "client/screens/welfare/studentconductpanel.h"
#include "client/widgets/statcard.h"
#include "core/academics/subjects.h"
#include "core/access/access.h"
#include "core/people/staff.h"
#include "core/welfare/conductregister.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kStudent = u"stu-001"_s; // 4 North, class teacher usr-004

// Fills in just the stored fields. What is derived from students and staff is left to
// completeConductRecords(), so a record from here has to pass through that before a screen or the
// service's answer uses it.
ConductRecord bare(const QString& id, const QString& studentId, const QString& kind,
                   const QString& date, const QString& category, bool notify = false) {
    ConductRecord r;
    r.id = id;
    r.schoolId = kNhh;
    r.studentId = studentId;
    r.kind = kind;
    r.date = date;
    r.category = category;
    r.description = u"Seen at the gate."_s;
    r.reportedBy = u"stf-004"_s;
    r.action = u"Warned"_s;
    r.status = kind == u"merit" ? u"resolved"_s : u"open"_s;
    // A merit has nothing left to settle, so it starts closed, by its reporter and on its own
    // date: one of 2026-07-02 is resolved on 2026-07-02. An incident starts open and without a
    // resolver.
    if (kind == u"merit") {
        r.resolvedBy = r.reportedBy;
        r.resolvedAt = date;
    }
    r.notifyParent = notify;
    return r;
}

// Replaces the register with these records, completed as a load would.
void useRecords(ScreenFixture& f, const QList<ConductRecord>& records) {
    // The order matters: the completed records go in, the register is marked as built so that they
    // stand as its content, and the refresh then brings screens and panels that are already open
    // up to date.
    f.stores.conduct.records =
        completeConductRecords(records, allStudents(f.stores), f.stores.staff.members);
    f.stores.conduct.built = true;
    f.school.refresh();
}

// A student of the school whom the user may not view.
QString studentOutsideScope(const ScreenFixture& f, const QString& userId) {
    const AppUser* user = userById(f.stores, userId);
    for (const Student& s : studentsOf(f.stores, kNhh))
        if (!canViewConduct(f.stores, user, s))
            return s.id;
    return QString();
}

QString statValue(const Conduct& screen, const QString& name) {
    const auto* card = screen.findChild<StatCard*>(name);
    return card ? card->value() : QString();
}

QList<FakeService::Request> writesOf(const FakeService& service, const QByteArray& kind) {
    return service.requestsTo("/api/writes/" + kind);
}

// isVisibleTo() asks whether the widget would show if root were shown, so it also works on a
// screen with no window open, where isVisible() is false. Null stands for a widget that is missing
// as well as for one that is hidden, so a test expecting null cannot tell the two apart.
template <typename T> T* visible(QWidget* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    return w && w->isVisibleTo(root) ? w : nullptr;
}

} // namespace

class TestConduct : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Who sees what: the header, the scope and the empty state.
    void scopeByUser_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("teachesNowhere");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("empty");
        QTest::newRow("principal")
            << u"usr-001"_s << false
            << u"Discipline and merit register — Nyandarua Hills High School"_s << false;
        QTest::newRow("class teacher")
            << u"usr-004"_s << false
            << u"Discipline and merit — your class and the streams you teach"_s << false;
        // With neither a class nor lessons the header falls back to the school-wide text, the same
        // as the principal's. The header alone therefore does not show that the scope is empty;
        // the last column does.
        QTest::newRow("teacher with no class and no lessons")
            << u"usr-011"_s << true
            << u"Discipline and merit register — Nyandarua Hills High School"_s << true;
    }
    void scopeByUser() {
        QFETCH(QString, user);
        QFETCH(bool, teachesNowhere);
        QFETCH(QString, description);
        QFETCH(bool, empty);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(user));
        if (teachesNowhere) {
            const QString staffId = *userById(f.stores, user)->staffId;
            QList<TeachingAllocation> kept;
            // Drops this teacher's lessons and keeps everyone else's, so no other user's scope
            // changes. The insert below replaces the school's whole list, and the user must have a
            // staff id for the lookup above.
            for (const TeachingAllocation& a : teachingAllocations(f.stores, kNhh))
                if (a.staffId != staffId)
                    kept << a;
            f.stores.subjects.allocations.insert(kNhh, kept);
        }
        Conduct screen(f.context);
        f.school.refresh();
        const QStringList texts = labelTexts(&screen);
        QVERIFY2(texts.contains(description), qPrintable(texts.join(u" | "_s)));
        // This text is expected in each row, even where the scope is not empty, because
        // labelTexts() also gives hidden labels. The two checks below, through visible(), tell
        // whether the card or the tabs are really showing; one of the two must be.
        QVERIFY(texts.contains(u"No students in your scope"_s));
        QCOMPARE(visible<QWidget>(&screen, u"noScopeCard"_s) != nullptr, empty);
        QCOMPARE(visible<QWidget>(&screen, u"conductTabs"_s) == nullptr, empty);
        QCOMPARE(screen.view().scope.isEmpty(), empty);
    }

    // At most 100 rows, with the line naming the full count; a search narrows
    // the list and the open count under "Incidents", not the card's value.
    void registerListsTheFirstHundred() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        QList<ConductRecord> records;
        // One record over the limit of 100, and just the first has another category, so a search
        // for it must come down to a single row.
        for (int i = 0; i < 101; ++i)
            records << bare(u"con-t-"_s + QString::number(i), kStudent, u"incident"_s,
                            u"2026-08-10"_s, i == 0 ? u"Bullying"_s : u"Lateness"_s);
        Conduct screen(f.context);
        useRecords(f, records);
        ConductRegisterTab* tab = screen.registerTab();
        QCOMPARE(tab->listedRows(), 100);
        const QString more = u"Showing the 100 most recent of 101 records — narrow the filter or "
                             u"search to see the rest."_s;
        QVERIFY(labelTexts(&screen).contains(more));
        QVERIFY(visible<QLabel>(tab, u"registerMore"_s));

        // Spaces and capitals are dropped before matching, so this finds the "Bullying" record.
        // With 1 row listed nothing is cut off and the line about the rest is hidden, while the
        // card keeps its 101.
        tab->findChild<QLineEdit*>(u"conductSearch"_s)->setText(u"  BULLY "_s);
        QCOMPARE(tab->listedRows(), 1);
        QVERIFY(!visible<QLabel>(tab, u"registerMore"_s));
        QCOMPARE(statValue(screen, u"statIncidents"_s), u"101"_s);
        QVERIFY(labelTexts(&screen).contains(u"1 still open"_s));

        tab->findChild<QLineEdit*>(u"conductSearch"_s)->setText(u"nobody"_s);
        QCOMPARE(tab->listedRows(), 0);
        QVERIFY(labelTexts(tab).contains(u"Nothing on record"_s));
    }

    // The trends count the whole school, the student list only the scope.
    void trendsCountTheSchoolButListTheScope() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-004"_s));
        const QString outside = studentOutsideScope(f, u"usr-004"_s);
        QVERIFY(!outside.isEmpty());
        Conduct screen(f.context);
        // By weeks starting on Monday these are 1 incident from 2026-07-27, 1 from 2026-08-03 and
        // 4 from 2026-08-10, the one of the 14th included. The mean is 6 / 3 = 2 and the variance
        // (1 + 1 + 4) / 3 = 2, which gives a deviation of 1.4 and a threshold of 3.4. Just the
        // last week, with 4, lies above it. Dividing by 2, as for a sample, would give 1.7 and
        // another caption.
        useRecords(f, {
                          bare(u"c1"_s, kStudent, u"incident"_s, u"2026-07-27"_s, u"Lateness"_s),
                          bare(u"c2"_s, kStudent, u"incident"_s, u"2026-08-04"_s, u"Lateness"_s),
                          bare(u"c3"_s, outside, u"incident"_s, u"2026-08-10"_s, u"Uniform"_s),
                          bare(u"c4"_s, outside, u"incident"_s, u"2026-08-11"_s, u"Uniform"_s),
                          bare(u"c5"_s, outside, u"incident"_s, u"2026-08-12"_s, u"Uniform"_s),
                          bare(u"c6"_s, kStudent, u"incident"_s, u"2026-08-14"_s, u"Bullying"_s),
                      });
        ConductTrendsTab* trends = screen.trendsTab();
        QCOMPARE(trends->summary().totalIncidents, 6);
        QCOMPARE(trends->caption(),
                 u"A week is marked a spike when its incident count exceeds the weekly mean (2) "
                 u"by more than one standard deviation (1.4) — threshold 3.4. Spiking weeks: "
                 u"2026-08-10."_s);
        // Both students have three incidents, so the other one is missing because of the scope and
        // not for having too few. The totals above still count all six.
        QCOMPARE(trends->topStudents().size(), 1);
        QCOMPARE(trends->topStudents().first().studentId, kStudent);
        QCOMPARE(statValue(screen, u"statIncidents"_s), u"3"_s); // the register is the scope's
    }

    // Logging: at once in the register, first in line; the service's id
    // replaces the provisional one and only then the toast says so.
    void logRecordFromThePanel_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void logRecordFromThePanel() {
        QFETCH(bool, accepted);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-004"_s));
        Conduct screen(f.context);
        useRecords(f, {bare(u"c1"_s, kStudent, u"incident"_s, u"2026-08-12"_s, u"Lateness"_s)});
        // Without a prepared answer the write is expected to fail, which is the refused row. The
        // accepted answer repeats what the dialog will send, completed as in useRecords(), but
        // under the id con-new-41.
        if (accepted) {
            ConductRecord answer = bare(u"con-new-41"_s, kStudent, u"incident"_s, u"2026-05-05"_s,
                                        u"Bullying"_s, true);
            answer = completeConductRecords({answer}, allStudents(f.stores), f.stores.staff.members)
                         .first();
            service->answer(u"/api/writes/conduct-log"_s,
                            FakeService::Answer::json(
                                QJsonObject{{u"ok"_s, true}, {u"record"_s, toJson(answer)}}));
        }
        ConductStudentDialog* dialog = screen.openStudent(kStudent);
        QVERIFY(dialog);
        StudentConductPanel* panel = dialog->panel();
        QVERIFY(visible<QPushButton>(panel, u"logRecord"_s));
        panel->openLogDialog();
        auto* log = panel->findChild<ConductLogDialog*>();
        QVERIFY(log);
        auto* save = log->findChild<QPushButton*>(u"saveRecord"_s);
        QVERIFY(!save->isEnabled());
        log->findChild<QComboBox*>(u"recordCategory"_s)->setCurrentText(u"Bullying"_s);
        log->findChild<QPlainTextEdit*>(u"recordDescription"_s)->setPlainText(u"   "_s);
        QVERIFY(!save->isEnabled()); // blank after trimming
        log->findChild<QPlainTextEdit*>(u"recordDescription"_s)
            ->setPlainText(u"Pushed a form one"_s);
        // Older than the record of 2026-08-12 already in the register. Sorted by date it would
        // come second, so finding it first shows that a new record goes to the front.
        log->findChild<QDateEdit*>(u"recordDate"_s)->setDate(QDate(2026, 5, 5));
        log->findChild<QAbstractButton*>(u"notifyGuardian"_s)->setChecked(true);
        QVERIFY(save->isEnabled());
        QSignalSpy settled(&f.changes, &Changes::settled);
        save->click();

        // At once, first although older than the other record.
        QCOMPARE(screen.registerTab()->searched().size(), 2);
        QCOMPARE(screen.registerTab()->searched().first().category, u"Bullying"_s);
        QCOMPARE(statValue(screen, u"statNotificationsPending"_s), u"1"_s);

        QVERIFY(settled.wait(10000));
        // The second argument of settled() carries the outcome: true when the service took the
        // change, false when it was refused and undone.
        QCOMPARE(settled.first().at(1).toBool(), accepted);
        const auto sent = writesOf(*service, "conduct-log");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        QCOMPARE(body[u"studentId"_s].toString(), kStudent);
        QCOMPARE(body[u"date"_s].toString(), u"2026-05-05"_s);
        QCOMPARE(body[u"notifyParent"_s].toBool(), true);
        QVERIFY(!body.contains(u"reportedBy"_s)); // the service takes the acting user's
        if (accepted) {
            QCOMPARE(screen.registerTab()->searched().first().id, u"con-new-41"_s);
            QCOMPARE(f.toastTexts().last(),
                     (QPair<QString, QString>{u"Incident logged"_s,
                                              u"Flagged for guardian notification — send it "
                                              u"from the register."_s}));
        } else {
            // A refusal takes the provisional record out again, so the register is back to its one
            // record and the pending count from 1 to 0.
            QCOMPARE(screen.registerTab()->searched().size(), 1);
            QCOMPARE(statValue(screen, u"statNotificationsPending"_s), u"0"_s);
            QCOMPARE(f.toastTexts().last().first, u"Could not log the record"_s);
        }
    }

    // A subject teacher may report and send but not resolve, and is told
    // so; the class teacher may resolve; nobody else gets the panel.
    void panelRights_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("resolve");
        QTest::newRow("class teacher") << u"usr-004"_s << true << true;
        QTest::newRow("subject teacher") << QString() << true << false;
        QTest::newRow("administrator") << u"usr-013"_s << false << false;
        QTest::newRow("bursar") << u"usr-012"_s << false << false;
    }
    void panelRights() {
        QFETCH(QString, user);
        QFETCH(bool, panel);
        QFETCH(bool, resolve);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        if (user.isEmpty()) {
            // The subject teacher is found by rights and not by a fixed id: a teacher who may log
            // against this student but not resolve. The loop has no break, so the last match
            // stands; any of them will do.
            const Student s = *studentById(f.stores, kNhh, kStudent);
            for (const AppUser& u : usersOf(f.stores, kNhh))
                if (u.role == u"teacher" && canLogConduct(f.stores, &u, s) &&
                    !canResolveConduct(f.stores, &u, s))
                    user = u.id;
            QVERIFY(!user.isEmpty());
        }
        QVERIFY(f.signIn(user));
        // An open incident flagged for the guardian, so that both a send and a resolve button have
        // a reason to appear and their absence can be put down to the user's rights.
        useRecords(f,
                   {bare(u"c1"_s, kStudent, u"incident"_s, u"2026-08-12"_s, u"Lateness"_s, true)});
        // create() gives null for a user without the right to a panel, which is the whole result
        // for the last two rows. The test has no parent widget for the panel, so the unique_ptr
        // owns it.
        std::unique_ptr<StudentConductPanel> p(
            StudentConductPanel::create(f.context, *studentById(f.stores, kNhh, kStudent)));
        QCOMPARE(bool(p), panel);
        if (!p)
            return;
        QVERIFY(p->findChild<QPushButton*>(u"send-c1"_s));
        QCOMPARE(bool(p->findChild<QPushButton*>(u"resolve-c1"_s)), resolve);
        // The text alone is not enough, since labelTexts() gives hidden labels too: the note must
        // be there and visible exactly when the user may not resolve.
        QCOMPARE(labelTexts(p.get()).contains(u"You can report against this student but not "
                                              u"close an incident — resolution is the class "
                                              u"teacher's or the deputy's."_s) &&
                     visible<QLabel>(p.get(), u"conductRightsNote"_s),
                 !resolve);
    }

    // Tiles of one student: the mean gap and the month lines.
    void panelTiles() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        const Student student = *studentById(f.stores, kNhh, kStudent);
        useRecords(f, {bare(u"c1"_s, kStudent, u"incident"_s, u"2026-08-12"_s, u"Lateness"_s)});
        std::unique_ptr<StudentConductPanel> p(StudentConductPanel::create(f.context, student));
        QCOMPARE(p->findChild<StatCard*>(u"tileMeanGap"_s)->value(), u"—"_s);

        // The panel built above is kept and must follow the new register. The gap runs from
        // 2026-08-02 to 2026-08-12, so 10 days. The merit of 2026-07-02 is left out of it: counted
        // in, the gaps would be 10 and 31 and the mean 20.5. By month there are 2 incidents in
        // August and 1 merit in July, hence a peak of 2.
        useRecords(f, {bare(u"c1"_s, kStudent, u"incident"_s, u"2026-08-12"_s, u"Lateness"_s),
                       bare(u"c2"_s, kStudent, u"incident"_s, u"2026-08-02"_s, u"Lateness"_s),
                       bare(u"c3"_s, kStudent, u"merit"_s, u"2026-07-02"_s, u"Commendation"_s)});
        QCOMPARE(p->findChild<StatCard*>(u"tileMeanGap"_s)->value(), u"10d"_s);
        QCOMPARE(p->findChild<StatCard*>(u"tileIncidents"_s)->value(), u"2"_s);
        const QStringList texts = labelTexts(p.get());
        QVERIFY(texts.contains(u"2 incidents"_s));
        QVERIFY(texts.contains(u"1 merit"_s));
        QVERIFY(texts.contains(u"Red = incident, green = merit. Peak month: 2 record(s)."_s));
        // Counted back from the reference day, 2026-08-13: both incidents fall inside the 30 days,
        // while the merit is 42 days old.
        QVERIFY(texts.contains(u"2 in last 30 days"_s));
    }

    // Mark sent: gone from the list at once, the toast once stored.
    void markSentFromNotifications() {
        const auto service = sessionService();
        service->answer(u"/api/writes/conduct-notice"_s,
                        FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Conduct screen(f.context);
        useRecords(f,
                   {bare(u"c1"_s, kStudent, u"incident"_s, u"2026-08-12"_s, u"Uniform"_s, true)});
        QCOMPARE(statValue(screen, u"statNotificationsPending"_s), u"1"_s);
        auto* button = screen.notificationsTab()->findChild<QPushButton*>(u"markSent-c1"_s);
        QVERIFY(button);
        QSignalSpy settled(&f.changes, &Changes::settled);
        button->click();
        QCOMPARE(statValue(screen, u"statNotificationsPending"_s), u"0"_s);
        QVERIFY(labelTexts(screen.notificationsTab()).contains(u"No notifications pending"_s));
        QVERIFY(settled.wait(10000));
        // The id is all that is sent; neither a time nor a user goes along with it.
        QCOMPARE(
            QJsonDocument::fromJson(writesOf(*service, "conduct-notice").first().body).object(),
            (QJsonObject{{u"id"_s, u"c1"_s}}));
        QCOMPARE(
            f.toastTexts().last(),
            (QPair<QString, QString>{u"Guardian notified"_s, u"Kevin Kamau Ndegwa — Uniform."_s}));
        // The answer carries no record, so this is the client's own stamp, the reference moment,
        // and it must outlast the settling. It is dereferenced directly, so the record has to be
        // in the register still and have its time set.
        QCOMPARE(*conductRecord(f.stores, kNhh, u"c1"_s)->parentNotifiedAt, u"2026-08-13 10:15"_s);
    }
};

QTEST_MAIN(TestConduct)
#include "tst_conduct.moc"
