#pragma once

#include "core/school/structure.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kitabora {

struct AppContext;
class Switch;

// The preferences that switch features on and off for the school: the
// staff start time, the parent portal, boarding, the exam-clearance flag
// and its threshold, and the notification preferences.
class PreferencesTab : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesTab(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* startTime() const { return m_startTime; }
    QPushButton* saveStartTimeButton() const { return m_saveStartTime; }
    Switch* portalSwitch() const { return m_portal; }
    Switch* boardingSwitch() const { return m_boarding; }
    Switch* clearanceSwitch() const { return m_clearance; }
    QLineEdit* threshold() const { return m_threshold; }
    QPushButton* saveThresholdButton() const { return m_saveThreshold; }
    // "absenceSms", "feeReminders", "resultsRelease" or "adminDigest".
    Switch* notificationSwitch(const QString& member) const;
    QPushButton* saveNotificationsButton() const { return m_saveNotifications; }

    // Rereads what the user is not editing from the school's settings.
    void recompute();
    // Each checks what it saves; false when refused here.
    bool saveStartTime();
    bool saveThreshold();
    void saveNotifications();

private:
    QWidget* startTimeCard();
    QWidget* switchCard(const QString& title, const QString& label, const QString& explanation,
                        Switch* toggle, QWidget* extra = nullptr);
    QWidget* notificationsCard();
    void setSwitch(Switch* toggle, bool on);
    void toggled(const QString& member, bool on);
    void updateEnabled();
    SchoolSettings stored() const;

    AppContext& m_context;
    QString m_schoolId;
    bool m_editable = false;
    bool m_timeEdited = false;
    bool m_thresholdEdited = false;
    bool m_notificationsEdited = false;
    NotificationPrefs m_notifications; // the working copy
    QLineEdit* m_startTime;
    QPushButton* m_saveStartTime;
    Switch* m_portal;
    Switch* m_boarding;
    Switch* m_clearance;
    QLineEdit* m_threshold;
    QPushButton* m_saveThreshold;
    QList<Switch*> m_notificationSwitches;
    QPushButton* m_saveNotifications;
};

} // namespace kitabora
