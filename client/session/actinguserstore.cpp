/*
 * Keeps one user id in the given QSettings and calls sync after each change, so it is written out
 * without waiting for the event loop.
 */
#include "client/session/actinguserstore.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace kitabora {

ActingUserStore::ActingUserStore(QSettings& settings)
    : m_settings(settings) {}

QString ActingUserStore::key() {
    return u"kitabora.actingUser"_s;
}

std::optional<QString> ActingUserStore::read() const {
    if (m_settings.status() != QSettings::NoError)
        return std::nullopt;
    const QVariant value = m_settings.value(key());
    if (!value.isValid())
        return std::nullopt;
    // An id of blanks only trims to nothing and reads as absent; " u1 " comes back as "u1".
    const QString id = value.toString().trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void ActingUserStore::write(const QString& userId) {
    m_settings.setValue(key(), userId);
    m_settings.sync();
}

void ActingUserStore::remove() {
    m_settings.remove(key());
    m_settings.sync();
}

} // namespace kitabora
