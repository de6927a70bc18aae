/*
 * Draws a checkable button as a white knob on a rounded track, in palette colours. QAbstractButton
 * handles clicks, keys and the checked state; painting only reads that state to choose the track's
 * colour and the knob's side. The size hint of 40 by 24 leaves 2 pixels around the track for the
 * focus ring.
 */
#include "client/widgets/switch.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace kitabora {

namespace {
constexpr int kWidth = 36;
constexpr int kHeight = 20;
constexpr int kKnobInset = 2;
} // namespace

Switch::Switch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const {
    return {kWidth + 4, kHeight + 4};
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, 2, kWidth, kHeight);
    const QPalette& pal = palette();
    QColor trackColour = isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    if (!isEnabled())
        trackColour.setAlphaF(0.5);
    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // One pixel outside the track, a pen 2 wide fills exactly that margin.
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), (kHeight + 2) / 2.0, (kHeight + 2) / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
    // The knob is 20 - 4 = 16 wide; its left edge is at 4 when off and 38 - 2 - 16 = 20 when on.
    const qreal knob = kHeight - 2 * kKnobInset;
    const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}

} // namespace kitabora
