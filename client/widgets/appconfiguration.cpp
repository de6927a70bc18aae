/*
 * Fills in the fixed program configuration and paints its icon images from the product mark's SVG
 * on each call. Only QImage is used while building; the conversion to QPixmap waits for
 * applicationIcon.
 */
#include "client/widgets/appconfiguration.h"

#include "client/widgets/theme.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace kitabora {

ConfigurationOutcome buildConfiguration()
{
    AppConfiguration c;
    c.productName = u"Kitabora"_s;
    c.version = u"0.1.0"_s;
    c.identifier = u"app.kitabora.desktop"_s;
    c.windowLabel = u"main"_s;
    c.windowTitle = u"Kitabora — School Management"_s;
    c.initialSize = QSize(1440, 900);
    c.minimumSize = QSize(1024, 640);

    QSvgRenderer mark(productMarkPath());
    // An invalid renderer would paint nothing and leave blank icons, so this is checked before any
    // size is rendered.
    if (!mark.isValid())
        return {std::nullopt, u"the product mark "_s + productMarkPath() + u" could not be read"_s};
    for (const int size : {32, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Clears the undefined pixels a new QImage starts with.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        mark.render(&painter, QRectF(0, 0, size, size));
        // Ends painting before the image is copied into the list.
        painter.end();
        c.iconImages.append(image);
    }
    return {c, {}};
}

QIcon applicationIcon(const AppConfiguration& configuration)
{
    QIcon icon;
    for (const QImage& image : configuration.iconImages)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace kitabora
