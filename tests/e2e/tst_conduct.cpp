// The conduct register end to end: a class teacher logs an incident for the
// guardian in the real client, sends the notice and resolves it, and the
// record is there after both programs restart; an administrator's client
// never receives the register.

#include "clientharness.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/router.h"
#include "client/frame/toasts.h"
#include "client/screens/welfare/conduct.h"
#include "client/screens/welfare/conductlogdialog.h"
#include "client/screens/welfare/conductsmsdialog.h"
#include "client/screens/welfare/conductstudentdialog.h"
#include "client/screens/welfare/studentconductpanel.h"
#include "client/widgets/statcard.h"
#include "core/communication/smscampaigns.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kStudent = u"stu-001"_s;

Conduct* conductScreen(MainWindow& w) {
    w.router().navigate(u"/conduct"_s);
    QWidget* page = w.gate().frame()->currentScreen();
    return page ? page->findChild<Conduct*>() : nullptr;
}

QPushButton* button(QWidget* root, const QString& name) {
    return root->findChild<QPushButton*>(name);
}

} // namespace

class TestConductEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void incidentSurvivesARestartOfBothPrograms() {
        QTemporaryDir data;
        ClientHarness h;
        h.useDatabaseFile(data.filePath(u"school.sqlite"_s));
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-004"_s));
        AppContext& context = w.context();
        Conduct* screen = conductScreen(w);
        QVERIFY(screen);
        const qsizetype pendingBefore = pendingGuardianNotices(context.stores, kNhh).size();

        // Log an incident for the guardian from the student's panel.
        ConductStudentDialog* dialog = screen->openStudent(kStudent);
        QVERIFY(dialog);
        StudentConductPanel* panel = dialog->panel();
        button(panel, u"logRecord"_s)->click();
        auto* log = panel->findChild<ConductLogDialog*>();
        QVERIFY(log);
        log->findChild<QComboBox*>(u"recordCategory"_s)->setCurrentText(u"Phone possession"_s);
        log->findChild<QPlainTextEdit*>(u"recordDescription"_s)
            ->setPlainText(u"Phone found in the dormitory during prep."_s);
        log->findChild<QAbstractButton*>(u"notifyGuardian"_s)->setChecked(true);
        button(log, u"saveRecord"_s)->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(w), QStringList{u"Incident logged"_s});
        const ConductRecord logged = allConductRecords(context.stores).first();
        QCOMPARE(logged.id, u"con-new-1"_s); // the service's number
        QCOMPARE(pendingGuardianNotices(context.stores, kNhh).size(), pendingBefore + 1);

        // Send the notice, then resolve the incident.
        QPushButton* send = button(panel, u"send-"_s + logged.id);
        QVERIFY(send);
        send->click();
        QVERIFY(settled(context));
        QPushButton* resolve = button(panel, u"resolve-"_s + logged.id);
        QVERIFY(resolve);
        resolve->click();
        QVERIFY(settled(context));
        QCOMPARE(toastTitles(w), (QStringList{u"Incident logged"_s, u"Guardian notified"_s,
                                              u"Incident resolved"_s}));

        // Both programs stop and start again on the same data; the acting
        // user comes back on their own.
        h.closeWindow();
        h.stopService();
        QVERIFY(h.startService());
        MainWindow& again = h.openWindow();
        QVERIFY(QTest::qWaitFor([&] { return h.state() == GateState::Frame; }, 20000));
        const std::optional<ConductRecord> kept =
            conductRecord(again.context().stores, kNhh, logged.id);
        QVERIFY(kept);
        QCOMPARE(kept->category, u"Phone possession"_s);
        QCOMPARE(kept->reportedByName, u"Grace Achieng"_s);
        QCOMPARE(kept->status, u"resolved"_s);
        QCOMPARE(kept->resolvedAt, std::optional<QString>(u"2026-08-13"_s));
        QCOMPARE(kept->parentNotifiedAt, std::optional<QString>(u"2026-08-13 10:15"_s));
        Conduct* reopened = conductScreen(again);
        QVERIFY(reopened);
        QVERIFY(reopened->view().records.contains(*kept));
    }

    // The principal sends a pending notice by SMS: the dialog shows the
    // text and its cost first, the service sends it to the first guardian
    // and marks the notice sent, and the credit pays for it.
    void noticeSentBySmsFromTheNotificationsTab() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-001"_s));
        AppContext& context = w.context();
        Conduct* screen = conductScreen(w);
        QVERIFY(screen);
        const QList<ConductRecord> pending = pendingGuardianNotices(context.stores, kNhh);
        QVERIFY(!pending.isEmpty());
        const ConductRecord record = pending.first();
        const qint64 creditBefore = creditBalance(context.stores, kNhh);
        const qsizetype campaignsBefore = campaignsFor(context.stores, kNhh).size();

        QPushButton* sms = button(screen, u"sendSms-"_s + record.id);
        QVERIFY(sms);
        QCOMPARE(sms->accessibleName(), u"Send SMS & mark sent"_s);
        sms->click();
        auto* dialog = screen->findChild<ConductSmsDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>(u"conductSmsCost"_s)->text().startsWith(u"Cost: KES "));
        QVERIFY(dialog->findChild<QLabel*>(u"conductSmsText"_s)->text().contains(record.category));
        QVERIFY(dialog->sendButton()->isEnabled());
        dialog->sendButton()->click();
        QVERIFY(settled(context));

        QCOMPARE(toastTitles(w), QStringList{u"Guardian notified"_s});
        QVERIFY(!isPendingNotice(*conductRecord(context.stores, kNhh, record.id)));
        QCOMPARE(campaignsFor(context.stores, kNhh).size(), campaignsBefore + 1);
        QVERIFY(creditBalance(context.stores, kNhh) < creditBefore);
        QVERIFY(!button(screen, u"sendSms-"_s + record.id)); // no longer pending
    }

    // An administrator may not read discipline records: the register is not
    // in the navigation and the client holds no record of the school.
    void administratorSeesNoConduct() {
        ClientHarness h;
        QVERIFY(h.startService());
        MainWindow& w = h.openWindow();
        QVERIFY(h.signIn(u"usr-013"_s));
        QVERIFY(conductRecords(w.context().stores, kNhh).isEmpty());
        w.router().navigate(u"/conduct"_s);
        QVERIFY(!w.gate().frame()->currentScreen()->findChild<Conduct*>());
    }
};

QTEST_MAIN(TestConductEndToEnd)
#include "tst_conduct.moc"
