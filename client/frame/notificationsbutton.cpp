/*
 * Shows how many announcements the current school has in the header and lists them in a popup. The
 * badge and the list draw on the same query, but at different times: refresh recounts whenever the
 * data or the school changes, while the popup is filled anew each time it opens. Announcement
 * bodies pass through clampLines, which measures the text in the label's font and cuts it to two
 * lines.
 */
#include "client/frame/notificationsbutton.h"

#include "client/frame/appcontext.h"
#include "client/frame/headerannouncements.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/badge.h"
#include "core/util/format.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kPanelWidth = 360;
constexpr int kBadge = 16;
} // namespace

// Breaks the text with QTextLayout, keeping up to `lines` lines, then looks for one more. Text
// that fits comes back whole with its line breaks; otherwise the last kept line ends in the mark.
// With `lines` at 0 the result is empty.
QString clampLines(const QString& text, const QFont& font, int width, int lines) {
    // One paragraph: line breaks in the notice read as spaces here.
    QString flat = text.simplified();
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList kept;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Trimming drops the space at which the line was broken.
        kept.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    // A further line is valid only if text is left over. For a text needing three lines with
    // `lines` at 2, this is the third.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more || kept.isEmpty())
        return kept.join(u'\n');
    // If the last line and the mark fit together, both stay as they are; if not, elidedText cuts
    // the line and puts in its own mark. The check after it covers a result that comes back
    // without one.
    const QFontMetrics metrics(font);
    // Room for the mark: elide the last kept line as if it went on.
    QString last = metrics.elidedText(kept.last() + u" …"_s, Qt::ElideRight, width);
    if (!last.endsWith(u"…"_s))
        last += u"…"_s;
    kept.last() = last;
    return kept.join(u'\n');
}

NotificationsButton::NotificationsButton(AppContext& context, QWidget* parent)
    : QToolButton(parent)
    , m_context(context)
    , m_badge(new QLabel(this)) {
    setObjectName(u"notificationsButton"_s);
    setAccessibleName(u"Notifications"_s);
    setToolTip(u"Notifications"_s);
    setIcon(QIcon::fromTheme(u"notifications"_s));
    setIconSize(QSize(20, 20));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);

    m_badge->setObjectName(u"notificationCount"_s);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(kBadge, kBadge);
    // The badge lies over the button, so clicks on the count must pass through to it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();

    connect(this, &QToolButton::clicked, this, &NotificationsButton::openPanel);
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this,
            &NotificationsButton::refresh);
    connect(&m_context.school, &SchoolContext::schoolChanged, this, &NotificationsButton::refresh);
    // The signals only announce later changes, so the first count is taken here.
    refresh();
}

// The panel is created without a parent, so the button has to delete it. The guarded pointer is
// null if the panel was never opened.
NotificationsButton::~NotificationsButton() {
    delete m_panel.data();
}

void NotificationsButton::refresh() {
    m_count = int(headerAnnouncements(m_context.stores, m_context.school.school().id).size());
    m_badge->setText(QString::number(m_count));
    m_badge->setVisible(m_count > 0);
    setAccessibleDescription(m_count > 0 ? QString::number(m_count) % u" announcements"_s
                                         : QString());
}

void NotificationsButton::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    // Keeps the badge one pixel from the top and right edges: on the 36 pixel button it sits at x
    // = 36 - 16 - 1 = 19.
    m_badge->move(width() - kBadge - 1, 1);
}

void NotificationsButton::openPanel() {
    // Created on the first opening and reused afterwards.
    if (!m_panel) {
        m_panel = new QFrame(nullptr, Qt::Popup);
        m_panel->setObjectName(u"notificationsPanel"_s);
        m_panel->setAttribute(Qt::WA_StyledBackground);
        m_panel->setAccessibleName(u"Announcements"_s);
        m_panel->setFixedWidth(kPanelWidth);
        // The popup is its own window: it takes the frame's rules along.
        m_panel->setStyleSheet(window()->styleSheet());
    }
    // Filling comes before adjustSize, so the height follows the current entries.
    fillPanel();
    m_panel->adjustSize();
    // The anchor is 6 pixels below the button's right edge, and the panel is moved left by its own
    // width so that the right edges line up. An anchor at x = 1400 puts the 360 pixel panel at
    // 1040.
    const QPoint anchor = mapToGlobal(QPoint(width(), height() + 6));
    m_panel->move(anchor.x() - m_panel->width(), anchor.y());
    m_panel->show();
}

void NotificationsButton::fillPanel() {
    // The old layout has to go first, as a widget takes no second one. Deleting it leaves the
    // labels alive, so they are deleted separately. Only direct children are listed, because each
    // takes its own children along and a deeper list would hold pointers already deleted.
    delete m_panel->layout();
    for (QWidget* child : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* title = new QLabel(u"Announcements"_s, m_panel);
    title->setObjectName(u"panelTitle"_s);
    column->addWidget(title);

    const QList<Announcement> list =
        headerAnnouncements(m_context.stores, m_context.school.school().id);
    if (list.isEmpty()) {
        auto* none = new QLabel(u"Nothing new."_s, m_panel);
        none->setObjectName(u"panelEmpty"_s);
        column->addWidget(none);
        return;
    }
    // The panel width less the left and right margins: 360 - 14 - 14 = 332.
    const int textWidth = kPanelWidth - 28;
    for (const Announcement& a : list) {
        auto* entry = new QFrame(m_panel);
        entry->setObjectName(u"announcementEntry"_s);
        auto* rows = new QVBoxLayout(entry);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        if (a.pinned)
            head->addWidget(new Badge(u"Pinned"_s, BadgeVariant::Outline, entry));
        auto* heading = new QLabel(a.title, entry);
        heading->setObjectName(u"announcementTitle"_s);
        heading->setWordWrap(true);
        head->addWidget(heading, 1);
        rows->addLayout(head);
        auto* body = new QLabel(entry);
        body->setObjectName(u"announcementBody"_s);
        body->setText(clampLines(a.body, body->font(), textWidth, 2));
        // The full text stays within reach when the label shows only a part.
        body->setToolTip(a.body);
        rows->addWidget(body);
        auto* meta = new QLabel(a.author % u" · "_s % formatDate(a.date), entry);
        meta->setObjectName(u"announcementMeta"_s);
        rows->addWidget(meta);
        column->addWidget(entry);
    }
}

} // namespace kitabora
