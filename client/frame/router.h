#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kitabora {

// The current path and the back-and-forward history of visited paths.
// Guards run on every change while a guard is installed (the frame installs
// one while it is shown): a refused path is redirected, which replaces its
// history entry, so the refused path never stays in the history.
class Router : public QObject {
    Q_OBJECT
public:
    // Returns where `path` must go instead, or none to show it.
    using Guard = std::function<std::optional<QString>(const QString& path)>;

    explicit Router(QObject* parent = nullptr);

    QString path() const { return m_entries.at(m_index); }
    QStringList history() const { return m_entries; }
    int historyIndex() const { return m_index; }
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_entries.size(); }

    void navigate(const QString& path);
    void redirect(const QString& path);
    void back();
    void forward();

    void setGuard(Guard guard);
    // Re-checks the current path, e.g. after the user or their rights changed.
    void recheck();

Q_SIGNALS:
    void pathChanged(const QString& path);

private:
    void settle(const QString& before);

    QStringList m_entries{QStringLiteral("/")};
    int m_index = 0;
    Guard m_guard;
};

} // namespace kitabora
