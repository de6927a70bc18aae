#include "client/widgets/asyncload.h"

#include <QPointer>

namespace kitabora {

AsyncLoad::AsyncLoad(AsyncLoader loader, QObject* parent)
    : QObject(parent)
    , m_loader(std::move(loader)) {}

void AsyncLoad::setInputs(const QVariantList& inputs) {
    if (m_inputs && *m_inputs == inputs)
        return;
    m_inputs = inputs;
    if (m_enabled)
        run();
}

void AsyncLoad::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        run();
        return;
    }
    ++m_loadCounter; // whatever is still running no longer counts
    m_loading = false;
    Q_EMIT changed();
}

void AsyncLoad::reload() {
    if (m_enabled)
        run();
}

void AsyncLoad::run() {
    const int load = ++m_loadCounter;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    // A loader may answer through anything; the guard drops answers that
    // arrive after this load object is gone.
    m_loader(this, [self = QPointer<AsyncLoad>(this), load](const ApiResult& result) {
        if (self)
            self->apply(load, result);
    });
}

void AsyncLoad::apply(int load, const ApiResult& result) {
    if (load != m_loadCounter)
        return;
    m_loading = false;
    if (result.ok()) {
        m_data = result.value;
        ++m_dataRevision;
    } else {
        m_error = LoadError{result.error, result.errorMessage()};
    }
    Q_EMIT changed();
}

} // namespace kitabora
