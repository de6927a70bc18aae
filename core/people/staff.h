#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct BootstrapStep;
struct Stores;

struct StaffMember {
    QString id;
    QString schoolId;
    QString staffNo;
    QString name;
    QString role; // "principal", "deputy", "teacher", "bursar" or "admin"
    QString department;
    QString position;
    QString phone;
    QString email;
    QString employmentType; // "TSC", "BOM" or "Contract"
    std::optional<QString> tscNumber;
    QStringList subjects; // subject names; empty for support staff
    QString joinDate;
    QString status; // "active" or "on-leave"

    friend bool operator==(const StaffMember&, const StaffMember&) = default;
};

struct LeaveRequest {
    QString id;
    QString schoolId;
    QString staffId;
    QString staffName;
    QString type;
    QString startDate;
    QString endDate;
    int days = 0; // as recorded, not computed from the dates
    QString reason;
    QString status; // "approved", "pending" or "rejected"

    friend bool operator==(const LeaveRequest&, const LeaveRequest&) = default;
};

QList<StaffMember> demonstrationStaff();
QList<LeaveRequest> demonstrationLeaveRequests();

struct StaffStore {
    QList<StaffMember> members;
    QList<LeaveRequest> leaveRequests;
};

// Store order is the staff order other areas rely on (defaults, synthesisers).
QList<StaffMember> staffOf(const Stores& stores, const QString& schoolId);
QList<LeaveRequest> leaveRequestsOf(const Stores& stores, const QString& schoolId);
std::optional<StaffMember> staffById(const Stores& stores, const QString& staffId);

const RecordDescription<StaffMember>& describe(Tag<StaffMember>);
const RecordDescription<LeaveRequest>& describe(Tag<LeaveRequest>);

// Bootstrap steps 4 (staff) and 6 (leave requests).
BootstrapStep staffStep();
BootstrapStep leaveRequestsStep();

} // namespace kitabora
