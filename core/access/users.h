#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// "classTeacherOf" (classId, streamId), "subjectTeacherOf" (subjectId, classId),
// "hodOf" (departmentId) or "guardianOf" (studentId).
struct UserAssignment {
    QString type;
    std::optional<QString> classId;
    std::optional<QString> streamId;
    std::optional<QString> subjectId;
    std::optional<QString> departmentId;
    std::optional<QString> studentId;
};

struct AppUser {
    QString id;
    QString schoolId;
    QString name;
    QString email;
    QString phone;
    QString role; // "principal", "deputy", "teacher", "bursar", "admin" or "parent"
    std::optional<QString> staffId;
    QList<UserAssignment> assignments;
    QString status; // "active", "invited", ...
    QString lastActive; // YYYY-MM-DD HH:MM
};

QList<AppUser> demonstrationUsers();

struct UserStore {
    QList<AppUser> users = demonstrationUsers();
};

QList<AppUser> usersOf(const Stores& stores, const QString& schoolId);
// Pointer into the store, or nullptr; valid until the store changes.
const AppUser* userById(const Stores& stores, const QString& userId);

UserAssignment userAssignmentFromJson(const QJsonObject& o);
AppUser appUserFromJson(const QJsonObject& o);
QJsonObject toJson(const UserAssignment& r);
QJsonObject toJson(const AppUser& r);

} // namespace kitabora
