/*
 * Lets the user edit where the client connects and applies the result. The constructor fills the
 * fields from the running client and the settings, and save() then works in a fixed order: check
 * the address, apply the connection to the client, write the settings, and last hand over any new
 * key. The first two steps can stop the save with a message, while the key's result arrives later
 * through a callback that decides whether the dialog closes.
 */
#include "client/frame/connectiondialog.h"

#include "client/api/accesskeystore.h"
#include "client/api/apiclient.h"
#include "client/api/connectionsettings.h"
#include "client/widgets/dialogfooter.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QLineEdit* field(const QString& objectName, const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(name);
    return edit;
}

} // namespace

ConnectionDialog::ConnectionDialog(ApiClient& api, QSettings& settings, AccessKeyStore& keys,
                                   const QString& builtInAddress, QWidget* parent)
    : QDialog(parent)
    , m_api(api)
    , m_settings(settings)
    , m_keys(keys) {
    setObjectName(u"connectionDialog"_s);
    setWindowTitle(u"Connection"_s);
    setModal(true);
    setMinimumWidth(480);
    // Only the authority file is taken from this; the address field shows api.baseUrl(), the
    // address the client has now.
    const ConnectionSettings current = readConnection(settings, builtInAddress);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(u"Where this computer finds the school service. The access key is "
                             u"kept in the desktop keyring."_s,
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_address = field(u"serviceAddressField"_s, u"Service address"_s, this);
    m_address->setText(api.baseUrl());
    form->addRow(u"Service address"_s, m_address);
    m_key = field(u"accessKeyField"_s, u"Access key"_s, this);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(u"Leave empty to keep the current key"_s);
    form->addRow(u"Access key"_s, m_key);
    m_authority = field(u"authorityField"_s, u"School certificate authority"_s, this);
    m_authority->setText(current.authorityFile);
    m_authority->setPlaceholderText(u"Optional: the school's own CA (PEM)"_s);
    auto* browse = new QPushButton(u"Browse…"_s, this);
    browse->setObjectName(u"browseAuthority"_s);
    browse->setAccessibleName(u"Browse…"_s);
    browse->setProperty("variant", u"outline"_s);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, u"School certificate authority"_s, QString(),
                                         u"Certificates (*.pem *.crt);;All files (*)"_s);
        if (!chosen.isEmpty())
            m_authority->setText(chosen);
    });
    auto* authorityRow = new QHBoxLayout;
    authorityRow->addWidget(m_authority, 1);
    authorityRow->addWidget(browse);
    form->addRow(u"School certificate authority"_s, authorityRow);
    layout->addLayout(form);

    m_error = new QLabel(this);
    m_error->setObjectName(u"connectionError"_s);
    m_error->setWordWrap(true);
    m_error->setProperty("tone", u"destructive"_s);
    m_error->hide();
    layout->addWidget(m_error);

    m_save = addDialogFooter(this, layout, u"cancelConnection"_s, u"Save"_s, u"saveConnection"_s);
    connect(m_save, &QPushButton::clicked, this, &ConnectionDialog::save);
}

void ConnectionDialog::showError(const QString& text) {
    m_error->setText(text);
    // An empty text hides the label, so it takes no room in the layout.
    m_error->setVisible(!text.isEmpty());
}

void ConnectionDialog::save() {
    const ConnectionSettings chosen{m_address->text().trimmed(), m_authority->text().trimmed()};
    if (const std::optional<QString> problem = addressProblem(chosen.address)) {
        showError(*problem);
        return;
    }
    QString error;
    // The settings are written only after this succeeds, so a connection the client could not
    // apply is not stored for the next start.
    if (!applyConnection(m_api, chosen, &error)) {
        showError(error);
        return;
    }
    writeConnection(m_settings, chosen);
    // The text is copied before the field is cleared. Trimming makes a key of blanks count as
    // empty, which leaves the current key alone.
    const QByteArray key = m_key->text().trimmed().toUtf8();
    m_key->clear();
    if (key.isEmpty()) {
        accept();
        Q_EMIT connectionSaved();
        return;
    }
    m_api.setAccessKey(key);
    // Save stays disabled until the keyring answers, so a second click cannot start another write
    // meanwhile.
    m_save->setEnabled(false);
    // The callback may run after the dialog has been destroyed. The QPointer is null by then, and
    // the callback returns without touching any member or sending connectionSaved().
    QPointer<ConnectionDialog> self(this);
    m_keys.write(key, [self](const QString& failure) {
        if (!self)
            return;
        self->m_save->setEnabled(true);
        if (!failure.isEmpty()) {
            // The key is in use until the client closes; say that it will
            // have to be entered again next time.
            self->showError(u"The access key is in use now but could not be kept in the "
                            u"keyring: "_s +
                            failure);
            // The dialog stays open to show the message, but the signal still goes out because the
            // client already has the new address and key.
            Q_EMIT self->connectionSaved();
            return;
        }
        self->accept();
        Q_EMIT self->connectionSaved();
    });
}

} // namespace kitabora
