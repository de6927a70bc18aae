/*
 * Decides which school the screens show, and tells them when the school or its data changes. A
 * session's school goes before the locally selected id, which is kept through a sign-in and
 * applies again after sign-out.
 */
#include "client/session/schoolcontext.h"

#include "client/session/usercontext.h"
#include "core/store/stores.h"

namespace kitabora {

SchoolContext::SchoolContext(Stores& stores, UserContext& user, QObject* parent)
    : QObject(parent)
    , m_stores(stores)
    , m_user(user) {
    const QList<School>& all = kitabora::schools(stores);
    if (!all.isEmpty())
        m_selectedId = all.first().id;
    connect(&m_user, &UserContext::sessionChanged, this, &SchoolContext::schoolChanged);
}

School SchoolContext::school() const {
    if (const auto& session = m_user.session())
        return session->school;
    // The selected id may no longer be in the stores; the first school then stands in, or an empty
    // School when there are none.
    if (auto selected = schoolById(m_stores, m_selectedId))
        return *selected;
    const QList<School>& all = kitabora::schools(m_stores);
    return all.isEmpty() ? School{} : all.first();
}

QList<School> SchoolContext::schools() const {
    if (const auto& session = m_user.session())
        return {session->school};
    return kitabora::schools(m_stores);
}

void SchoolContext::setSchoolId(const QString& schoolId) {
    if (m_user.session() || schoolId == m_selectedId)
        return;
    m_selectedId = schoolId;
    Q_EMIT schoolChanged();
}

void SchoolContext::refresh() {
    // Raised before the signal, so a slot that calls dataVersion() reads the same number it was
    // passed.
    ++m_dataVersion;
    Q_EMIT dataVersionChanged(m_dataVersion);
}

} // namespace kitabora
