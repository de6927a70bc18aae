/*
 * Drives the account buttons through a real client window connected to a real service, to check
 * who sees them and what adding, suspending and resetting a password do. signInAs builds a new
 * harness, signs in and creates the buttons, so each test calls it first. A test then picks an
 * account through m_selected, clicks, and waits with settled until the service has answered before
 * it reads the store, the dialogs or the toasts.
 */
#include "client/api/apiclient.h"
#include "client/frame/appcontext.h"
#include "client/screens/settings/accountactions.h"
#include "client/screens/settings/adduserdialog.h"
#include "client/screens/settings/onetimepassworddialog.h"
#include "clientharness.h"
#include "core/access/users.h"
#include "core/store/stores.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using testing::ClientHarness;
using testing::toastTitles;

namespace {

// With KITABORA_SCREENSHOTS set to a folder, a picture of the widget goes there.
void save(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Lets pending layout and paint events run first, so the picture shows the finished widget.
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    // QVERIFY returns from this helper only: the test is marked as failed, but the caller carries
    // on.
    QVERIFY(widget.grab().save(QDir(folder).filePath(name)));
}

} // namespace

// The account buttons of the Users tab against the real service.
class TestAccountActions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientHarness> m_harness;
    // The buttons read this through the callback given to them, so setting it before a click is
    // enough to change the account.
    QString m_selected;
    QWidget* m_actions = nullptr;

    // The order matters: the window takes its address from the started service, and the buttons
    // need the signed-in user's data. The new harness has its own in-memory database and settings
    // folder, so nothing carries over from an earlier test. m_actions is valid only as long as
    // this window.
    void signInAs(const QString& userId) {
        m_harness = std::make_unique<ClientHarness>();
        QVERIFY(m_harness->startService());
        m_harness->openWindow();
        QVERIFY(m_harness->signIn(userId));
        QTRY_VERIFY(m_harness->window().user().dataReady());
        m_actions = createAccountActions(
            m_harness->window().context(), [this] { return m_selected; }, &m_harness->window());
    }
    QPushButton* button(const QString& name) const {
        return m_actions->findChild<QPushButton*>(name);
    }
    const AppUser* account(const QString& id) const {
        return userById(m_harness->window().stores(), id);
    }
    // Settled means answered, whether the change was accepted or refused, so the tests still check
    // the outcome afterwards.
    bool settled() const {
        return QTest::qWaitFor(
            [this] { return m_harness->window().context().changes.pending() == 0; }, 20000);
    }

private Q_SLOTS:
    void onlyThoseWhoEditSettingsSeeThem_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("principal") << u"usr-001"_s << true;
        QTest::newRow("administrator") << u"usr-013"_s << true;
        QTest::newRow("bursar") << u"usr-012"_s << false;
    }
    void onlyThoseWhoEditSettingsSeeThem() {
        QFETCH(QString, userId);
        QFETCH(bool, shown);
        signInAs(userId);
        // isVisibleTo asks whether the buttons would show if the window does, so the result does
        // not depend on the window being on screen.
        QCOMPARE(m_actions->isVisibleTo(&m_harness->window()), shown);
    }

    void addingAUserShowsItsOneTimePasswordOnce() {
        signInAs(u"usr-001"_s);
        const qsizetype before = m_harness->window().stores().users.users.size();
        QTest::mouseClick(button(u"addUser"_s), Qt::LeftButton);
        auto* dialog = m_actions->findChild<AddUserDialog*>();
        QVERIFY(dialog);
        dialog->nameField()->setText(u"Ruth Chebet"_s);
        dialog->emailField()->setText(u"not an e-mail"_s);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        // An address that is not valid keeps the dialog open with an error, and the same dialog is
        // then corrected and sent.
        QVERIFY(dialog->errorLabel()->isVisibleTo(dialog));
        dialog->emailField()->setText(u"ruth@example.ke"_s);
        dialog->roleSelect()->setCurrentIndex(dialog->roleSelect()->findData(u"bursar"_s));
        save(*dialog, u"settings-add-user-dialog.png"_s);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QVERIFY(settled());
        const QList<AppUser>& users = m_harness->window().stores().users.users;
        QCOMPARE(users.size(), before + 1);
        // An id starting with usr-new would mean the entry made by the client was not replaced by
        // the one from the service.
        QVERIFY(!users.last().id.startsWith(u"usr-new"_s));
        QCOMPARE(users.last().role, u"bursar"_s);
        // The password dialog may appear a little after the change has settled, so this waits for
        // it.
        QTRY_VERIFY(m_actions->findChild<OneTimePasswordDialog*>());
        QCOMPARE(m_actions->findChild<OneTimePasswordDialog*>()->passwordLabel()->text().size(),
                 19);
        save(*m_actions->findChild<OneTimePasswordDialog*>(), u"settings-one-time-password.png"_s);
        QVERIFY(toastTitles(m_harness->window()).contains(u"User added"_s));
    }

    void suspendingAndRefusals() {
        signInAs(u"usr-001"_s);
        m_selected = u"usr-011"_s;
        QTest::mouseClick(button(u"suspendUser"_s), Qt::LeftButton);
        // The client changes its store before the service replies; the same check after settled
        // shows that the reply kept the change.
        QCOMPARE(account(u"usr-011"_s)->status, u"suspended"_s); // at once
        QVERIFY(settled());
        QCOMPARE(account(u"usr-011"_s)->status, u"suspended"_s);
        QCOMPARE(m_harness->window().api().requestsInFlight(), 0);

        // The service refuses a change of one's own status: the store is put back.
        m_selected = u"usr-001"_s;
        QTest::mouseClick(button(u"suspendUser"_s), Qt::LeftButton);
        QVERIFY(settled());
        QCOMPARE(account(u"usr-001"_s)->status, u"active"_s);
        QVERIFY(toastTitles(m_harness->window()).contains(u"Could not suspend the user"_s));

        m_selected = u"usr-011"_s;
        QTest::mouseClick(button(u"resetPassword"_s), Qt::LeftButton);
        QVERIFY(settled());
        QTRY_VERIFY(m_actions->findChild<OneTimePasswordDialog*>());
    }
};

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestAccountActions)
#include "tst_accountactions.moc"
