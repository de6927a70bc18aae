#include "server/http/answercache.h"

namespace kitabora {

quint64 AnswerCache::generation(const QString& schoolId) const {
    const QMutexLocker lock(&m_mutex);
    return m_schools.value(schoolId).generation;
}

std::optional<QByteArray> AnswerCache::find(const QString& schoolId, const QString& view) const {
    const QMutexLocker lock(&m_mutex);
    const auto school = m_schools.constFind(schoolId);
    if (school == m_schools.cend())
        return std::nullopt;
    const auto answer = school->answers.constFind(view);
    if (answer == school->answers.cend())
        return std::nullopt;
    return *answer;
}

void AnswerCache::store(const QString& schoolId, const QString& view, quint64 generation,
                        const QByteArray& answer) {
    const QMutexLocker lock(&m_mutex);
    School& school = m_schools[schoolId];
    school.sizes.insert(view, answer.size());
    if (school.generation != generation)
        return; // a write came in while this answer was read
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
    School& school = m_schools[schoolId];
    ++school.generation;
    school.answers.clear();
}

} // namespace kitabora
