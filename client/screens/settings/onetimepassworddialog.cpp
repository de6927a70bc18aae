/*
 * Builds a modal dialog that shows an account name and its password once, in large monospaced
 * type, with a button that copies it and one that closes. The constructor does all the work and
 * leaves showing the dialog to the caller. The password is kept only as the text of m_password,
 * which the Copy button reads back.
 */
#include "client/screens/settings/onetimepassworddialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

OneTimePasswordDialog::OneTimePasswordDialog(const QString& accountName, const QString& password,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"oneTimePasswordDialog"_s);
    setWindowTitle(u"One-time password"_s);
    setModal(true);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(u"One-time password for "_s + accountName, this);
    heading->setObjectName(u"oneTimePasswordHeading"_s);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    m_password = new QLabel(password, this);
    m_password->setObjectName(u"oneTimePassword"_s);
    m_password->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_password->setProperty("code", true);
    QFont mono = m_password->font();
    // The style hint lets Qt pick another fixed-width font where no family called "monospace"
    // exists. The size is relative to the label's own font, so 10 pt becomes 14 pt.
    mono.setFamily(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(mono.pointSizeF() * 1.4);
    m_password->setFont(mono);
    layout->addWidget(m_password, 0, Qt::AlignHCenter);
    auto* note = new QLabel(u"It is shown only now. Give it to "_s + accountName +
                                u", who signs in with it and then chooses a password of their "
                                u"own under Change password."_s,
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* copy = new QPushButton(u"Copy"_s, this);
    copy->setObjectName(u"copyOneTimePassword"_s);
    copy->setAccessibleName(u"Copy"_s);
    copy->setProperty("variant", u"outline"_s);
    // Reads the label at the time of the click, so what is copied is what is shown, and no second
    // copy of the password is captured here.
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_password->text()); });
    buttons->addWidget(copy);
    auto* done = new QPushButton(u"Done"_s, this);
    done->setObjectName(u"closeOneTimePassword"_s);
    done->setAccessibleName(u"Done"_s);
    // As the default button, Done also answers the Enter key.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);
}

} // namespace kitabora
