#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;

namespace kitabora {

// The row that closes a form dialog: "Cancel" (outlined, rejects the
// dialog) and then the dialog's own action, the default button. Returns the
// action button for the caller to connect; `actionText` is also its
// accessible name.
QPushButton* addDialogFooter(QDialog* dialog, QBoxLayout* layout, const QString& cancelName,
                             const QString& actionText, const QString& actionName);

// A wrapping label under the form for the reason a dialog refuses its input;
// hidden until there is one.
QLabel* addDialogError(QDialog* dialog, QBoxLayout* layout, const QString& objectName);

} // namespace kitabora
