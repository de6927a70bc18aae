/*
 * Draws the product mark from its SVG and lays it out beside two lines of text. The constructor
 * asks productMark for a pixmap scaled to the widget's screen and shows it in a label of the same
 * logical size.
 */
#include "client/frame/brandblock.h"

#include "client/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

QPixmap productMark(int size, const QWidget* widget) {
    const qreal dpr = widget ? widget->devicePixelRatioF() : 1.0;
    // Real pixels are the logical size times the screen's ratio: 32 at 1.5 gives 48. With the
    // ratio set on the pixmap, the painting below still uses logical units.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap holds undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(productMarkPath());
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

BrandBlock::BrandBlock(int markSize, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"brandBlock"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* mark = new QLabel(this);
    mark->setObjectName(u"brandMark"_s);
    mark->setPixmap(productMark(markSize, this));
    mark->setFixedSize(markSize, markSize);
    row->addWidget(mark);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* product = new QLabel(u"Kitabora"_s, this);
    product->setObjectName(u"brandName"_s);
    auto* tagline = new QLabel(u"School Management"_s, this);
    tagline->setObjectName(u"brandTagline"_s);
    // Equal stretches above and below centre the two labels against the mark.
    names->addStretch(1);
    names->addWidget(product);
    names->addWidget(tagline);
    names->addStretch(1);
    row->addLayout(names);
    row->addStretch(1);
}

} // namespace kitabora
