/*
 * Shows one of three stacked pages for an AsyncLoad: error, placeholder or content. Each changed
 * signal of the load leads to present(), which picks the page from the load's current state and
 * calls the builder only when new data has been applied. The load is held by reference and must
 * outlive the section's use of it.
 */
#include "client/widgets/asyncsection.h"

#include "client/widgets/asyncload.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/loadingplaceholder.h"

#include <QPushButton>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

AsyncSection::AsyncSection(AsyncLoad& state, ContentBuilder build, QWidget* placeholder,
                           const QString& assistiveLabel, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_build(std::move(build))
    , m_stack(new QStackedLayout(this))
    , m_retry(new QPushButton(QIcon::fromTheme(u"view-refresh"_s), u"Try again"_s))
    , m_error(nullptr)
    , m_placeholder(placeholder ? placeholder : new LoadingPlaceholder(assistiveLabel)) {
    m_retry->setObjectName(u"tryAgain"_s);
    m_retry->setAccessibleName(u"Try again"_s);
    m_retry->setProperty("variant", u"outline"_s);
    m_retry->setProperty("size", u"small"_s);
    // An enabled load clears its error and reports a change as it restarts, so present() swaps the
    // error page for the placeholder.
    connect(m_retry, &QPushButton::clicked, &m_state, &AsyncLoad::reload);
    m_error = new EmptyState(QIcon::fromTheme(u"dialog-warning"_s), {}, {}, m_retry);
    m_error->setObjectName(u"asyncError"_s);

    // A placeholder given by the screen gets the same busy marking.
    if (placeholder) {
        placeholder->setAccessibleDescription(u"busy"_s);
        if (!assistiveLabel.isEmpty())
            placeholder->setAccessibleName(assistiveLabel);
    }
    // The placeholder stays at its natural height at the top of the section.
    auto* placeholderPage = new QWidget;
    auto* column = new QVBoxLayout(placeholderPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_placeholder);
    column->addStretch(1);

    // The order fixes the indexes: error is 0 and the placeholder page is 1, which present()
    // relies on. Content is added after them.
    m_stack->addWidget(m_error);
    m_stack->addWidget(placeholderPage);
    connect(&m_state, &AsyncLoad::changed, this, &AsyncSection::present);
    // The load may have finished before the connection was made, so its present state is shown by
    // hand.
    present();
}

AsyncSection::Showing AsyncSection::showing() const {
    const QWidget* current = m_stack->currentWidget();
    if (current == m_error)
        return Showing::Error;
    // The first test keeps a null page from matching content that has not been built yet.
    if (current && current == m_content)
        return Showing::Content;
    return Showing::Placeholder;
}

void AsyncSection::present() {
    // Checked first because data from an earlier success is kept after a failure and would
    // otherwise hide the error.
    if (const auto& error = m_state.error()) {
        const ErrorPresentation shown = errorPresentation(*error);
        m_error->setTexts(shown.title, shown.description);
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (m_state.loading() || !m_state.data()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    // The load also signals changes without new data. The first success raises the revision from 0
    // to 1 and builds; disabling the load then signals again at 1, and the content is left as it
    // is.
    if (m_builtRevision != m_state.dataRevision()) {
        m_builtRevision = m_state.dataRevision();
        QWidget* built = m_build(*m_state.data());
        if (built != m_content) {
            if (m_content) {
                m_stack->removeWidget(m_content);
                // Deletion waits for the event loop, since a signal from inside the old content
                // may have led here.
                m_content->deleteLater();
            }
            m_content = built;
            if (m_content)
                m_stack->addWidget(m_content);
        }
    }
    if (m_content)
        m_stack->setCurrentWidget(m_content);
}

} // namespace kitabora
