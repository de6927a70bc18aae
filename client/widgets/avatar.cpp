/*
 * Draws initials over a faint circle in the same palette colour. The paint handler replaces
 * QLabel's own drawing and reads text, palette and enabled state at each repaint.
 */
#include "client/widgets/avatar.h"

#include <QPainter>

namespace kitabora {

Avatar::Avatar(const QString& initials, int diameter, QWidget* parent)
    : QLabel(initials, parent) {
    setFixedSize(diameter, diameter);
    QFont f = font();
    // Three eighths of the diameter, at least 9 pixels: 32 gives 12, while 20 would give 7 and is
    // raised to 9.
    f.setPixelSize(std::max(9, diameter * 3 / 8));
    f.setWeight(QFont::DemiBold);
    setFont(f);
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Out of reach (a disabled row) reads as muted, not as the accent.
    const QColor primary =
        palette().color(isEnabled() ? QPalette::Highlight : QPalette::PlaceholderText);
    QColor fill = primary;
    fill.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The half-pixel inset keeps the smoothed edge inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(primary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kitabora
