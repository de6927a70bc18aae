/*
 * Puts the Communication screen, its compose dialog, its SMS tab and its campaign dialog through
 * their use against a fake service. Each test signs in first, because the signed-in user decides
 * which tabs, cards and buttons are offered. The widgets are then filled and clicked directly, and
 * the outcome is read from the stores, the toasts and the requests the service recorded. A change
 * of the stores made behind the screen's back needs school.refresh() before the widgets show it.
 */
#include "tests/client/support/screenfixture.h"
#include "tests/client/support/sessionanswers.h"

#include "client/screens/communication/campaigndialog.h"
#include "client/screens/communication/communication.h"
#include "client/screens/communication/composedialog.h"
#include "client/screens/communication/smstab.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/statcard.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/store/stores.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

QStringList visibleTabs(const Communication& screen) {
    const auto* tabs = screen.findChild<QTabWidget*>(u"communicationTabs"_s);
    QStringList out;
    // A tab that is not offered may still be in the tab widget but hidden, so count() alone would
    // say too much.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            out.append(tabs->tabText(i));
    return out;
}

QStringList visibleStats(const Communication& screen) {
    QStringList out;
    // The tests that use this do not show the screen, so isVisible() would be false for all cards;
    // isHidden() picks out those hidden on purpose. Cards inside the SMS tab are left out. The
    // labels come in the order the cards were added to their parents, which the expected lists
    // rely on.
    for (const StatCard* card : screen.findChildren<StatCard*>())
        if (!card->isHidden() && !screen.smsTab()->isAncestorOf(card))
            out.append(card->findChild<QLabel*>(u"statLabel"_s)->text());
    return out;
}

// Sets the school's credit so that its balance is `cents`.
void setBalance(Stores& stores, const QString& schoolId, qint64 cents) {
    stores.sms.topUps.remove(schoolId);
    stores.sms.openingCredit[schoolId] = 0;
    // With no top-ups and an opening credit of 0, creditBalance gives what the sends alone make of
    // the balance. If they cost 500 cents it returns -500, so for a wanted balance of 100 the
    // opening credit becomes 100 + 500 = 600. The zero above must be stored first, or the old
    // opening credit would enter the sum.
    stores.sms.openingCredit[schoolId] = cents - creditBalance(stores, schoolId);
}

} // namespace

