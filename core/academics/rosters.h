#pragma once

#include "core/people/students.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

// Every stream roster of one school from one pass over the register: the
// active students of each stream name, sorted by name exactly as
// streamRoster sorts them. Engines that walk many streams use this instead
// of asking streamRoster once per stream.
class SchoolRosters {
public:
    SchoolRosters(const Stores& stores, const QString& schoolId);
    // The rosters point into the register: keep the stores unchanged while
    // this lives.
    SchoolRosters(const SchoolRosters&) = delete;
    SchoolRosters& operator=(const SchoolRosters&) = delete;

    // Empty for a stream name without active students.
    const QList<const Student*>& roster(const QString& streamName) const;

private:
    QHash<QString, QList<const Student*>> m_byStream;
    QList<const Student*> m_empty;
};

} // namespace kitabora
