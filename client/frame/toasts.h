#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class QFrame;

namespace kitabora {

enum class ToastKind { Success, Error, Information, Warning };

// Transient feedback after an action: a small card with a title and an
// optional description, stacked in the bottom-right corner of the host and
// dismissed on its own. Toasts keep their own colours, whatever palette the
// frame's dark-mode switch has applied.
class Toasts : public QObject {
    Q_OBJECT
public:
    explicit Toasts(QWidget* host, QObject* parent = nullptr);

    void toast(ToastKind kind, const QString& title, const QString& description = {});
    void success(const QString& title, const QString& description = {});
    void error(const QString& title, const QString& description = {});
    void information(const QString& title, const QString& description = {});
    void warning(const QString& title, const QString& description = {});

    // How long a toast stays; errors stay longer so they can be read.
    static int durationMs(ToastKind kind);

    QList<QFrame*> visibleToasts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss(QFrame* toast);
    void relayout();

    QPointer<QWidget> m_host;
    QList<QPointer<QFrame>> m_toasts; // oldest first
};

} // namespace kitabora