class TestCommunication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the screen offers follows the right to message parents, not the route.
    void byRight_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("stats");
        const QStringList full{u"Announcements"_s, u"Messages Sent"_s, u"Recipients Reached"_s,
                               u"Failed Deliveries"_s};
        QTest::newRow("bursar") << u"usr-012"_s << u"Communication"_s
                                << QStringList{u"Announcements"_s, u"SMS"_s, u"Message Log"_s}
                                << full;
        // The teacher gets another title and another set of cards, not just fewer of the same:
        // "Pinned" is not among the bursar's cards.
        QTest::newRow("teacher") << u"usr-003"_s << u"Announcements"_s
                                 << QStringList{u"Announcements"_s}
                                 << QStringList{u"Announcements"_s, u"Pinned"_s};
    }
    void byRight() {
        QFETCH(QString, user);
        QFETCH(QString, title);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, stats);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(user));
        Communication screen(f.context);
        QCOMPARE(screen.findChild<PageHeader*>()->title(), title);
        QCOMPARE(visibleTabs(screen), tabs);
        QCOMPARE(visibleStats(screen), stats);
        // The compose button goes with the full screen: for the teacher the title is
        // "Announcements", so the comparison is true and the button must be hidden.
        QCOMPARE(screen.findChild<QPushButton*>(u"composeButton"_s)->isHidden(),
                 title != u"Communication");
    }

    // Send stays off for a blank message; a sent message is logged at once,
    // written to the service, and takes the service's id; the dialog starts
    // afresh.
    void composeLogsThroughTheService() {
        const auto service = sessionService();
        // The answer carries the id msg-new-140, unlike the one the client gives at first, so the
        // test can see the local entry being replaced.
        service->answer(u"/api/writes/messages"_s,
                        FakeService::Answer::json(QJsonObject{
                            {u"ok"_s, true},
                            {u"entry"_s, QJsonObject{{u"id"_s, u"msg-new-140"_s},
                                                     {u"schoolId"_s, u"sch-nhh"_s},
                                                     {u"channel"_s, u"WhatsApp"_s},
                                                     {u"audience"_s, u"All staff"_s},
                                                     {u"recipients"_s, 12},
                                                     {u"preview"_s, u"Staff briefing"_s},
                                                     {u"status"_s, u"sent"_s},
                                                     {u"sentBy"_s, u"Margaret Kariuki"_s},
                                                     {u"date"_s, u"2026-08-13 10:15"_s}}}}));
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-001"_s));
        Communication screen(f.context);
        ComposeDialog* dialog = screen.composeDialog();
        dialog->openFresh();
        QVERIFY(!dialog->sendButton()->isEnabled());
        // Text made of spaces alone counts as blank, so Send has to stay off.
        dialog->message()->setPlainText(u"   "_s);
        QVERIFY(!dialog->sendButton()->isEnabled());
        dialog->channel()->setCurrentText(u"WhatsApp"_s);
        // Chosen by position and then checked by label. The request further down carries the key
        // "all-staff", not this label.
        dialog->audience()->setCurrentIndex(1);
        QCOMPARE(dialog->audience()->currentText(), u"All staff"_s);
        QCOMPARE(dialog->audience()->itemText(3), u"Form 1 parents"_s);
        // The spaces around the text must be gone from the body that reaches the service.
        dialog->message()->setPlainText(u"  Staff briefing  "_s);
        // Created before the click so that the signal cannot come unobserved.
        QSignalSpy settled(&f.changes, &Changes::settled);
        dialog->sendButton()->click();
        // No event loop has run since the click, so this is the client's own provisional entry,
        // placed at the head of the log.
        QCOMPARE(f.stores.announcements.messageLog.first().id, u"msg-new-101"_s);
        QCOMPARE(dialog->message()->toPlainText(), QString());
        // The channel was set to WhatsApp above, so "Email" shows that the dialog went back to its
        // default and did not just clear the text.
        QCOMPARE(dialog->channel()->currentText(), u"Email"_s);

        QVERIFY(settled.wait(10000));
        const auto request = service->requestsTo("/api/writes/messages").first();
        // The whole object is compared, so an extra field in the request would fail too. Sender,
        // date and id are not sent; they stand in the service's answer.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{u"channel"_s, u"WhatsApp"_s},
                              {u"audience"_s, u"all-staff"_s},
                              {u"body"_s, u"Staff briefing"_s}}));
        // The entry is still first but now bears the service's id; the provisional one has been
        // replaced.
        QCOMPARE(f.stores.announcements.messageLog.first().id, u"msg-new-140"_s);
        QCOMPARE(f.toastTexts().last().first, u"Logged to 12 recipient(s)"_s);
    }

    // The estimate against the credit: 2.40 over a balance of 2.00 turns
    // Send off and says so; enough credit turns it on.
    void estimateAgainstCredit() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-012"_s));
        Communication screen(f.context);
        SmsTab* sms = screen.smsTab();
        // Found by its key, so the position of the template in the list does not matter.
        sms->templateChoice()->setCurrentIndex(sms->templateChoice()->findData(u"announcement"_s));
        sms->recipientChoice()->setCurrentIndex(2); // a student's guardians
        // The group needs a student, and none has been picked yet.
        QVERIFY(!sms->sendButton()->isEnabled());
        // Typing offers matching students as buttons. The first one found is clicked, so the name
        // must match at least one student.
        sms->studentSearch()->setText(u"kevin"_s);
        QPushButton* match = sms->findChild<QPushButton*>(u"smsStudentMatch"_s);
        QVERIFY(match);
        match->click();
        QVERIFY(!sms->sendButton()->isEnabled()); // no announcement text yet
        sms->announcementText()->setPlainText(u"Hi"_s);
        // The chosen student stands for two recipients, which makes 0.80 for each of them and 1.60
        // in all.
        QCOMPARE(sms->summaryLine()->text(), u"2 recipient(s) · estimated KES 1.60"_s);
        QVERIFY(sms->sendButton()->isEnabled());

        // 100 cents is KES 1.00, less than the estimate of 1.60, so Send must go off without any
        // change to the message. refresh() is needed because the stores were changed directly.
        setBalance(f.stores, u"sch-nhh"_s, 100);
        f.school.refresh();
        // The closing tag is part of the expected text, since the label holds rich text while the
        // estimate is over the credit.
        QVERIFY(sms->summaryLine()->text().endsWith(u" — exceeds credit balance</span>"_s));
        QVERIFY(!sms->sendButton()->isEnabled());
        QCOMPARE(screen.findChild<StatCard*>(u"statSmsCredit"_s)->value(), u"KES 1.00"_s);

        sms->recipientChoice()->setCurrentIndex(1); // arrears: the choice clears the student
        sms->thresholdField()->setText(u"-5"_s);
        // A negative threshold makes no valid group, while the empty field checked next stands for
        // a threshold of 0.
        QCOMPARE(sms->chosenGroup(), std::nullopt);
        sms->thresholdField()->setText(QString());
        QCOMPARE(sms->chosenGroup(), std::optional(SmsGroup::arrears(0)));
    }

    // A send of the history opens with its recipients; the picture goes to
    // KITABORA_SCREENSHOTS when that is set.
    void campaignDialog() {
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-012"_s));
        Communication screen(f.context);
        screen.resize(1200, 900);
        const QList<SmsCampaign> campaigns = campaignsFor(f.stores, u"sch-nhh"_s);
        // The checks below use the first campaign, so an empty history has to stop the test here.
        QVERIFY(!campaigns.isEmpty());
        QTableView* history = screen.smsTab()->historyTable();
        QCOMPARE(history->model()->rowCount(), campaigns.size());
        QCOMPARE(history->model()->index(0, 2).data().toString(), campaigns.first().groupLabel);
        // Emitting the signal takes the place of a user's double click or Enter on the first row,
        // which is expected to be the first campaign.
        Q_EMIT history->activated(history->model()->index(0, 0));
        // The dialog is searched for below the screen, so it has to be created with the screen or
        // one of its children as parent.
        auto* dialog = screen.findChild<CampaignDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(),
                 campaigns.first().templateName + u" — "_s + campaigns.first().groupLabel);
        const QStringList texts = labelTexts(dialog);
        // The message is shown as it reads for one person, the first recipient of the campaign.
        QVERIFY(texts.contains(u"As rendered for "_s +
                               campaigns.first().recipients.first().guardianName + u":"_s));
        // An unset variable comes back as an empty string, so an ordinary run writes no pictures.
        const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            dialog->resize(900, 600);
            QVERIFY(dialog->grab().save(folder + u"/dialog-sms-campaign.png"_s));
            screen.findChild<QTabWidget*>(u"communicationTabs"_s)->setCurrentIndex(1);
            // A scroll bar limits the value to its maximum, so a number this large simply means
            // the bottom, where the history is to be pictured.
            screen.findChild<QScrollArea*>(u"smsScroll"_s)->verticalScrollBar()->setValue(10000);
            QVERIFY(screen.grab().save(folder + u"/communication-sms-history.png"_s));
        }
    }

    // Credit is bought by the principal or the bursar only.
    void topUpByRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("principal") << u"usr-001"_s << true;
        QTest::newRow("deputy") << u"usr-002"_s << false;
        QTest::newRow("bursar") << u"usr-012"_s << true;
        QTest::newRow("administrator") << u"usr-013"_s << false;
    }
    void topUpByRole() {
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(user));
        Communication screen(f.context);
        // The button must exist for all four users; the role decides whether it can be pressed,
        // not whether it is there.
        QCOMPARE(screen.smsTab()->topUpButton()->isEnabled(), allowed);
    }

    void invalidTopUp_data() {
        // The three rows differ in why the text is wrong but expect the same toast and an
        // unchanged balance.
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero") << u"0"_s;
        QTest::newRow("negative") << u"-10"_s;
        QTest::newRow("not a number") << u"five hundred"_s;
    }
    void invalidTopUp() {
        QFETCH(QString, typed);
        const auto service = sessionService();
        ScreenFixture f(service->baseUrl());
        QVERIFY(f.signIn(u"usr-012"_s));
        Communication screen(f.context);
        // Read before the click, so the comparison does not depend on how much credit the
        // demonstration school has.
        const qint64 before = creditBalance(f.stores, u"sch-nhh"_s);
        screen.smsTab()->topUpField()->setText(typed);
        screen.smsTab()->topUpButton()->click();
        QCOMPARE(f.toastTexts().last().first, u"Invalid top-up amount"_s);
        QCOMPARE(creditBalance(f.stores, u"sch-nhh"_s), before);
        QVERIFY(service->requestsTo("/api/writes/").isEmpty());
    }
};

QTEST_MAIN(TestCommunication)
#include "tst_communication.moc"
