#pragma once

#include <QList>
#include <QString>

namespace kitabora {

// The records of one school, in store order: the shape of every "…Of(school)" selector.
template <typename Record>
QList<Record> ofSchool(const QList<Record>& records, const QString& schoolId) {
    QList<Record> out;
    for (const Record& r : records)
        if (r.schoolId == schoolId)
            out.append(r);
    return out;
}

} // namespace kitabora
