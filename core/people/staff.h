#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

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
};

QList<StaffMember> demonstrationStaff();
QList<LeaveRequest> demonstrationLeaveRequests();

struct StaffStore {
    QList<StaffMember> members = demonstrationStaff();
    QList<LeaveRequest> leaveRequests = demonstrationLeaveRequests();
};

// Store order is the staff order other areas rely on (defaults, synthesisers).
QList<StaffMember> staffOf(const Stores& stores, const QString& schoolId);
QList<LeaveRequest> leaveRequestsOf(const Stores& stores, const QString& schoolId);
std::optional<StaffMember> staffById(const Stores& stores, const QString& staffId);

StaffMember staffMemberFromJson(const QJsonObject& o);
LeaveRequest leaveRequestFromJson(const QJsonObject& o);
QJsonObject toJson(const StaffMember& r);
QJsonObject toJson(const LeaveRequest& r);

} // namespace kitabora
