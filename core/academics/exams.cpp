#include "core/academics/exams.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

Exam examFromJson(const QJsonObject& o) {
    Exam r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.type = textOrEmpty(o[u"type"]);
    r.term = intOr0(o[u"term"]);
    r.year = intOr0(o[u"year"]);
    r.classes = textList(o[u"classes"]);
    r.subjects = o[u"subjects"].isArray() ? std::optional<QStringList>(textList(o[u"subjects"]))
                                          : std::nullopt;
    r.startDate = textOrEmpty(o[u"startDate"]);
    r.endDate = textOrEmpty(o[u"endDate"]);
    r.status = textOrEmpty(o[u"status"]);
    return r;
}

ExamRoom examRoomFromJson(const QJsonObject& o) {
    ExamRoom r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.name = textOrEmpty(o[u"name"]);
    r.capacity = intOr0(o[u"capacity"]);
    r.columns = intOr0(o[u"columns"]);
    return r;
}

SeatAssignment seatAssignmentFromJson(const QJsonObject& o) {
    SeatAssignment r;
    r.roomId = textOrEmpty(o[u"roomId"]);
    r.roomName = textOrEmpty(o[u"roomName"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.indexNumber = textOrEmpty(o[u"indexNumber"]);
    r.className = textOrEmpty(o[u"className"]);
    r.row = intOr0(o[u"row"]);
    r.column = intOr0(o[u"column"]);
    r.seat = textOrEmpty(o[u"seat"]);
    return r;
}

QJsonObject toJson(const Exam& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"type"_s, r.type);
    o.insert(u"term"_s, r.term);
    o.insert(u"year"_s, r.year);
    o.insert(u"classes"_s, toJsonArray(r.classes));
    if (r.subjects)
        o.insert(u"subjects"_s, toJsonArray(*r.subjects));
    o.insert(u"startDate"_s, r.startDate);
    o.insert(u"endDate"_s, r.endDate);
    o.insert(u"status"_s, r.status);
    return o;
}

QJsonObject toJson(const ExamRoom& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"name"_s, r.name);
    o.insert(u"capacity"_s, r.capacity);
    o.insert(u"columns"_s, r.columns);
    return o;
}

QJsonObject toJson(const SeatAssignment& r) {
    QJsonObject o;
    o.insert(u"roomId"_s, r.roomId);
    o.insert(u"roomName"_s, r.roomName);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"indexNumber"_s, r.indexNumber);
    o.insert(u"className"_s, r.className);
    o.insert(u"row"_s, r.row);
    o.insert(u"column"_s, r.column);
    o.insert(u"seat"_s, r.seat);
    return o;
}

QString invigilatorKey(const QString& sittingId, const QString& roomId) {
    return sittingId + u'|' + roomId;
}

} // namespace kitabora
