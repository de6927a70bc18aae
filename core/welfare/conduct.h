#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;
struct Student;
struct StaffMember;

struct ConductRecord {
    QString id;
    QString schoolId;
    QString studentId;
    QString studentName;
    QString className;
    QString stream;
    QString kind; // "incident" or "merit"
    QString date;
    QString category;
    QString description;
    QString reportedBy;     // staff id
    QString reportedByName; // the staff id when no staff member of the school has it
    QString action;
    QString status; // "open" or "resolved"
    std::optional<QString> resolvedBy;
    std::optional<QString> resolvedByName;
    std::optional<QString> resolvedAt;
    bool notifyParent = false;               // also makes the record visible to the parent
    std::optional<QString> parentNotifiedAt; // absent while the notification is pending

    friend bool operator==(const ConductRecord&, const ConductRecord&) = default;
};

// One list for all schools, newest first. Read it through
// allConductRecords(): with the synthesiser switched on, the first read builds
// it from the demonstration records and the synthesised history of every
// school, unless a load filled it first (which sets `built`).
struct ConductStore {
    mutable QList<ConductRecord> records;
    mutable bool built = false;
    bool synthesiserEnabled = false;
    // Numbers the records users log ("con-new-1", …); never reset, and
    // raised past every number a load brings.
    int logCounter = 0;
};

// Fills the names of bare records from the school's register and staff list,
// drops records whose student is not in the register, and orders the list
// newest first (records of one day keep their order).
QList<ConductRecord> completeConductRecords(QList<ConductRecord> bare,
                                            const QList<Student>& studentRegister,
                                            const QList<StaffMember>& staff);

const RecordDescription<ConductRecord>& describe(Tag<ConductRecord>);

// Bootstrap step 8.
BootstrapStep conductStep();

} // namespace kitabora
