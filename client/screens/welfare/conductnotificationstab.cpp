/*
 * Lists the records whose guardian notice is still pending and puts action buttons in the last
 * column. setView does all the work: it stores the list, decides row by row whether the user may
 * act, fills the model, then lays a widget over each action cell. Clicking a button either records
 * the notice as given through markConductSent or opens the SMS dialog. Neither handler touches the
 * list itself; rows change when setView is called again.
 */
#include "client/screens/welfare/conductnotificationstab.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/conductactions.h"
#include "client/screens/welfare/conductbadges.h"
#include "client/screens/welfare/conductsmsdialog.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/welfare/conductsms.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

// The stack's page order matters: setView picks page 0 for the table and page 1 for the empty
// state.
ConductNotificationsTab::ConductNotificationsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QStackedWidget)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this)) {
    setObjectName(u"notificationsTab"_s);
    setUpRecordTable(m_table, m_model, u"pendingNoticesTable"_s, u"Notifications pending"_s, true);
    m_stack->addWidget(m_table);
    m_stack->addWidget(new EmptyState(QIcon::fromTheme(u"notifications"_s),
                                      u"No notifications pending"_s,
                                      u"Every record flagged for a guardian has been sent."_s));
    auto* card = new Card;
    card->setObjectName(u"pendingNoticesCard"_s);
    card->body()->addWidget(m_stack);
    auto* note = new QLabel(u"The notification flag also decides what a guardian sees: a record "
                            u"without it never appears in the parent portal."_s);
    note->setProperty("muted", true);
    note->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    column->addWidget(card);
    column->addWidget(note);
    column->addStretch(1);
}

void ConductNotificationsTab::setView(const ConductView& view,
                                      const QList<ConductRecord>& pending) {
    // A copy is kept, so the list returned by pending() matches the rows on show until the next
    // setView.
    m_pending = pending;
    // Mark sent is offered where the user may report on the student.
    QList<bool> canSend;
    for (const ConductRecord& r : std::as_const(m_pending)) {
        const std::optional<Student> s = studentById(m_context.stores, r.schoolId, r.studentId);
        // canSend runs parallel to m_pending, one entry for each row. The tests go left to right,
        // so the user and the student are dereferenced only once both are known to exist; a record
        // whose student isn't found gets no buttons.
        canSend << (view.user && s && canLogConduct(m_context.stores, &*view.user, *s));
    }
    using R = ConductRecord;
    // The model is filled before any cell widget is placed, since the widgets belong to rows that
    // must already exist.
    m_model->setRecords<R>(
        m_pending, {
                       textColumn<R>(u"Date"_s, [](const R& r) { return formatDate(r.date); }),
                       textColumn<R>(u"Student"_s, [](const R& r) { return r.studentName; }),
                       badgeColumn<R>(u"Type"_s, kindLabel, kindVariant),
                       textColumn<R>(u"Category"_s, [](const R& r) { return r.category; }),
                       textColumn<R>(u"Detail"_s, [](const R& r) { return r.description; }),
                       textColumn<R>(QString(), [](const R&) { return u"Mark sent"_s; }),
                   });
    // Where the school lets guardians be told by SMS, the notice can also
    // be sent from here rather than only recorded as told.
    const bool smsAllowed = conductSmsAllowed(m_context.stores, m_context.school.school().id);
    for (int row = 0; row < m_pending.size(); ++row) {
        const ConductRecord& r = m_pending.at(row);
        QWidget* cell = nullptr;
        if (canSend.at(row)) {
            QPushButton* send = smallButton(u"Mark sent"_s, u"markSent-"_s + r.id, u"Mark sent"_s);
            // The record is captured by value: r refers into m_pending, which the next setView
            // replaces while the button may still exist. The toast text comes out as "Student name
            // — Category."
            connect(send, &QPushButton::clicked, this, [this, r] {
                markConductSent(m_context, r.id, r.studentName + u" — "_s + r.category + u"."_s);
            });
            QList<QWidget*> parts{send};
            if (smsAllowed) {
                // The SMS button is an addition to Mark sent, never a replacement, so a guardian
                // told in person can still be recorded.
                QPushButton* sms = smallButton(conductSmsButtonText(), u"sendSms-"_s + r.id,
                                               u"Send SMS & mark sent"_s);
                connect(sms, &QPushButton::clicked, this,
                        [this, id = r.id] { offerConductSms(m_context, id, this); });
                parts << sms;
            }
            cell = cellWidget(parts);
        } else {
            cell = new QWidget; // nothing to offer: the cell stays blank
        }
        // Column 5 is the untitled sixth column above. Moving or inserting a column means changing
        // this number too.
        placeInCell(m_table, row, 5, cell);
    }
    m_stack->setCurrentIndex(m_pending.isEmpty() ? 1 : 0);
}

} // namespace kitabora
