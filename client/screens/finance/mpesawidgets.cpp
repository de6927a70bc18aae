/*
 * Small display pieces: a label that shortens its text to the room it has, and badges whose colour
 * follows an age in days or a match confidence.
 */
#include "client/screens/finance/mpesawidgets.h"

#include "client/widgets/badge.h"
#include "core/finance/mpesamatch.h"

using namespace Qt::StringLiterals;

namespace kitabora {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
    , m_full(text) {
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const {
    // QLabel's own minimum would follow the text's width; a single ellipsis lets a layout squeeze
    // the label further.
    return {fontMetrics().horizontalAdvance(u"…"_s), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cut from m_full, not text(), so widening brings letters back. Setting only changed text
    // spares a needless relayout.
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    if (shown != text())
        setText(shown);
}

QString ageText(int days) {
    return days == 0 ? u"Today"_s : QString::number(days) + u"d old"_s;
}

BadgeVariant ageVariant(int days) {
    // Day 2 is still Outline, 3 to 7 are Neutral, 8 is Destructive.
    if (days <= 2)
        return BadgeVariant::Outline;
    return days <= 7 ? BadgeVariant::Neutral : BadgeVariant::Destructive;
}

Badge* ageBadge(int days) {
    return new Badge(ageText(days), ageVariant(days));
}

BadgeVariant confidenceVariant(const QString& confidence) {
    if (confidence == u"exact")
        return BadgeVariant::Neutral;
    // Any unrecognised confidence also ends up Destructive.
    return confidence == u"likely" ? BadgeVariant::Outline : BadgeVariant::Destructive;
}

Badge* confidenceBadge(const QString& confidence) {
    return new Badge(confidenceLabel(confidence), confidenceVariant(confidence));
}

} // namespace kitabora
