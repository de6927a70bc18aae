#pragma once

#include "core/store/stores.h"
#include "server/storage/database.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kitabora {

// One school's records as the service's database holds them, in core's own
// stores, so that the service decides and changes them with exactly the
// client's rules. Never demonstration data: the stores start empty and are
// filled from the database only.
struct SchoolState {
    qint64 version = 0; // the school's version in the database when loaded
    std::shared_ptr<const Stores> stores;
};

// The schools this service process has loaded, kept until a write changes
// them. A state is checked against the database's version of the school
// before it is used, so a write made by another service process on the same
// database is seen. Safe to use from several threads.
class SchoolStates {
public:
    // Records the database holds beside the bootstrap tables (marks, for one)
    // are loaded by the areas that own them, after the bootstrap tables.
    using Loader = std::function<bool(const Database&, const QString& schoolId, Stores&, QString*)>;
    void addLoader(Loader loader);

    // The school at the database's current version: the kept state, or a
    // fresh load when there is none or the database has moved on.
    std::optional<SchoolState> current(const Database& database, const QString& schoolId,
                                       QString* error);
    // The same for a version already read (inside a write's transaction).
    std::optional<SchoolState> at(const Database& database, const QString& schoolId, qint64 version,
                                  QString* error);
    // Keeps the state a write has just committed.
    void keep(const QString& schoolId, SchoolState state);
    // Drops the school (a failed write, a reseed).
    void forget(const QString& schoolId);

private:
    std::optional<SchoolState> load(const Database& database, const QString& schoolId,
                                    qint64 version, QString* error) const;

    QList<Loader> m_loaders;
    mutable QMutex m_mutex;
    QHash<QString, SchoolState> m_states;
};

} // namespace kitabora
