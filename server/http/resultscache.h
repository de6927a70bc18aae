#pragma once

#include "core/academics/results.h"
#include "server/storage/schoolstates.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

namespace kitabora {

// The term results of each school, worked out once per term and reused
// until the school's version moves: every accepted write (a mark, an
// assessment, the grading, the register) raises it, so a result is never
// given for data that has changed. Safe to use from every thread; two
// threads missing the same term at once both compute it, and the first to
// finish is kept.
class ResultsCache {
public:
    using Results = std::shared_ptr<const TermResults>;

    // The school's termResults of the term, from the state's stores.
    Results termResults(const QString& schoolId, const SchoolState& state, const QString& termId);
    void clear();

private:
    struct School {
        qint64 version = -1;
        QHash<QString, Results> terms;
    };

    QMutex m_mutex;
    QHash<QString, School> m_schools;
};

} // namespace kitabora
