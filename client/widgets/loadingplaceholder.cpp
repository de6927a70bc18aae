/*
 * Paints three grey bars whose opacity follows a cosine wave. A timer runs only while the widget
 * is shown; each tick advances the phase, derives the pulse from it and asks for a repaint. Hiding
 * stops the timer but keeps the phase, so the pulse resumes where it stopped.
 */
#include "client/widgets/loadingplaceholder.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kBar = 16; // the short bar's height
constexpr int kGap = 12;
constexpr int kFrameMs = 50;
constexpr int kFramesPerPulse = 40; // two seconds per pulse
} // namespace

LoadingPlaceholder::LoadingPlaceholder(const QString& assistiveLabel, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"loadingPlaceholder"_s);
    setAccessibleDescription(u"busy"_s);
    if (!assistiveLabel.isEmpty())
        setAccessibleName(assistiveLabel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LoadingPlaceholder::sizeHint() const {
    // The height must match what paintEvent draws: 16 + 2 * (12 + 48) = 136.
    return {320, kBar + 2 * (kGap + 3 * kBar)};
}

void LoadingPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor grey = palette().color(QPalette::Mid);
    // Opacity runs from 0.35 at pulse 0 to 0.7 at pulse 1.
    grey.setAlphaF(0.35 + 0.35 * m_pulse);
    p.setBrush(grey);
    const int w = width();
    p.drawRoundedRect(QRectF(0, 0, w / 3.0, kBar), 6, 6);
    const int block = 3 * kBar;
    p.drawRoundedRect(QRectF(0, kBar + kGap, w, block), 6, 6);
    p.drawRoundedRect(QRectF(0, kBar + 2 * kGap + block, w, block), 6, 6);
}

void LoadingPlaceholder::showEvent(QShowEvent* event) {
    // A show event can come again without a hide between them, as when a window is restored; zero
    // means no timer is running.
    if (!m_timer)
        m_timer = startTimer(kFrameMs);
    QWidget::showEvent(event);
}

void LoadingPlaceholder::hideEvent(QHideEvent* event) {
    // Nothing to animate while hidden.
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    QWidget::hideEvent(event);
}

void LoadingPlaceholder::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_phase = (m_phase + 1) % kFramesPerPulse;
    // Phase 0 gives 1, phase 10 gives 0.5 and phase 20 gives 0; the wave then climbs back, so
    // wrapping from 39 to 0 shows no jump.
    m_pulse = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * m_phase / kFramesPerPulse);
    update();
}

} // namespace kitabora
