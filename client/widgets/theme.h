#pragma once

#include <QColor>
#include <QHash>
#include <QString>

class QApplication;

namespace kitabora {

// One palette's design values (colours, radii, spacing), read from the
// variables at the top of its stylesheet.
struct Theme {
    bool dark = false;
    QHash<QString, QString> values; // "primary" → "#0f766e"

    QColor colour(const QString& name) const;

    static Theme load(bool dark);
    // The palette's stylesheet with every @name replaced by its value.
    QString styleSheet() const;
};

// Fusion style, the palette's colours and its stylesheet, plus the matching
// Breeze icon theme. Called at start and whenever dark mode is switched.
void applyTheme(QApplication& app, bool dark);

// The product mark (a graduation cap), from the resources.
QString productMarkPath();

} // namespace kitabora
