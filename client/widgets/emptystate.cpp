/*
 * Shows a centred icon, title, description and optional action in place of content. The texts live
 * in their labels, which the getters read back, so there is no second copy to keep in step. The
 * icon is different: it is drawn into a pixmap with the palette's colours, so the source icon is
 * kept and the pixmap is made again when the palette or style changes.
 */
#include "client/widgets/emptystate.h"

#include "client/widgets/icons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kCircle = 48;
constexpr int kGlyph = 24;
constexpr int kTextWidth = 360;
} // namespace

EmptyState::EmptyState(const QIcon& icon, const QString& title, const QString& description,
                       QWidget* action, QWidget* parent)
    : QWidget(parent)
    , m_iconSource(icon)
    , m_icon(new QLabel)
    , m_title(new QLabel(title))
    , m_description(new QLabel(description)) {
    setObjectName(u"emptyState"_s);
    m_icon->setObjectName(u"emptyIcon"_s);
    m_icon->setFixedSize(kCircle, kCircle);
    m_title->setObjectName(u"emptyTitle"_s);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_description->setObjectName(u"emptyDescription"_s);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(kTextWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(8);
    // This stretch and the equal one at the end centre the content vertically.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(m_title);
    // Centred by stretches rather than by alignment, so that the wrapped
    // description still gets the height of all its lines.
    auto* narrow = new QHBoxLayout;
    narrow->addStretch(1);
    // The large factor gives the description nearly all the width until it reaches its maximum;
    // the side stretches then share the rest. With 800 available, it gets 360 and each side 220.
    narrow->addWidget(m_description, 100);
    narrow->addStretch(1);
    column->addLayout(narrow);
    // Without an action the extra gap is left out too.
    if (action) {
        column->addSpacing(8);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    paintIcon();
}

void EmptyState::setTexts(const QString& title, const QString& description) {
    m_title->setText(title);
    m_description->setText(description);
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::description() const {
    return m_description->text();
}

void EmptyState::changeEvent(QEvent* event) {
    // The pixmap's colours are fixed once drawn, so a switch between light and dark needs a new
    // one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcon();
    QWidget::changeEvent(event);
}

void EmptyState::paintIcon() {
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 1.5 it is 72
    // pixels wide, while the circle is still drawn as 48.
    QPixmap circle(qRound(kCircle * dpr), qRound(kCircle * dpr));
    circle.setDevicePixelRatio(dpr);
    circle.fill(Qt::transparent);
    QPainter p(&circle);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::AlternateBase));
    p.drawEllipse(QRectF(0, 0, kCircle, kCircle));
    const QColor muted = palette().color(QPalette::PlaceholderText);
    // Centres the glyph: (48 - 24) / 2 leaves 12 on each side.
    const int inset = (kCircle - kGlyph) / 2;
    p.drawPixmap(QPoint(inset, inset), tintedIcon(m_iconSource, kGlyph, muted, dpr));
    p.end();
    m_icon->setPixmap(circle);
}

} // namespace kitabora
