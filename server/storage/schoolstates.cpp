#include "server/storage/schoolstates.h"

#include "core/academics/marks.h"
#include "core/store/bootstrap.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/writelog.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void SchoolStates::addLoader(Loader loader) {
    QMutexLocker lock(&m_mutex);
    m_loaders.append(std::move(loader));
}

std::optional<SchoolState> SchoolStates::current(const Database& database, const QString& schoolId,
                                                 QString* error) {
    const std::optional<qint64> version = schoolVersion(database, schoolId, error);
    if (!version)
        return std::nullopt;
    return at(database, schoolId, *version, error);
}

std::optional<SchoolState> SchoolStates::at(const Database& database, const QString& schoolId,
                                            qint64 version, QString* error) {
    {
        QMutexLocker lock(&m_mutex);
        const auto kept = m_states.constFind(schoolId);
        if (kept != m_states.cend() && kept->version == version)
            return *kept;
    }
    std::optional<SchoolState> loaded = load(database, schoolId, version, error);
    if (loaded)
        keep(schoolId, *loaded);
    return loaded;
}

// With version 8 kept, a late 7 is dropped, while another 8 replaces it. The caller of at still
// gets the state it loaded.
void SchoolStates::keep(const QString& schoolId, SchoolState state) {
    QMutexLocker lock(&m_mutex);
    const auto kept = m_states.constFind(schoolId);
    // A slower thread never puts back an older state over a newer one.
    if (kept != m_states.cend() && kept->version > state.version)
        return;
    m_states.insert(schoolId, std::move(state));
}

void SchoolStates::forget(const QString& schoolId) {
    QMutexLocker lock(&m_mutex);
    m_states.remove(schoolId);
}

std::optional<SchoolState> SchoolStates::load(const Database& database, const QString& schoolId,
                                              qint64 version, QString* error) const {
    const std::optional<QByteArray> payload = readBootstrapText(database, {schoolId, {}}, 0, error);
    if (!payload)
        return std::nullopt;
    auto stores = std::make_shared<Stores>();
    if (const std::optional<QString> failed = applyBootstrap(*stores, *payload)) {
        if (error)
            *error = u"The stored school %1 could not be read: %2"_s.arg(schoolId, *failed);
        return std::nullopt;
    }
    QList<Loader> loaders;
    {
        QMutexLocker lock(&m_mutex);
        loaders = m_loaders;
    }
    for (const Loader& loader : loaders)
        if (!loader(database, schoolId, *stores, error))
            return std::nullopt;
    // Shared from here on by threads that only read it.
    prepareMarksForReaders(*stores);
    return SchoolState{version, std::move(stores)};
}

} // namespace kitabora
