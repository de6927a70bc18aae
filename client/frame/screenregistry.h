#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace kitabora {

struct AppContext;

using ScreenFactory = std::function<QWidget*(AppContext&)>;

// Screen name (as in the route table: "Staff", "StudentProfile") → how to
// build it. A route whose screen is not registered shows the placeholder.
class ScreenRegistry {
public:
    void add(const QString& screen, ScreenFactory factory);
    bool contains(const QString& screen) const;
    // The screen, or nullptr when none is registered under that name.
    QWidget* create(const QString& screen, AppContext& context) const;

    template <typename Screen> void add(const QString& screen) {
        add(screen, [](AppContext& context) -> QWidget* { return new Screen(context); });
    }

private:
    QHash<QString, ScreenFactory> m_factories;
};

// Every screen of this version; the one place a new screen is registered.
void registerScreens(ScreenRegistry& registry);

} // namespace kitabora
