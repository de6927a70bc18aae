/*
 * Converts student attendance, daily registers and staff attendance from and to JSON objects. Each
 * record type has a reader and a toJson overload that use the same keys, so a new field has to be
 * added to both or it is lost on a round trip. Values are carried over as they are: status texts
 * and dates are not checked here.
 */
#include "core/attendance/attendance.h"

#include "core/util/wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

// Names and class labels are read from the object beside the ids, not looked up, so a record shows
// what was stored with it.
StudentAttendanceRecord studentAttendanceRecordFromJson(const QJsonObject& o) {
    StudentAttendanceRecord r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.date = textOrEmpty(o[u"date"]);
    r.studentId = textOrEmpty(o[u"studentId"]);
    r.studentName = textOrEmpty(o[u"studentName"]);
    r.className = textOrEmpty(o[u"className"]);
    r.stream = textOrEmpty(o[u"stream"]);
    r.status = textOrEmpty(o[u"status"]);
    // The reason is optional in the record, which keeps "none given" apart from an empty text;
    // textOrEmpty would merge the two.
    r.reason = optionalText(o[u"reason"]);
    return r;
}

DailyRegister dailyRegisterFromJson(const QJsonObject& o) {
    DailyRegister r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.date = textOrEmpty(o[u"date"]);
    r.className = textOrEmpty(o[u"className"]);
    r.stream = textOrEmpty(o[u"stream"]);
    r.present = intOr0(o[u"present"]);
    r.absent = intOr0(o[u"absent"]);
    r.late = intOr0(o[u"late"]);
    // The total is read like the other counts, not added up from them, so with 30 present, 2
    // absent and 1 late it is still whatever the object says.
    r.total = intOr0(o[u"total"]);
    r.markedBy = textOrEmpty(o[u"markedBy"]);
    return r;
}

StaffAttendanceRecord staffAttendanceRecordFromJson(const QJsonObject& o) {
    StaffAttendanceRecord r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.date = textOrEmpty(o[u"date"]);
    r.staffId = textOrEmpty(o[u"staffId"]);
    r.staffName = textOrEmpty(o[u"staffName"]);
    r.department = textOrEmpty(o[u"department"]);
    r.status = textOrEmpty(o[u"status"]);
    // Both times are optional and read independently, so a record can hold a check-in without a
    // check-out.
    r.checkIn = optionalText(o[u"checkIn"]);
    r.checkOut = optionalText(o[u"checkOut"]);
    r.reason = optionalText(o[u"reason"]);
    return r;
}

QJsonObject toJson(const StudentAttendanceRecord& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"date"_s, r.date);
    o.insert(u"studentId"_s, r.studentId);
    o.insert(u"studentName"_s, r.studentName);
    o.insert(u"className"_s, r.className);
    o.insert(u"stream"_s, r.stream);
    o.insert(u"status"_s, r.status);
    putOptional(o, u"reason"_s, r.reason);
    return o;
}

// No field of a register is optional, so all keys are written, and a count of 0 appears as 0.
QJsonObject toJson(const DailyRegister& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"date"_s, r.date);
    o.insert(u"className"_s, r.className);
    o.insert(u"stream"_s, r.stream);
    o.insert(u"present"_s, r.present);
    o.insert(u"absent"_s, r.absent);
    o.insert(u"late"_s, r.late);
    o.insert(u"total"_s, r.total);
    o.insert(u"markedBy"_s, r.markedBy);
    return o;
}

QJsonObject toJson(const StaffAttendanceRecord& r) {
    QJsonObject o;
    o.insert(u"id"_s, r.id);
    o.insert(u"schoolId"_s, r.schoolId);
    o.insert(u"date"_s, r.date);
    o.insert(u"staffId"_s, r.staffId);
    o.insert(u"staffName"_s, r.staffName);
    o.insert(u"department"_s, r.department);
    o.insert(u"status"_s, r.status);
    // The optional fields go through putOptional, the counterpart of optionalText in the reader,
    // because insert needs a value and these may have none.
    putOptional(o, u"checkIn"_s, r.checkIn);
    putOptional(o, u"checkOut"_s, r.checkOut);
    putOptional(o, u"reason"_s, r.reason);
    return o;
}

} // namespace kitabora
