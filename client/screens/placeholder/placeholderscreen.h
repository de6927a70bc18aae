#pragma once

#include <QWidget>

namespace kitabora {

struct AppContext;

// Shown on a route whose screen is not part of this version.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    PlaceholderScreen(const QString& pageLabel, QWidget* parent = nullptr);
};

} // namespace kitabora
