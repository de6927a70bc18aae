#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;
class WireTableReader;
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

    friend bool operator==(const UserAssignment&, const UserAssignment&) = default;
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
    QString status;     // "active", "invited", ...
    QString lastActive; // YYYY-MM-DD HH:MM

    friend bool operator==(const AppUser&, const AppUser&) = default;
};

QList<AppUser> demonstrationUsers();

struct UserStore {
    QList<AppUser> users;
};

QList<AppUser> usersOf(const Stores& stores, const QString& schoolId);
// Pointer into the store, or nullptr; valid until the store changes.
const AppUser* userById(const Stores& stores, const QString& userId);

const RecordDescription<UserAssignment>& describe(Tag<UserAssignment>);
const RecordDescription<AppUser>& describe(Tag<AppUser>);

// A user_assignments row in client form: its type picks the ids it carries,
// and an unknown type is read as a guardian link.
UserAssignment userAssignmentFromRow(WireTableReader& row);

// Bootstrap steps 24 and 25: assignments grouped by user, then the users.
BootstrapStep usersStep();

} // namespace kitabora
