/*
 * Shows school announcements to everyone and adds the SMS tab, the message log and the compose
 * button for users who may compose messages. recompute() asks for that permission first and
 * derives the title, the visible tabs and the visible stat cards from it. Announcements are kept
 * in m_announcements, so the card grid can be laid out again on a resize without going back to the
 * stores. The message log is not kept; it is read again when its table is filled.
 */
#include "client/screens/communication/communication.h"

#include "client/frame/appcontext.h"
#include "client/screens/communication/composedialog.h"
#include "client/screens/communication/smstab.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/icons.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/access/access.h"
#include "core/communication/messagelog.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Two cards a row once each has room for a readable line.
constexpr int kTwoColumnWidth = 900;

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Only failed and pending are singled out; sent, delivered and an unknown status share the neutral
// badge.
BadgeVariant logStatusVariant(const QString& status) {
    if (status == u"failed")
        return BadgeVariant::Destructive;
    return status == u"pending" ? BadgeVariant::Outline : BadgeVariant::Neutral;
}

// Builds a card that has no parent yet; the grid layout takes it over. `context` is a widget
// already on the screen, used for its palette and pixel ratio, and it does not become the owner.
QWidget* announcementCard(const Announcement& a, const QWidget* context) {
    auto* card = new Card;
    card->setObjectName(u"announcement-"_s + a.id);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    if (a.pinned) {
        auto* pin = new QLabel;
        pin->setObjectName(u"pinIcon"_s);
        // The icon is tinted into a fixed pixmap, so a later palette change shows only when the
        // cards are built again. The device pixel ratio keeps it sharp on high-density displays.
        pin->setPixmap(tintedIcon(QIcon::fromTheme(u"pin"_s), 16,
                                  context->palette().color(QPalette::Highlight),
                                  context->devicePixelRatioF()));
        pin->setFixedSize(16, 16);
        pin->setToolTip(u"Pinned"_s);
        top->addWidget(pin, 0, Qt::AlignTop);
    }
    auto* title = new QLabel(a.title);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    top->addWidget(new Badge(a.audience, BadgeVariant::Outline), 0, Qt::AlignTop);
    card->body()->addLayout(top);

    auto* body = new QLabel(a.body);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->body()->addWidget(body);
    auto* byline = new QLabel(a.author + u" · "_s + formatDate(a.date));
    byline->setProperty("muted", true);
    card->body()->addWidget(byline);
    // Cards in one grid row share a height. The stretch keeps the text of a shorter announcement
    // at the top of its card.
    card->body()->addStretch(1);
    return card;
}

} // namespace

Communication::Communication(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"communicationScreen"_s);
    PageSkeleton page(this, u"Communication"_s);
    m_header = page.header();
    m_composeButton = new QPushButton(QIcon::fromTheme(u"mail-message-new"_s), u"Compose"_s);
    m_composeButton->setObjectName(u"composeButton"_s);
    m_composeButton->setAccessibleName(u"Compose"_s);
    m_composeButton->setProperty("primary", true);
    m_header->addAction(m_composeButton);
    // One dialog is created with the screen, owned by it and reused; each click goes to
    // openFresh() on that same dialog.
    m_compose = new ComposeDialog(context, this);
    connect(m_composeButton, &QPushButton::clicked, m_compose, &ComposeDialog::openFresh);

    m_announcementCount = page.addStat(u"statAnnouncements"_s, u"Announcements"_s,
                                       QIcon::fromTheme(u"view-pim-news"_s));
    m_messagesSent = page.addStat(u"statMessagesSent"_s, u"Messages Sent"_s,
                                  QIcon::fromTheme(u"mail-message"_s));
    m_messagesSent->setSub(u"This month"_s);
    m_recipientsReached = page.addStat(u"statRecipientsReached"_s, u"Recipients Reached"_s,
                                       QIcon::fromTheme(u"user-group-properties"_s));
    m_failedDeliveries = page.addStat(u"statFailedDeliveries"_s, u"Failed Deliveries"_s,
                                      QIcon::fromTheme(u"dialog-warning"_s));
    m_pinned = page.addStat(u"statPinned"_s, u"Pinned"_s, QIcon::fromTheme(u"pin"_s));

    m_tabs = page.addTabs(u"communicationTabs"_s, u"Communication"_s);
    // The order of these tabs matters: recompute() shows and hides SMS and Message Log by their
    // indexes 1 and 2. A tab inserted before them would shift those numbers.
    m_tabs->addTab(buildAnnouncementsTab(), u"Announcements"_s);
    m_sms = new SmsTab(context);
    m_tabs->addTab(m_sms, u"SMS"_s);
    m_tabs->addTab(buildMessageLogTab(), u"Message Log"_s);
    // Registered last, because recompute() uses the stat cards, both stacks and the SMS tab
    // created above.
    page.recomputeOnChanges(m_context.school, [this] { recompute(); });
}

