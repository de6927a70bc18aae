#include "core/welfare/conduct.h"

#include "core/people/staff.h"
#include "core/people/students.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

QList<ConductRecord> completeConductRecords(QList<ConductRecord> bare,
                                            const QList<Student>& studentRegister,
                                            const QList<StaffMember>& staff) {
    // Ids are looked up within the record's own school.
    auto key = [](const QString& schoolId, const QString& id) -> QString {
        return schoolId + u'|' + id;
    };
    QHash<QString, const Student*> students;
    students.reserve(studentRegister.size());
    for (const Student& s : studentRegister)
        students.insert(key(s.schoolId, s.id), &s);
    QHash<QString, QString> staffNames;
    for (const StaffMember& m : staff)
        staffNames.insert(key(m.schoolId, m.id), m.name);

    // Completed in place: a big school's records are not held twice.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bare.size(); ++i) {
        ConductRecord& r = bare[i];
        const Student* student = students.value(key(r.schoolId, r.studentId));
        if (!student)
            continue;
        r.studentName = student->name;
        r.className = student->className;
        r.stream = student->stream;
        r.reportedByName = staffNames.value(key(r.schoolId, r.reportedBy), r.reportedBy);
        r.resolvedByName = r.resolvedBy ? std::optional<QString>(staffNames.value(
                                              key(r.schoolId, *r.resolvedBy), *r.resolvedBy))
                                        : std::nullopt;
        if (kept != i)
            bare[kept] = std::move(r);
        ++kept;
    }
    bare.resize(kept);
    const auto newer = [](const ConductRecord& a, const ConductRecord& b) {
        return a.date > b.date;
    };
    // The records mostly come in order already; sorting would take a second
    // list's worth of memory for nothing.
    if (!std::is_sorted(bare.cbegin(), bare.cend(), newer))
        std::stable_sort(bare.begin(), bare.end(), newer);
    return bare;
}

} // namespace kitabora
