#include "core/academics/rosters.h"

#include "core/store/stores.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

SchoolRosters::SchoolRosters(const Stores& stores, const QString& schoolId) {
    // Reading the register once builds its synthetic part; then both parts
    // are walked in register order without copying anyone.
    studentById(stores, schoolId, QString());
    // The register's collation, compared pair by pair: names are short and
    // mostly differ early, which costs less than a full sort key per name.
    const QCollator collator(QLocale(QLocale::English, QLocale::Kenya));
    const QList<Student>* parts[] = {&stores.students.base, &stores.students.synthetic};
    for (const QList<Student>* part : parts)
        for (const Student& s : *part)
            if (s.schoolId == schoolId && s.status == u"active")
                m_byStream[s.stream].append(&s);
    for (QList<const Student*>& roster : m_byStream)
        std::stable_sort(roster.begin(), roster.end(), [&](const Student* a, const Student* b) {
            return collator.compare(a->name, b->name) < 0;
        });
}

const QList<const Student*>& SchoolRosters::roster(const QString& streamName) const {
    const auto it = m_byStream.constFind(streamName);
    return it == m_byStream.cend() ? m_empty : *it;
}

} // namespace kitabora
