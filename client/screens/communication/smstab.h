#pragma once

#include "core/communication/sms.h"
#include "core/communication/smsgroups.h"
#include "core/people/students.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class FlowLayout;
class RecordTableModel;
class StatCard;

// The SMS tab of the Communication screen: the credit and delivery figures,
// the "Compose SMS" card with its live estimate, buying credit, and the
// school's sends with their per-recipient statuses. Sends and top-ups are
// writes: the school service sends through its gateway and keeps the credit.
class SmsTab : public QWidget {
    Q_OBJECT
public:
    explicit SmsTab(AppContext& context, QWidget* parent = nullptr);

    // Everything is read again from the stores.
    void recompute();

    // The group the card addresses now; nothing while it is invalid.
    std::optional<SmsGroup> chosenGroup() const;
    QString chosenTemplate() const;
    void openCampaign(const SmsCampaign& campaign);

    QComboBox* templateChoice() const { return m_template; }
    QComboBox* recipientChoice() const { return m_recipients; }
    QLineEdit* thresholdField() const { return m_threshold; }
    QLineEdit* studentSearch() const { return m_search; }
    QPlainTextEdit* announcementText() const { return m_announcement; }
    QLabel* summaryLine() const { return m_summary; }
    QPushButton* sendButton() const { return m_send; }
    QLineEdit* topUpField() const { return m_topUpAmount; }
    QPushButton* topUpButton() const { return m_topUp; }
    QTableView* historyTable() const { return m_historyTable; }

private:
    QWidget* buildComposeCard();
    QWidget* buildTopUpCard();
    QWidget* buildHistoryCard();

    void refillChoices();
    void updateTemplate();
    void updateRecipients();
    void updateEstimate();
    void fillStudentMatches();
    void chooseStudent(const Student& student);
    void fillHistory();
    void send();
    void topUp();

    AppContext& m_context;
    QString m_schoolId;
    StatCard* m_credit = nullptr;
    StatCard* m_messaged = nullptr;
    StatCard* m_delivered = nullptr;
    StatCard* m_failed = nullptr;

    QComboBox* m_template = nullptr;
    FlowLayout* m_chips = nullptr;
    QComboBox* m_recipients = nullptr;
    QWidget* m_thresholdRow = nullptr;
    QLineEdit* m_threshold = nullptr;
    QWidget* m_studentRow = nullptr;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_matches = nullptr;
    QWidget* m_chosenRow = nullptr;
    QLabel* m_chosenName = nullptr;
    QLabel* m_chosenDetail = nullptr;
    std::optional<Student> m_chosen;
    QWidget* m_announcementRow = nullptr;
    QPlainTextEdit* m_announcement = nullptr;
    QWidget* m_previewRow = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_send = nullptr;
    bool m_sending = false;

    QLineEdit* m_topUpAmount = nullptr;
    QPushButton* m_topUp = nullptr;

    QStackedWidget* m_historyStack = nullptr;
    QTableView* m_historyTable = nullptr;
    RecordTableModel* m_history = nullptr;
    QList<SmsCampaign> m_campaigns;
};

} // namespace kitabora
