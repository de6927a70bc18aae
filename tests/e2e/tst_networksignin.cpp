/*
 * Sets up a school from nothing and signs in to it from the client's window. Before the tests,
 * openssl makes the certificates, the init command creates the database and prints a password, and
 * the service starts with both. The two tests share that service, but each opens a window with a
 * settings file of its own and fills in the Connection dialog. Without the school's authority no
 * accounts come from the service; with it the principal is refused once, signs in and logs out.
 */
#include "client/frame/connectiondialog.h"
#include "client/frame/gate.h"
#include "client/frame/mainwindow.h"
#include "client/frame/passwordprompt.h"
#include "client/frame/signinpicker.h"
#include "client/session/usercontext.h"
#include "server/auth/initcommand.h"
#include "server/http/schoolservice.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// A certificate authority of the school's own and a service certificate it
// signed for this computer, made with the openssl program.
bool makeCertificates(const QDir& folder, QString* problem) {
    // Gives an empty string when the program is not on the search path. The reason goes to the
    // caller, which skips the tests instead of failing them.
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
    if (openssl.isEmpty()) {
        *problem = u"openssl is not installed"_s;
        return false;
    }
    QFile extensions(folder.filePath(u"service.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // Names the address and the host the service certificate is valid for. A TLS client compares
    // the host it connects to with such entries and refuses a certificate that does not fit.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extensions.close();
    // The order matters: the last step signs service.csr with ca.pem and ca.key, which the first
    // two have to write. With -nodes the keys are stored without a passphrase, so openssl does not
    // stop to ask for one.
    const QList<QStringList> steps{
        {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, u"ca.key"_s,
         u"-out"_s, u"ca.pem"_s, u"-days"_s, u"30"_s, u"-subj"_s, u"/CN=Kilima School CA"_s},
        {u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, u"service.key"_s,
         u"-out"_s, u"service.csr"_s, u"-subj"_s, u"/CN=127.0.0.1"_s},
        {u"x509"_s, u"-req"_s, u"-in"_s, u"service.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
         u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"service.pem"_s, u"-days"_s, u"30"_s,
         u"-extfile"_s, u"service.ext"_s},
    };
    for (const QStringList& step : steps) {
        QProcess process;
        // The steps use bare file names, so they have to run inside the folder.
        process.setWorkingDirectory(folder.path());
        process.start(openssl, step);
        // Also catches a program that could not be started, since waiting then gives false. Later
        // steps need the files of earlier ones, so the first failure ends the work.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            *problem = QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
    }
    return true;
}

// With KITABORA_SCREENSHOTS set to a folder, a picture of the widget goes there.
void save(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("KITABORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    // A failed check here is recorded but leaves this function only; the calling test goes on.
    QVERIFY(widget.grab().save(QDir(folder).filePath(name)));
}

} // namespace

// A school's own database served over TLS with an access key; a client
// reaches it through the Connection dialog and signs in with a password.
class TestNetworkSignIn : public QObject {
    Q_OBJECT

private:
    // Holds the certificates, the database and the clients' settings. Declared before the service,
    // it is destroyed after it, so these files stay in place as long as the service does.
    QTemporaryDir m_folder;
    std::unique_ptr<SchoolService> m_service;
    // Set once by initTestCase() from what the init command prints; the principal's sign-in needs
    // it.
    QString m_password;

    // The settings go into the test's folder, so the user's own are neither read nor changed. A
    // name not used before gives a client on its first start. The window takes over the settings
    // object, and the caller owns the window.
    std::unique_ptr<MainWindow> openWindow(const QString& settingsName) {
        auto window = std::make_unique<MainWindow>(
            u"http://127.0.0.1:9"_s, // the build's address: nothing listens there
            std::make_unique<QSettings>(m_folder.filePath(settingsName), QSettings::IniFormat));
        window->show();
        return window;
    }

    // Returns once the picker has loaded its accounts, which also happens when the service was
    // refused. Callers therefore have to ask listedByService() to learn how it went. Inside this
    // class the name hides QObject::connect.
    void connect(SignInPicker& picker, const QString& authority) {
        auto* dialog = qobject_cast<ConnectionDialog*>(picker.openConnection());
        QVERIFY(dialog);
        dialog->addressField()->setText(m_service->baseUrl().toString());
        dialog->keyField()->setText(u"school-access-key-0123456789"_s);
        dialog->authorityField()->setText(authority);
        save(*dialog, u"signin-connection-dialog.png"_s);
        // Set up before the click so that a signal sent straight away is not missed.
        QSignalSpy loaded(&picker, &SignInPicker::accountsLoaded);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(20000));
    }

private Q_SLOTS:
    // Runs once before the tests. A skip in here skips them all, since none can do without the
    // certificates.
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        QString problem;
        if (!makeCertificates(QDir(m_folder.path()), &problem))
            QSKIP(qPrintable(u"No certificates: "_s + problem));
        QString printed;
        QString errors;
        QTextStream out(&printed);
        QTextStream err(&errors);
        // Runs inside the test's process with streams that write to strings, so the printed
        // password can be read back. Zero means success.
        QCOMPARE(runInitCommand({u"kitabora-service"_s, u"init"_s, u"--database"_s,
                                 m_folder.filePath(u"school.sqlite"_s), u"--school-name"_s,
                                 u"Kilima Secondary"_s, u"--school-code"_s, u"kil"_s,
                                 u"--principal-name"_s, u"Grace Wanjiru"_s, u"--principal-email"_s,
                                 u"grace@kilima.ac.ke"_s},
                                out, err),
                 0);
        // Skips what stands between the label and the colon and takes the run of characters up to
        // the next space: "One-time password for the principal: abc123" would give abc123. Without
        // a match the result is empty, which the next check reports.
        m_password =
            QRegularExpression(u"One-time password[^:]*: (\\S+)"_s).match(printed).captured(1);
        QVERIFY(!m_password.isEmpty());

        ServiceOptions options;
        // Port 0 lets the system pick a free one, so the address has to be asked from the service
        // once it has started.
        options.port = 0;
        options.database = m_folder.filePath(u"school.sqlite"_s);
        options.tlsCertificatePath = m_folder.filePath(u"service.pem"_s);
        options.tlsKeyPath = m_folder.filePath(u"service.key"_s);
        // The same key that connect() types into the dialog.
        options.accessKey = "school-access-key-0123456789";
        m_service = std::make_unique<SchoolService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        QCOMPARE(m_service->baseUrl().scheme(), u"https"_s);
    }

    // Address and key are right and just the authority is left empty, so the unknown certificate
    // is what keeps the accounts away.
    void aCertificateOfAnUnknownAuthorityIsRefused() {
        auto window = openWindow(u"untrusting.ini"_s);
        SignInPicker& picker = *window->gate().picker();
        connect(picker, QString());
        QVERIFY(!picker.listedByService());
    }

    void theSchoolsAuthorityAndKeyLetThePrincipalSignIn() {
        auto window = openWindow(u"client.ini"_s);
        SignInPicker& picker = *window->gate().picker();
        QVERIFY(picker.connectionButton()->isVisibleTo(&picker));
        connect(picker, m_folder.filePath(u"ca.pem"_s));
        QVERIFY(picker.listedByService());
        QVERIFY(picker.accounts().passwordRequired);
        // The init command was given one person, the principal, so one button is expected.
        QCOMPARE(picker.userButtons().size(), 1);

        // A wrong password first: the picker says so and nobody is signed in.
        QTest::mouseClick(picker.userButtons().first(), Qt::LeftButton);
        QTRY_VERIFY(picker.passwordPrompt());
        picker.passwordPrompt()->field()->setText(u"not-the-password"_s);
        window->resize(1024, 640);
        save(*window, u"signin-password-picker-minimum.png"_s);
        save(*picker.passwordPrompt(), u"signin-password-prompt.png"_s);
        QTest::mouseClick(picker.passwordPrompt()->signInButton(), Qt::LeftButton);
        // The answer comes over the network, so the error is waited for. The check for no session
        // comes after it, when the attempt is known to be over.
        QTRY_VERIFY_WITH_TIMEOUT(window->user().error().has_value(), 20000);
        QCOMPARE(window->user().error()->message, u"Wrong user or password"_s);
        QVERIFY(!window->user().session());

        // The second attempt starts from the user's button again and fetches the prompt anew
        // instead of keeping a pointer to the first.
        QTest::mouseClick(picker.userButtons().first(), Qt::LeftButton);
        QTRY_VERIFY(picker.passwordPrompt());
        picker.passwordPrompt()->field()->setText(m_password);
        QTest::mouseClick(picker.passwordPrompt()->signInButton(), Qt::LeftButton);
        // Waits for the data and not just for an accepted password, so the user's record is there
        // to be compared.
        QTRY_VERIFY_WITH_TIMEOUT(window->user().dataReady(), 20000);
        QCOMPARE(window->user().user()->name, u"Grace Wanjiru"_s);
        QVERIFY(!window->user().sessionToken().isEmpty());

        // The address stays for the next start; the key never reaches the file.
        QSettings stored(m_folder.filePath(u"client.ini"_s), QSettings::IniFormat);
        QCOMPARE(stored.value(u"kitabora.serviceAddress"_s).toString(),
                 m_service->baseUrl().toString());
        // Searches the raw text of the file, so the key would be found whatever setting it was
        // stored under.
        QFile file(m_folder.filePath(u"client.ini"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("school-access-key"));

        // The token is checked without waiting, so it has to be gone when logout() returns.
        window->user().logout();
        QVERIFY(window->user().sessionToken().isEmpty());
    }
};

QTEST_MAIN(TestNetworkSignIn)
#include "tst_networksignin.moc"
