/*
 * Sets up the main window from the configuration and builds a splash widget with the mark above
 * the product name. The window starts with no central widget; whatever is passed to setContent
 * becomes one. The splash is created without a parent, so its caller owns it until it is handed
 * on.
 */
#include "client/shell/shellwindow.h"

#include "client/shell/appconfiguration.h"
#include "client/widgets/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace kitabora {

ShellWindow::ShellWindow(const AppConfiguration& configuration, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(configuration.windowLabel);
    setWindowTitle(configuration.windowTitle);
    setWindowIcon(applicationIcon(configuration));
    setMinimumSize(configuration.minimumSize);
    resize(configuration.initialSize);
}

void ShellWindow::setContent(QWidget* content) {
    setCentralWidget(content); // deletes whatever was shown before
}

QWidget* productSplash(const AppConfiguration& configuration) {
    auto* splash = new QWidget;
    splash->setObjectName(u"productSplash"_s);
    constexpr int kMark = 96;
    const qreal dpr = splash->devicePixelRatioF();
    // The pixmap is sized in physical pixels to stay sharp: at a ratio of 1.5 it is 144 pixels
    // wide for 96 logical ones.
    QPixmap markImage(qRound(kMark * dpr), qRound(kMark * dpr));
    markImage.fill(Qt::transparent);
    QPainter painter(&markImage);
    QSvgRenderer(productMarkPath()).render(&painter, QRectF(markImage.rect()));
    painter.end();
    // Set only after painting: a painter on a pixmap with this ratio scales by it, while rect()
    // stays in physical pixels, so the mark would be drawn too large.
    markImage.setDevicePixelRatio(dpr);

    auto* mark = new QLabel;
    mark->setObjectName(u"productMark"_s);
    mark->setPixmap(markImage);
    auto* name = new QLabel(configuration.productName);
    name->setObjectName(u"pageTitle"_s);
    name->setAlignment(Qt::AlignHCenter);

    auto* column = new QVBoxLayout(splash);
    column->addStretch(1);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return splash;
}

} // namespace kitabora
