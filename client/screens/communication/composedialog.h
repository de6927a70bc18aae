#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kitabora {

struct AppContext;

// "Compose Message": an e-mail or WhatsApp message logged for an audience
// of the school. Cancel keeps what was typed; Send logs it through the
// school service and starts afresh.
class ComposeDialog : public QDialog {
    Q_OBJECT
public:
    ComposeDialog(AppContext& context, QWidget* parent = nullptr);

    // Opens with the audiences of the current school.
    void openFresh();

    QComboBox* channel() const { return m_channel; }
    QComboBox* audience() const { return m_audience; }
    QPlainTextEdit* message() const { return m_message; }
    QPushButton* sendButton() const { return m_send; }

private:
    void fillAudiences();
    void send();
    void reset();

    AppContext& m_context;
    QComboBox* m_channel;
    QComboBox* m_audience;
    QPlainTextEdit* m_message;
    QPushButton* m_send;
    QString m_schoolId; // whose classes the audiences list
};

} // namespace kitabora
