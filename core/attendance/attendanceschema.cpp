/*
 * Maps the three attendance record types to their tables and moves them between those tables and
 * the store. The describe() functions tie columns to struct members, and each step pairs a load
 * callback with a write callback. For registers, class and stream ids become names on load and are
 * turned back into ids on write. The load callbacks also set the flags that history and staff
 * reads go by, so data and flags have to change together.
 */
#include "core/attendance/attendance.h"

#include "core/attendance/staffattendance.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// Returning a reference works because the description and its column array both have static
// storage.
const RecordDescription<StudentAttendanceRecord>& describe(Tag<StudentAttendanceRecord>) {
    using R = StudentAttendanceRecord;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"date", "date", Text, &R::date},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"class_name", "className", Text, &R::className},
        {"stream", "stream", Text, &R::stream},
        {"status", "status", Text, &R::status},
        {"reason", "reason", OptionalText, &R::reason},
    };
    static constexpr RecordDescription<R> description{.table = "student_attendance_records"_L1,
                                                      .columns = columns};
    return description;
}

// Class and stream travel as ids and are shown by name.
const RecordDescription<DailyRegister>& describe(Tag<DailyRegister>) {
    using R = DailyRegister;
    // class_id and stream_id have no member behind them, as DailyRegister holds names.
    // studentAttendanceStep() fills className and stream from them on load and inserts both ids on
    // write, so a change to these entries needs a matching change there.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"date", "date", Text, &R::date},
        {"class_id", "", Text},
        {"", "className", Text, &R::className},
        {"stream_id", "", Text},
        {"", "stream", Text, &R::stream},
        {"present", "present", Integer, &R::present},
        {"absent", "absent", Integer, &R::absent},
        {"late", "late", Integer, &R::late},
        {"total", "total", Integer, &R::total},
        {"marked_by_name", "markedBy", Text, &R::markedBy},
    };
    static constexpr RecordDescription<R> description{.table = "daily_registers"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<StaffAttendanceRecord>& describe(Tag<StaffAttendanceRecord>) {
    using R = StaffAttendanceRecord;
    // checkIn and checkOut are optional because a synthesised record for an absent member or one
    // on leave has neither.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"date", "date", Text, &R::date},
        {"staff_id", "staffId", Text, &R::staffId},
        {"staff_name", "staffName", Text, &R::staffName},
        {"department", "department", Text, &R::department},
        {"status", "status", Text, &R::status},
        {"check_in", "checkIn", OptionalText, &R::checkIn},
        {"check_out", "checkOut", OptionalText, &R::checkOut},
        {"reason", "reason", OptionalText, &R::reason},
    };
    static constexpr RecordDescription<R> description{.table = "staff_attendance_records"_L1,
                                                      .columns = columns};
    return description;
}

// Both stores are replaced together, and the cached histories are dropped
// so that they are rebuilt from the new records on the next read.
BootstrapStep studentAttendanceStep() {
    return {tablesOf<StudentAttendanceRecord, DailyRegister>(),
            [](BootstrapLoad& in) {
                const BootstrapLookups& look = in.lookups();
                // Reading goes into local lists first, so a failure in either table leaves the
                // store's records and cache as they were.
                QList<StudentAttendanceRecord> records;
                QList<DailyRegister> registers;
                // The && skips the registers when the student records could not be read.
                const bool ok = in.read(records) &&
                                in.read(registers, [&](DailyRegister& r, WireTableReader& row) {
                                    r.className = look.classNames.value(row.text("class_id"_L1));
                                    r.stream = look.streamNames.value(row.text("stream_id"_L1));
                                });
                if (!ok)
                    return false;
                AttendanceStore& a = in.stores().attendance;
                a.studentRecords = std::move(records);
                a.registers = std::move(registers);
                a.histories.clear();
                // Clearing the hash is not enough: histories() decides by this flag alone and
                // would otherwise go on returning the empty hash.
                a.historiesBuilt = false;
                return true;
            },
            [](BootstrapWrite& out) {
                const AttendanceStore& a = out.stores().attendance;
                // Writes the stored rows only; synthesised history days live in the cache and are
                // not exported.
                out.rows(a.studentRecords);
                out.rows(a.registers, [&](const DailyRegister& r, QJsonObject& row) {
                    row.insert(u"class_id"_s, out.classIds().value(r.className));
                    row.insert(u"stream_id"_s, out.streamIds().value(r.stream));
                });
            }};
}

// Writing goes through staffAttendanceRecords(), so with the synthesiser on, check-ins that nobody
// has read yet are built first and written like stored ones.
BootstrapStep staffAttendanceStep() {
    return {tablesOf<StaffAttendanceRecord>(),
            [](BootstrapLoad& in) {
                AttendanceStore& a = in.stores().attendance;
                if (!in.replace(a.staffRecords))
                    return false;
                // Set even if the load brought no rows, which stops the first read from adding
                // synthesised check-ins to loaded data. A failed load returns earlier and leaves
                // the flag alone.
                a.staffRecordsBuilt = true;
                return true;
            },
            [](BootstrapWrite& out) { out.rows(staffAttendanceRecords(out.stores())); }};
}

} // namespace kitabora
