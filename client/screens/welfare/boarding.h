/*
 * Declares the boarding page, which owns its cards, tabs and dialogs through Qt's parent tree and
 * keeps plain pointers to them.
 */
#pragma once

#include <QWidget>

class QTabWidget;

namespace kitabora {

struct AppContext;
class BoardingBedsTab;
class BoardingDormitoriesTab;
class BoardingFeesTab;
class BoardingSignOutsTab;
class DormitoryDialog;
class PageHeader;
class SignOutDialog;
class StatCard;

// The school's dormitories, who sleeps in which bed, and the register of
// boarders leaving and returning to the compound.
class Boarding : public QWidget {
    Q_OBJECT
public:
    explicit Boarding(AppContext& context, QWidget* parent = nullptr);

    BoardingDormitoriesTab* dormitoriesTab() const { return m_dormitories; }
    BoardingBedsTab* bedsTab() const { return m_beds; }
    BoardingSignOutsTab* signOutsTab() const { return m_signOuts; }
    BoardingFeesTab* feesTab() const { return m_fees; }
    QTabWidget* tabs() const { return m_tabs; }

    // Returns null for an id that is not among the school's dormitories. The dialog deletes itself
    // on closing, so the pointer must not be kept beyond that.
    DormitoryDialog* openDormitory(const QString& dormitoryId);
    // Returns the same dialog on every call.
    SignOutDialog* openSignOut();

private:
    void recompute();

    AppContext& m_context;
    // Empty until the first recompute(), which sets it to the current school.
    QString m_schoolId;
    PageHeader* m_header = nullptr;
    StatCard* m_boarders = nullptr;
    StatCard* m_occupancy = nullptr;
    StatCard* m_signedOut = nullptr;
    StatCard* m_awaiting = nullptr;
    QTabWidget* m_tabs = nullptr;
    BoardingDormitoriesTab* m_dormitories = nullptr;
    BoardingBedsTab* m_beds = nullptr;
    BoardingSignOutsTab* m_signOuts = nullptr;
    BoardingFeesTab* m_fees = nullptr;
    // Null until the first openSignOut(); check it before use.
    SignOutDialog* m_signOutDialog = nullptr;
};

} // namespace kitabora
