#pragma once

#include "core/communication/announcements.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kitabora {

struct AppContext;
class ComposeDialog;
class PageHeader;
class RecordTableModel;
class SmsTab;
class StatCard;

// The school's notices, and for those who may message parents
// ("action:compose-message") the SMS tab and the message log as well. The
// same screen serves "/communication" and "/announcements": what it offers
// follows the acting user's right, not the route.
class Communication : public QWidget {
    Q_OBJECT
public:
    explicit Communication(AppContext& context, QWidget* parent = nullptr);

    ComposeDialog* composeDialog() const { return m_compose; }
    SmsTab* smsTab() const { return m_sms; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildAnnouncementsTab();
    QWidget* buildMessageLogTab();
    bool canCompose() const;

    void recompute();
    void layOutAnnouncements();
    void fillMessageLog();

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    QPushButton* m_composeButton = nullptr;
    ComposeDialog* m_compose = nullptr;
    StatCard* m_announcementCount = nullptr;
    StatCard* m_messagesSent = nullptr;
    StatCard* m_recipientsReached = nullptr;
    StatCard* m_failedDeliveries = nullptr;
    StatCard* m_pinned = nullptr;
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_announcementStack = nullptr;
    QGridLayout* m_announcementGrid = nullptr;
    int m_announcementColumns = 0;
    SmsTab* m_sms = nullptr;
    QStackedWidget* m_logStack = nullptr;
    RecordTableModel* m_log = nullptr;
    QList<Announcement> m_announcements;
};

} // namespace kitabora