QWidget* Communication::buildAnnouncementsTab() {
    auto* grid = new QWidget;
    m_announcementGrid = new QGridLayout(grid);
    m_announcementGrid->setContentsMargins(0, 16, 0, 0);
    m_announcementGrid->setSpacing(PageSkeleton::kSpacing);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"announcementsTab"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the grid widget. With widgetResizable on, the grid
    // follows the viewport's width, so wrapped text reflows instead of being cut off.
    scroll->setWidget(grid);

    m_announcementStack = new QStackedWidget;
    // As in the message log, index 0 is the content and index 1 the empty state.
    m_announcementStack->addWidget(scroll);
    m_announcementStack->addWidget(new EmptyState(QIcon::fromTheme(u"view-pim-news"_s),
                                                  u"No announcements yet"_s,
                                                  u"School-wide notices will appear here."_s));
    return m_announcementStack;
}

QWidget* Communication::buildMessageLogTab() {
    auto* page = new QWidget;
    page->setObjectName(u"messageLogTab"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    m_log = new RecordTableModel(this);
    auto* table = new QTableView;
    setUpRecordTable(table, m_log, u"messageLogTable"_s, u"Message Log"_s);
    m_logStack = new QStackedWidget;
    m_logStack->addWidget(table);
    m_logStack->addWidget(
        new EmptyState(QIcon::fromTheme(u"mail-message"_s), u"No messages sent"_s,
                       u"SMS, email and WhatsApp messages will be logged here."_s));
    column->addWidget(m_logStack, 1);
    return page;
}

// With no signed-in user, a null pointer goes to can() in place of a user. The pointer refers to
// the local optional, so it is good for the length of this call and must not be stored.
bool Communication::canCompose() const {
    const std::optional<AppUser> user = m_context.user.user();
    return can(m_context.stores, user ? &*user : nullptr, u"action:compose-message");
}

// Refreshes the whole screen for the current school and user. The permission is checked once at
// the top, so title, tabs, cards and button agree within one run.
void Communication::recompute() {
    const School school = m_context.school.school();
    const bool full = canCompose();
    m_header->setTitle(full ? u"Communication"_s : u"Announcements"_s);
    m_header->setDescription(full ? u"Announcements and parent messaging — "_s + school.name
                                  : u"School notices — "_s + school.name);
    m_composeButton->setVisible(full);
    m_tabs->setTabVisible(1, full);
    m_tabs->setTabVisible(2, full);

    m_announcements = announcementsFor(m_context.stores, school.id);
    const QList<MessageLogEntry> log = messageLogFor(m_context.stores, school.id);
    // Recipients are counted for delivered and sent entries only, while failures count messages,
    // not people. Entries of 40 delivered, 10 sent and 5 failed recipients give 50 reached and 1
    // failed delivery.
    qint64 reached = 0;
    int failed = 0;
    for (const MessageLogEntry& e : log) {
        if (e.status == u"delivered" || e.status == u"sent")
            reached += e.recipients;
        // The comparison yields true or false, which adds 1 or 0.
        failed += e.status == u"failed";
    }
    const int pinned = int(std::count_if(m_announcements.cbegin(), m_announcements.cend(),
                                         [](const Announcement& a) { return a.pinned; }));
    m_announcementCount->setValue(QString::number(m_announcements.size()));
    m_messagesSent->setValue(QString::number(log.size()));
    m_recipientsReached->setValue(QString::number(reached));
    m_failedDeliveries->setValue(QString::number(failed));
    m_pinned->setValue(QString::number(pinned));
    // The pinned card takes the place of the three messaging cards for users who cannot compose;
    // the announcement count shows for both.
    m_messagesSent->setVisible(full);
    m_recipientsReached->setVisible(full);
    m_failedDeliveries->setVisible(full);
    m_pinned->setVisible(!full);

    // layOutAnnouncements() returns early when the column count has not changed. Its own result is
    // 1 or 2, so 0 never matches and forces the new announcements to be drawn at the same width.
    m_announcementColumns = 0; // lay the cards out again
    layOutAnnouncements();
    // The SMS tab and the log are refilled only when they are visible to this user.
    if (full) {
        m_sms->recompute();
        fillMessageLog();
    }
}

// Runs on each resize, but the cards are rebuilt only when the width crosses the two-column limit.
void Communication::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutAnnouncements();
}

