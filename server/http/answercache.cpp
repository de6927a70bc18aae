/*
 * Keeps finished answers in memory by school and view, and gives one back only for exactly the
 * version it was stored under. Every method holds the one mutex while it works on the shared table
 * of schools.
 */
#include "server/http/answercache.h"

namespace kitabora {

std::optional<QByteArray> AnswerCache::find(const QString& schoolId, const QString& view,
                                            qint64 version) const {
    const QMutexLocker lock(&m_mutex);
    const auto school = m_schools.constFind(schoolId);
    if (school == m_schools.cend() || school->version != version)
        return std::nullopt;
    const auto answer = school->answers.constFind(view);
    if (answer == school->answers.cend())
        return std::nullopt;
    return *answer;
}

void AnswerCache::store(const QString& schoolId, const QString& view, qint64 version,
                        const QByteArray& answer) {
    const QMutexLocker lock(&m_mutex);
    School& school = m_schools[schoolId];
    // Recorded before the version check, so even an answer too old to keep improves the next size
    // hint.
    school.sizes.insert(view, answer.size());
    if (version < school.version)
        return; // read before a write that is already known here
    if (version > school.version) {
        school.answers.clear();
        school.version = version;
    }
    // Clears the whole school at the limit, even if this view is already among its answers.
    if (school.answers.size() >= kMaxViews)
        school.answers.clear();
    school.answers.insert(view, answer);
}

qsizetype AnswerCache::sizeHint(const QString& schoolId, const QString& view) const {
    const QMutexLocker lock(&m_mutex);
    return m_schools.value(schoolId).sizes.value(view, 0);
}

void AnswerCache::invalidateSchool(const QString& schoolId) {
    const QMutexLocker lock(&m_mutex);
    // The version stays, so a late store read at an older version is still turned away. The sizes
    // stay too, for sizeHint.
    m_schools[schoolId].answers.clear();
}

} // namespace kitabora
