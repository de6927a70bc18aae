/*
 * Fills in the program's fixed names, window sizes and icon images, then turns the images into a
 * window icon. The work is split because a QImage may be loaded on a worker thread while a QPixmap
 * belongs to the GUI thread, so the configuration carries plain images between the two steps.
 */
#include "client/shell/appconfiguration.h"

#include <QPixmap>

using namespace Qt::StringLiterals;

namespace kitabora {

ConfigurationOutcome buildConfiguration() {
    AppConfiguration c;
    c.productName = u"Kitabora"_s;
    c.version = u"0.1.0"_s;
    c.identifier = u"app.kitabora.desktop"_s;
    c.windowLabel = u"main"_s;
    c.windowTitle = u"Kitabora — School Management"_s;
    c.initialSize = QSize(1440, 900);
    c.minimumSize = QSize(1024, 640);

    // Rendered from the product mark when the program was built.
    for (const QString& path :
         {u":/kitabora/bundle/32x32.png"_s, u":/kitabora/bundle/128x128.png"_s,
          u":/kitabora/bundle/128x128@2x.png"_s}) {
        QImage image(path);
        // One unreadable image fails the whole configuration, so a returned configuration always
        // holds all three, smallest first.
        if (image.isNull())
            return {std::nullopt, u"the bundle icon "_s + path + u" could not be read"_s};
        c.iconImages.append(image);
    }
    return {c, {}};
}

QIcon applicationIcon(const AppConfiguration& configuration) {
    QIcon icon;
    for (const QImage& image : configuration.iconImages)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace kitabora
