#include "core/welfare/conduct.h"

#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/util/wire.h"

#include <QHash>
#include <algorithm>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

ConductRecord conductRecordFromJson(const QJsonObject& o) {
    ConductRecord r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    r.stream = textOrEmpty(o[u"stream"]);
    r.kind = textOrEmpty(o[u"kind"]);
    r.date = textOrEmpty(o[u"date"]);
    r.category = textOrEmpty(o[u"category"]);
    r.description = textOrEmpty(o[u"description"]);
    r.reportedBy = textOrEmpty(o[u"reportedBy"]);
    r.reportedByName = textOrEmpty(o[u"reportedByName"]);
    r.action = textOrEmpty(o[u"action"]);
    r.status = textOrEmpty(o[u"status"]);
    r.resolvedBy = optionalText(o[u"resolvedBy"]);
    r.resolvedByName = optionalText(o[u"resolvedByName"]);
    r.resolvedAt = optionalText(o[u"resolvedAt"]);
    r.notifyParent = boolOrFalse(o[u"notifyParent"]);
    r.parentNotifiedAt = optionalText(o[u"parentNotifiedAt"]);
    return r;
}

QJsonObject toJson(const ConductRecord& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"stream"_s, r.stream);
    o.insert(u"kind"_s, r.kind);
    o.insert(u"date"_s, r.date);
    o.insert(u"category"_s, r.category);
    o.insert(u"description"_s, r.description);
    o.insert(u"reportedBy"_s, r.reportedBy);
    o.insert(u"reportedByName"_s, r.reportedByName);
    o.insert(u"action"_s, r.action);
    o.insert(u"status"_s, r.status);
    putOptional(o, u"resolvedBy"_s, r.resolvedBy);
    putOptional(o, u"resolvedByName"_s, r.resolvedByName);
    putOptional(o, u"resolvedAt"_s, r.resolvedAt);
    o.insert(u"notifyParent"_s, r.notifyParent);
    putOptional(o, u"parentNotifiedAt"_s, r.parentNotifiedAt);
    return o;
}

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
