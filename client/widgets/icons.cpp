#include "client/widgets/icons.h"

#include <QImage>
#include <QPainter>

namespace kitabora {

namespace {

// Breeze draws action icons in one grey and application icons in full
// colour; only the grey ones take a tint, the others would become blobs.
bool isMonochrome(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 32 && c.hsvSaturation() > 60)
                return false;
        }
    return true;
}

} // namespace

QPixmap tintedIcon(const QIcon& icon, int size, const QColor& colour, qreal devicePixelRatio) {
    const int px = qRound(size * devicePixelRatio);
    QPixmap source = icon.pixmap(QSize(px, px));
    if (!isMonochrome(source.toImage())) {
        source.setDevicePixelRatio(devicePixelRatio);
        return source;
    }
    QPixmap out(px, px);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(QRect(0, 0, px, px), source);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    p.end();
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

} // namespace kitabora
