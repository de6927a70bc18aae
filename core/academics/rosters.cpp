#include "core/academics/rosters.h"

#include "core/store/stores.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

SchoolRosters::SchoolRosters(const Stores& stores, const QString& schoolId)
    : m_students(studentsOf(stores, schoolId)) {
    // The register's collation; one sort key per student instead of a
    // collation per comparison.
    const QCollator collator(QLocale(QLocale::English, QLocale::Kenya));
    struct Entry {
        const Student* student;
        QCollatorSortKey key;
    };
    QHash<QString, QList<Entry>> entries;
    for (const Student& s : std::as_const(m_students))
        if (s.status == u"active")
            entries[s.stream].append({&s, collator.sortKey(s.name)});
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QList<Entry>& list = it.value();
        std::stable_sort(list.begin(), list.end(),
                         [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });
        QList<const Student*>& roster = m_byStream[it.key()];
        roster.reserve(list.size());
        for (const Entry& e : std::as_const(list))
            roster.append(e.student);
    }
}

const QList<const Student*>& SchoolRosters::roster(const QString& streamName) const {
    const auto it = m_byStream.constFind(streamName);
    return it == m_byStream.cend() ? m_empty : *it;
}

} // namespace kitabora
