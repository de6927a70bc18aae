/*
 * Builds the button row and the error label that form dialogs share, appending each to the
 * caller's layout, so the order of the calls is the order on screen.
 */
#include "client/widgets/dialogfooter.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

QPushButton* addDialogFooter(QDialog* dialog, QBoxLayout* layout, const QString& cancelName,
                             const QString& actionText, const QString& actionName) {
    auto* buttons = new QHBoxLayout;
    // The leading stretch takes the spare width and pushes both buttons to the right.
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Cancel"_s, dialog);
    cancel->setObjectName(cancelName);
    cancel->setAccessibleName(u"Cancel"_s);
    cancel->setProperty("variant", u"outline"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* action = new QPushButton(actionText, dialog);
    action->setObjectName(actionName);
    action->setAccessibleName(actionText);
    // Enter pressed in a field of the dialog triggers this button.
    action->setDefault(true);
    buttons->addWidget(action);
    layout->addLayout(buttons);
    return action;
}

QLabel* addDialogError(QDialog* dialog, QBoxLayout* layout, const QString& objectName) {
    auto* error = new QLabel(dialog);
    error->setObjectName(objectName);
    error->setWordWrap(true);
    // Hidden explicitly, so that showing the dialog does not reveal it; the caller must set the
    // text and show it.
    error->hide();
    layout->addWidget(error);
    return error;
}

} // namespace kitabora
