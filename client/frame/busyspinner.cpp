/*
 * Paints a ring with an arc that turns while the widget is visible. The animation feeds m_angle
 * and asks for a repaint, paintEvent draws from m_angle, and the show and hide events start and
 * stop the animation, so a hidden spinner does no work.
 */
#include "client/frame/busyspinner.h"

#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace kitabora {

BusySpinner::BusySpinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_spin(new QVariantAnimation(this)) {
    setObjectName(u"busySpinner"_s);
    setAccessibleName(u"Loading"_s);
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0);
    // 360 draws the same arc as 0, so each restart of the endless loop goes unseen.
    m_spin->setEndValue(360);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // In degrees; paintEvent negates them to turn clockwise, so 90 becomes -1440 sixteenths.
        m_angle = v.toInt();
        update();
    });
}

QSize BusySpinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A diameter of 32 gives a stroke of 3; anything below 30 gives 2.
    const int pen = qMax(2, m_diameter / 10);
    // A stroke is centred on its path, so the ring is inset to keep it inside the widget.
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::Mid);
    track.setAlpha(90);
    p.setPen(QPen(track, pen));
    p.drawEllipse(r);
    p.setPen(QPen(palette().color(QPalette::Highlight), pen, Qt::SolidLine, Qt::RoundCap));
    // Angles in 1/16 degree, counter-clockwise; a quarter-plus arc reads as motion.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
    m_spin->start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent* event) {
    m_spin->stop();
    QWidget::hideEvent(event);
}

} // namespace kitabora
