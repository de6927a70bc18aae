#pragma once

#include <QJsonValue>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedLayout;

namespace kitabora {

class AsyncLoad;
class EmptyState;

// Builds the content for the latest data. It may return the widget it
// returned before (after refilling it) to keep it, or a new one, which
// replaces and deletes the old.
using ContentBuilder = std::function<QWidget*(const QJsonValue& data)>;

// Presents an AsyncLoad: its failure as an EmptyState with "Try again",
// the placeholder while loading or before any data, else the content.
class AsyncSection : public QWidget {
    Q_OBJECT
public:
    AsyncSection(AsyncLoad& state, ContentBuilder build, QWidget* placeholder = nullptr,
                 const QString& assistiveLabel = {}, QWidget* parent = nullptr);

    enum class Showing { Error, Placeholder, Content };
    Showing showing() const;

    EmptyState* errorState() const { return m_error; }
    QPushButton* retryButton() const { return m_retry; }
    QWidget* placeholder() const { return m_placeholder; }
    QWidget* content() const { return m_content; }

private:
    void present();

    AsyncLoad& m_state;
    ContentBuilder m_build;
    QStackedLayout* m_stack;
    QPushButton* m_retry;
    EmptyState* m_error;
    QWidget* m_placeholder;
    QWidget* m_content = nullptr;
    int m_builtRevision = -1;
};

} // namespace kitabora
