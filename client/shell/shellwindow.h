#pragma once

#include <QMainWindow>

namespace kitabora {

struct AppConfiguration;

// The one top-level window, sized and titled from the fixed configuration.
// What it shows is one widget, set with setContent.
class ShellWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ShellWindow(const AppConfiguration& configuration, QWidget* parent = nullptr);

    // Replaces what the window shows; the window takes ownership.
    void setContent(QWidget* content);
};

// The product mark and name, centred: what the window shows before anything
// else is put in it.
QWidget* productSplash(const AppConfiguration& configuration);

} // namespace kitabora
