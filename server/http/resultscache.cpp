#include "server/http/resultscache.h"

namespace kitabora {

ResultsCache::Results ResultsCache::termResults(const QString& schoolId, const SchoolState& state,
                                                const QString& termId) {
    {
        const QMutexLocker lock(&m_mutex);
        const School& school = m_schools[schoolId];
        if (school.version == state.version)
            if (const Results found = school.terms.value(termId))
                return found;
    }
    // The engine may build caches inside the stores it reads, and the state's
    // stores are shared by every thread: it runs on a copy.
    const Stores copy = *state.stores;
    Results computed =
        std::make_shared<const TermResults>(kitabora::termResults(copy, schoolId, termId));

    const QMutexLocker lock(&m_mutex);
    School& school = m_schools[schoolId];
    if (state.version > school.version) {
        school.version = state.version;
        school.terms.clear();
    }
    if (school.version != state.version)
        return computed; // read at an older version than the one kept: not kept
    const auto kept = school.terms.constFind(termId);
    if (kept != school.terms.cend())
        return *kept;
    school.terms.insert(termId, computed);
    return computed;
}

void ResultsCache::clear() {
    const QMutexLocker lock(&m_mutex);
    m_schools.clear();
}

} // namespace kitabora
