/*
 * Shows the current school's accounts in a table, with a bar of account buttons above it. The
 * constructor only lays out the widgets; the rows come from recompute(), which is called from
 * outside. It fills m_users and hands the same list to the model, so a table row number is also an
 * index into m_users. The buttons rely on this to find the selected account.
 */
#include "client/screens/settings/userstab.h"

#include "client/frame/appcontext.h"
#include "client/screens/settings/accountactions.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/access/roles.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Raises the first character only and leaves the rest as it is: "invited" becomes "Invited".
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Any status other than "active" and "invited", an empty one included, gets the destructive badge.
BadgeVariant statusVariant(const AppUser& u) {
    if (u.status == u"active")
        return BadgeVariant::Neutral;
    if (u.status == u"invited")
        return BadgeVariant::Outline;
    return BadgeVariant::Destructive;
}

} // namespace

UsersTab::UsersTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_actionsBar(new QWidget)
    , m_actionsLayout(new QHBoxLayout(m_actionsBar))
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this)) {
    setObjectName(u"usersTab"_s);
    m_actionsBar->setObjectName(u"usersActionsBar"_s);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(8);
    // The stretch goes in first and the buttons are inserted before it, so they stay at the left
    // and the stretch takes the spare width.
    m_actionsLayout->addStretch(1);
    // The buttons act on the account of the selected row.
    m_actionsLayout->insertWidget(0, createAccountActions(
                                         context,
                                         [this] {
                                             // Without a current row the index is invalid and its
                                             // row is -1, which gives an empty id. Sorting or
                                             // filtering the view apart from m_users would make
                                             // the buttons act on another account.
                                             const int row = m_table->currentIndex().row();
                                             return row >= 0 && row < m_users.size()
                                                        ? m_users.at(row).id
                                                        : QString();
                                         },
                                         m_actionsBar));

    auto* card = new Card(u"User Accounts"_s);
    card->setObjectName(u"userAccountsCard"_s);
    setUpRecordTable(m_table, m_model, u"usersTable"_s, u"User Accounts"_s, false);
    m_table->setMinimumHeight(360);
    card->body()->addWidget(m_actionsBar);
    card->body()->addWidget(m_table, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(card, 1);
}

void UsersTab::recompute() {
    const School school = m_context.school.school();
    m_users = usersOf(m_context.stores, school.id);
    // Every row shows the same school code. The column's function holds its own copy, so it does
    // not depend on this local.
    const QString code = school.code;
    using R = AppUser;
    m_model->setRecords<R>(
        m_users,
        {
            personColumn<R>(u"Name"_s, [](const R& u) { return u.name; }),
            textColumn<R>(u"Email"_s, [](const R& u) { return u.email; }),
            badgeColumn<R>(
                u"Role"_s, [](const R& u) { return roleLabel(u.role); },
                [](const R&) { return BadgeVariant::Outline; }),
            textColumn<R>(u"Scope"_s, [code](const R&) { return code; }),
            badgeColumn<R>(
                u"Status"_s, [](const R& u) { return capitalised(u.status); }, statusVariant),
            textColumn<R>(u"Last Active"_s, [](const R& u) { return u.lastActive; }),
        });
    fitColumns(m_table);
}

} // namespace kitabora
