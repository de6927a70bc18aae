#pragma once

#include "core/welfare/conduct.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;
struct Student;
struct AppUser;

// In this order on every select and in the synthesiser.
QStringList incidentCategories();
QStringList meritCategories();

// Keeps the records that match every field given.
struct ConductFilter {
    std::optional<QString> studentId;
    std::optional<QString> kind;
    std::optional<QString> status;
    std::optional<QString> className;
    std::optional<QString> stream;
    std::optional<QString> category;
};

struct ConductInput {
    QString schoolId;
    QString studentId;
    QString kind; // "incident" or "merit"
    QString date; // empty: the reference date
    QString category;
    QString description;
    QString action;
    QString reportedBy; // staff id
    bool notifyParent = false;
};

// The whole store, every school, newest first (logged records first of all).
// Builds it on first read when the synthesiser is on; every reader of the raw
// list (bootstrap writer, service seeding) must come through here.
const QList<ConductRecord>& allConductRecords(const Stores& stores);

// Switches on the demonstration register: the built-in records and the
// synthesised history of every school, built on the first read.
void addDemonstrationConduct(Stores& stores);
// The twelve built-in records, bare (names are filled on completion).
QList<ConductRecord> demonstrationConductRecords();
// The synthesised history of one school, bare, in register order.
QList<ConductRecord> synthesiseConduct(const Stores& stores, const QString& schoolId);

QList<ConductRecord> conductRecords(const Stores& stores, const QString& schoolId,
                                    const ConductFilter& filter = {});
std::optional<ConductRecord> conductRecord(const Stores& stores, const QString& schoolId,
                                           const QString& recordId);
// Flagged for the guardian and not yet sent.
bool isPendingNotice(const ConductRecord& record);
QList<ConductRecord> pendingGuardianNotices(const Stores& stores, const QString& schoolId);
// The student's incidents with 0 <= days from the incident to `date` <= windowDays.
QList<ConductRecord> incidentsBefore(const Stores& stores, const QString& schoolId,
                                     const QString& studentId, const QString& date, int windowDays);

// Why the input would be refused, or an empty text when it is acceptable.
QString conductInputRefusal(const Stores& stores, const ConductInput& input);
// Puts the new record first in the store. Nothing when the input is refused.
std::optional<ConductRecord> logConductRecord(Stores& stores, const ConductInput& input);
// Closes an open incident on the reference date. Nothing when the record is
// missing or already resolved.
std::optional<ConductRecord> resolveConductRecord(Stores& stores, const QString& schoolId,
                                                  const QString& recordId, const QString& staffId);
// Stamps a pending notification with the reference moment. Nothing when the
// record is missing, not flagged or already sent.
std::optional<ConductRecord> markGuardianNotified(Stores& stores, const QString& schoolId,
                                                  const QString& recordId);

// The school's students (register order) whose conduct the user may view.
QList<Student> studentsInConductScope(const Stores& stores, const AppUser* user,
                                      const QString& schoolId);

} // namespace kitabora
