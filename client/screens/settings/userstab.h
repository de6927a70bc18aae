#pragma once

#include "core/access/users.h"

#include <QWidget>

class QHBoxLayout;
class QTableView;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// The school's user accounts in store order, with a bar above the table for
// the account actions.
class UsersTab : public QWidget {
    Q_OBJECT
public:
    explicit UsersTab(AppContext& context, QWidget* parent = nullptr);

    // Add user, Reset password and Suspend / Reactivate, for those who may.
    QWidget* actionsBar() const { return m_actionsBar; }
    QHBoxLayout* actionsLayout() const { return m_actionsLayout; }
    QTableView* table() const { return m_table; }
    const QList<AppUser>& users() const { return m_users; }
    void recompute();

private:
    AppContext& m_context;
    QList<AppUser> m_users;
    QWidget* m_actionsBar;
    QHBoxLayout* m_actionsLayout;
    QTableView* m_table;
    RecordTableModel* m_model;
};

} // namespace kitabora
