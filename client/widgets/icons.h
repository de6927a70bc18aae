#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kitabora {

// A theme icon drawn in one flat colour, so that monochrome icons take the
// palette's primary or muted colour in both light and dark mode. Icons drawn
// in several colours are returned as they are.
QPixmap tintedIcon(const QIcon& icon, int size, const QColor& colour, qreal devicePixelRatio);

} // namespace kitabora
