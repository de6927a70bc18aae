#pragma once

#include <QDialog>

class QPushButton;

namespace kitabora {

struct AppContext;

// Shows what telling the guardian by SMS would send and cost before it is
// sent: the recipient, the text, the cost and the credit left. Sending
// closes the dialog; the toast follows the service's answer.
class ConductSmsDialog : public QDialog {
    Q_OBJECT
public:
    ConductSmsDialog(AppContext& context, const QString& recordId, QWidget* parent = nullptr);

    QPushButton* sendButton() const { return m_send; }

private:
    QPushButton* m_send;
};

// Opens the dialog for the record (the caller has checked the offer applies).
void offerConductSms(AppContext& context, const QString& recordId, QWidget* parent);

// The label of the button that opens it ("&" doubled: it is not a shortcut).
QString conductSmsButtonText();

} // namespace kitabora
