/*
 * Shows short-lived message cards stacked over a host widget. The four named helpers all go
 * through toast(), which builds a card as a child of the host, starts its timer, appends it to
 * m_toasts and calls relayout(). The close button and the timer both end in dismiss(), which drops
 * the card from the list and closes the gap. The list holds guarded pointers in order of creation,
 * and relayout() depends on that order. An event filter on the host repeats the layout when the
 * host changes size.
 */
#include "client/frame/toasts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kToastWidth = 360;
constexpr int kMargin = 16;
constexpr int kGap = 8;

// How each kind of toast looks: accent colour, theme icon, and the name tests read.
struct ToastLook {
    QString accent;
    QString icon;
    QString name;
};

// Information leaves the switch and shares the final return, so a value outside the enum would get
// the information look too.
ToastLook lookOf(ToastKind kind) {
    switch (kind) {
    case ToastKind::Success:
        return {u"#16a34a"_s, u"dialog-ok"_s, u"success"_s};
    case ToastKind::Error:
        return {u"#dc2626"_s, u"dialog-error"_s, u"error"_s};
    case ToastKind::Warning:
        return {u"#d97706"_s, u"dialog-warning"_s, u"warning"_s};
    case ToastKind::Information:
        break;
    }
    return {u"#2563eb"_s, u"dialog-information"_s, u"information"_s};
}

} // namespace

Toasts::Toasts(QWidget* host, QObject* parent)
    : QObject(parent)
    , m_host(host) {
    // Without the filter, cards would keep their old coordinates when the host is resized, as no
    // layout of the host manages them.
    if (m_host)
        m_host->installEventFilter(this);
}

int Toasts::durationMs(ToastKind kind) {
    return kind == ToastKind::Error ? 7000 : 4500;
}

void Toasts::success(const QString& title, const QString& description) {
    toast(ToastKind::Success, title, description);
}
void Toasts::error(const QString& title, const QString& description) {
    toast(ToastKind::Error, title, description);
}
void Toasts::information(const QString& title, const QString& description) {
    toast(ToastKind::Information, title, description);
}
void Toasts::warning(const QString& title, const QString& description) {
    toast(ToastKind::Warning, title, description);
}

void Toasts::toast(ToastKind kind, const QString& title, const QString& description) {
    if (!m_host)
        return;
    // The host owns the card and may delete it at any time, which is why m_toasts keeps QPointers.
    auto* card = new QFrame(m_host);
    card->setObjectName(u"toast"_s);
    card->setProperty("toastKind", lookOf(kind).name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedWidth(kToastWidth);
    // Fixed colours: toasts do not follow the frame's dark-mode switch.
    card->setStyleSheet(
        u"QFrame#toast { background: #ffffff; border: 1px solid #e4e4e7;"
        " border-left: 4px solid %1; border-radius: 8px; }"
        " QLabel { color: #18181b; background: transparent; border: none; }"
        " QLabel#toastDescription { color: #52525b; }"
        " QToolButton { border: none; background: transparent; }"_s.arg(lookOf(kind).accent));

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(QIcon::fromTheme(lookOf(kind).icon).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(u"toastTitle"_s);
    titleLabel->setWordWrap(true);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    // No label is made for an empty description, so a card with only a title has no blank second
    // line.
    if (!description.isEmpty()) {
        auto* descriptionLabel = new QLabel(description, card);
        descriptionLabel->setObjectName(u"toastDescription"_s);
        descriptionLabel->setWordWrap(true);
        texts->addWidget(descriptionLabel);
    }
    row->addLayout(texts, 1);

    auto* close = new QToolButton(card);
    close->setObjectName(u"toastDismiss"_s);
    close->setIcon(QIcon::fromTheme(u"window-close"_s));
    close->setAccessibleName(u"Dismiss"_s);
    close->setToolTip(u"Dismiss"_s);
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, [this, card] { dismiss(card); });

    // The card is the timer's context object, so a card deleted early takes its pending timeout
    // with it.
    QTimer::singleShot(durationMs(kind), card, [this, card] { dismiss(card); });

    m_toasts.append(card);
    card->adjustSize();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    card->show();
    card->raise();
    relayout();
}

QList<QFrame*> Toasts::visibleToasts() const {
    QList<QFrame*> out;
    for (const auto& t : m_toasts)
        if (t)
            out.append(t.data());
    return out;
}

void Toasts::dismiss(QFrame* toast) {
    // Entries whose card is already gone are swept out in the same pass. The pointer passed in
    // must be live, as it is used right after.
    m_toasts.removeIf([toast](const QPointer<QFrame>& t) { return !t || t.data() == toast; });
    toast->hide();
    // Deletion waits for the event loop because this may run inside the clicked signal of the
    // card's own button.
    toast->deleteLater();
    relayout();
}

void Toasts::relayout() {
    if (!m_host)
        return;
    // Newest at the bottom, older ones pushed upwards.
    int bottom = m_host->height() - kMargin;
    // Reverse order puts the newest card lowest. In a host 1000 wide and 800 high, two cards 60
    // high get x = 1000 - 16 - 360 = 624; the newest has y = 784 - 60 = 724, and the next starts
    // from bottom 716 and gets y = 656.
    for (auto it = m_toasts.crbegin(); it != m_toasts.crend(); ++it) {
        QFrame* t = it->data();
        if (!t)
            continue;
        // Wrapped labels make the height depend on the width; the size hint serves when there is
        // no positive height for that width.
        const int h = t->heightForWidth(kToastWidth) > 0 ? t->heightForWidth(kToastWidth)
                                                         : t->sizeHint().height();
        t->setGeometry(m_host->width() - kMargin - kToastWidth, bottom - h, kToastWidth, h);
        t->raise();
        bottom -= h + kGap;
    }
}

bool Toasts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        relayout();
    // The event is passed on, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace kitabora
