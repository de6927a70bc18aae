#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct StudentAttendanceRecord {
    QString id;
    QString schoolId;
    QString date;
    QString studentId;
    QString studentName;
    QString className;
    QString stream;
    QString status; // "present", "absent", "late" or "excused"
    std::optional<QString> reason;

    friend bool operator==(const StudentAttendanceRecord&,
                           const StudentAttendanceRecord&) = default;
};

struct DailyRegister {
    QString id;
    QString schoolId;
    QString date;
    QString className;
    QString stream;
    int present = 0;
    int absent = 0;
    int late = 0; // late students count as attending
    int total = 0;
    QString markedBy; // the marking teacher's name

    friend bool operator==(const DailyRegister&, const DailyRegister&) = default;
};

struct StaffAttendanceRecord {
    QString id;
    QString schoolId;
    QString date;
    QString staffId;
    QString staffName;
    QString department;
    QString status;
    std::optional<QString> checkIn; // HH:MM
    std::optional<QString> checkOut;
    std::optional<QString> reason;

    friend bool operator==(const StaffAttendanceRecord&, const StaffAttendanceRecord&) = default;
};

struct AttendanceStore {
    QList<DailyRegister> registers;
    QList<StudentAttendanceRecord> studentRecords;
    // Filled by the staff synthesiser on first read unless a load brought records.
    mutable QList<StaffAttendanceRecord> staffRecords;
    mutable bool staffRecordsBuilt = false;
    // Student id -> that student's 20-day history; built on first use,
    // dropped whenever the student records are replaced.
    mutable QHash<QString, QList<StudentAttendanceRecord>> histories;
    mutable bool historiesBuilt = false;
    // Off: no synthesised histories or staff check-ins, only stored records.
    // The demonstration data turns it on.
    bool synthesiserEnabled = false;
};

const RecordDescription<StudentAttendanceRecord>& describe(Tag<StudentAttendanceRecord>);
const RecordDescription<DailyRegister>& describe(Tag<DailyRegister>);
const RecordDescription<StaffAttendanceRecord>& describe(Tag<StaffAttendanceRecord>);

// Bootstrap steps 14 (student records and registers together) and 15.
BootstrapStep studentAttendanceStep();
BootstrapStep staffAttendanceStep();

} // namespace kitabora
