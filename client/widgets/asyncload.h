#pragma once

#include "client/api/apiresult.h"
#include "client/widgets/errorpresentation.h"

#include <QJsonValue>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kitabora {

// Runs one load: calls `done` exactly once, now or later. `context` is the
// AsyncLoad itself, to pass on to ApiClient so that an answer arriving after
// the load is gone is dropped.
using AsyncLoader = std::function<void(QObject* context, ApiCallback done)>;

// The state of one asynchronous load that feeds a section of a screen:
// the last data, whether a load is running, the last failure. It reruns the
// loader whenever its inputs change or reload() is called, and applies only
// the outcome of the latest load, so a slow superseded answer never
// overwrites a newer one. Screens list the school context's data version
// among the inputs of loads that depend on in-memory data.
class AsyncLoad : public QObject {
    Q_OBJECT
public:
    explicit AsyncLoad(AsyncLoader loader, QObject* parent = nullptr);

    // Runs the loader when the inputs differ from the last ones (or on the
    // first call) and the load is enabled.
    void setInputs(const QVariantList& inputs);
    // Disabled: nothing is requested, loading is false, data is kept, and a
    // load still running is dropped when it answers. Enabling runs a load.
    void setEnabled(bool enabled);
    void reload();

    const std::optional<QJsonValue>& data() const { return m_data; }
    bool loading() const { return m_loading; }
    const std::optional<LoadError>& error() const { return m_error; }
    bool enabled() const { return m_enabled; }
    // Raised on each applied success, so views rebuild content only then.
    int dataRevision() const { return m_dataRevision; }

Q_SIGNALS:
    void changed();

private:
    void run();
    void apply(int load, const ApiResult& result);

    AsyncLoader m_loader;
    std::optional<QVariantList> m_inputs;
    std::optional<QJsonValue> m_data;
    std::optional<LoadError> m_error;
    bool m_enabled = true;
    bool m_loading = true;
    int m_loadCounter = 0;
    int m_dataRevision = 0;
};

} // namespace kitabora
