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

    QList<ConductRecord> out;
    out.reserve(bare.size());
    for (ConductRecord& r : bare) {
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
        out.append(std::move(r));
    }
    std::stable_sort(out.begin(), out.end(), [](const ConductRecord& a, const ConductRecord& b) {
        return a.date > b.date;
    });
    return out;
}

} // namespace kitabora
