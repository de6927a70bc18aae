#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace kitabora {

// The fixed configuration of the desktop program, compiled in.
struct AppConfiguration {
    QString productName;
    QString version;
    QString identifier;
    QString windowLabel; // the object name of the one main window
    QString windowTitle;
    QSize initialSize;
    QSize minimumSize;
    // The bundle icons 32x32, 128x128 and 128x128@2x, rendered from the
    // product mark's SVG at build time and carried in the executable.
    QList<QImage> iconImages;
};

struct ConfigurationOutcome {
    std::optional<AppConfiguration> configuration;
    QString error; // why it failed, when it did
};

// Safe to run on a worker thread: it only reads images.
ConfigurationOutcome buildConfiguration();

// The window icon from the rendered images; GUI thread only.
QIcon applicationIcon(const AppConfiguration& configuration);

} // namespace kitabora
