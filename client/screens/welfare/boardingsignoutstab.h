#pragma once

#include "core/welfare/boardingregister.h"

#include <QWidget>

class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class Badge;
class RecordTableModel;

// Who is off the compound right now, each with a Sign in button, and the
// school's whole sign-out history below.
class BoardingSignOutsTab : public QWidget {
    Q_OBJECT
public:
    explicit BoardingSignOutsTab(AppContext& context, QWidget* parent = nullptr);

    void recompute(const QString& schoolId);
    const QList<SignOutRecord>& out() const { return m_out; }
    const QList<SignOutRecord>& history() const { return m_history; }

private:
    Badge* lateBadge(const QString& recordId) const;

    AppContext& m_context;
    QList<SignOutRecord> m_out;
    QList<SignOutRecord> m_history;
    QStackedWidget* m_outStack;
    QTableView* m_outTable;
    RecordTableModel* m_outModel;
    QTableView* m_historyTable;
    RecordTableModel* m_historyModel;
};

} // namespace kitabora
