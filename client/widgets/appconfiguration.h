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
    // The application icon at 32, 128 and 256 (128 at twice the density)
    // pixels. Rendered from the product mark's SVG at start rather than kept
    // as separate image files, so the mark has exactly one source.
    QList<QImage> iconImages;
};

struct ConfigurationOutcome {
    std::optional<AppConfiguration> configuration;
    QString error; // why it failed, when it did
};

// Safe to run on a worker thread: it only paints into QImages.
ConfigurationOutcome buildConfiguration();

// The window icon from the rendered images; GUI thread only.
QIcon applicationIcon(const AppConfiguration& configuration);

} // namespace kitabora
