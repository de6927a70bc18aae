/*
 * Shows a short text whose look is chosen by a "variant" property that stylesheet rules can match.
 * The constructor and setVariant both translate the enum through variantName, so the stored
 * variant and the property stay in step.
 */
#include "client/widgets/badge.h"

#include <QStyle>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString variantName(BadgeVariant variant) {
    switch (variant) {
    case BadgeVariant::Neutral:
        return u"neutral"_s;
    case BadgeVariant::Outline:
        return u"outline"_s;
    case BadgeVariant::Destructive:
        return u"destructive"_s;
    case BadgeVariant::Success:
        return u"success"_s;
    case BadgeVariant::Warning:
        return u"warning"_s;
    case BadgeVariant::Primary:
        return u"primary"_s;
    }
    // Reached only by a value outside the listed variants; leaving out a default case lets
    // compilers warn when a new one is not handled.
    return u"neutral"_s;
}

} // namespace

Badge::Badge(const QString& text, BadgeVariant variant, QWidget* parent)
    : QLabel(text, parent)
    , m_variant(variant) {
    setAlignment(Qt::AlignCenter);
    // A layout may shrink the badge but not stretch it beyond its size hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setProperty("variant", variantName(variant));
}

void Badge::setVariant(BadgeVariant variant) {
    m_variant = variant;
    setProperty("variant", variantName(variant));
    // Property selectors in the stylesheet are only re-read on repolish.
    style()->unpolish(this);
    style()->polish(this);
}

} // namespace kitabora