// Rebuilds the card grid from m_announcements when the number of columns changes. A width of 899
// gives one column and 900 gives two.
void Communication::layOutAnnouncements() {
    const int columns = width() >= kTwoColumnWidth ? 2 : 1;
    if (columns == m_announcementColumns)
        return;
    m_announcementColumns = columns;
    // takeAt() removes an item from the layout but deletes neither the item nor its widget, so
    // both are deleted here. Without the first delete, the old cards would stay on the grid widget
    // underneath the new ones.
    while (QLayoutItem* item = m_announcementGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A grid layout keeps its row count after its items are taken out, so the stretch from the
    // previous layout would stay on its old row and pull the new cards apart.
    for (int r = 0; r < m_announcementGrid->rowCount(); ++r)
        m_announcementGrid->setRowStretch(r, 0);
    // Both columns are set each time. Going from two to one must take the stretch off the second
    // column, or it would still claim half the width while empty.
    for (int c = 0; c < 2; ++c)
        m_announcementGrid->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row. In two columns, the card at index 3 goes to row 3 / 2 = 1 and column 3 % 2
    // = 1.
    for (qsizetype i = 0; i < m_announcements.size(); ++i)
        m_announcementGrid->addWidget(announcementCard(m_announcements.at(i), this),
                                      int(i / columns), int(i % columns));
    // Gives the spare height to the first row below the cards, so they stay at the top. The
    // division rounds up: five cards in two columns take (5 + 1) / 2 = 3 rows, numbered 0 to 2,
    // and row 3 stretches.
    m_announcementGrid->setRowStretch(int((m_announcements.size() + columns - 1) / columns), 1);
    m_announcementStack->setCurrentIndex(m_announcements.isEmpty() ? 1 : 0);
}

// Called from recompute() after the permission check, which this method does not repeat. It
// replaces the table's columns and rows as a whole.
void Communication::fillMessageLog() {
    const QList<MessageLogEntry> log =
        messageLogFor(m_context.stores, m_context.school.school().id);
    using M = MessageLogEntry;
    m_log->setRecords<M>(
        log, {
                 badgeColumn<M>(
                     u"Channel"_s, [](const M& m) { return m.channel; },
                     [](const M&) { return BadgeVariant::Outline; }),
                 textColumn<M>(u"Audience"_s, [](const M& m) { return m.audience; }),
                 textColumn<M>(u"Preview"_s, [](const M& m) { return m.preview; }),
                 numberColumn<M>(u"Recipients"_s, [](const M& m) { return m.recipients; }),
                 textColumn<M>(u"Sent By"_s, [](const M& m) { return m.sentBy; }),
                 badgeColumn<M>(
                     u"Status"_s, [](const M& m) { return capitalised(m.status); },
                     [](const M& m) { return logStatusVariant(m.status); }),
             });
    m_logStack->setCurrentIndex(log.isEmpty() ? 1 : 0);
}

} // namespace kitabora
