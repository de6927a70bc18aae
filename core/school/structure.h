/*
 * Declares the records that describe a school, the store that holds them for all schools, and the
 * functions that read, describe and load them. Records refer to one another by id and not by
 * pointer, so a list can be copied or replaced without leaving dangling links. The describe
 * overloads tell how each record maps to columns and keys, and the two steps load the store and
 * write it out.
 */
#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

// Declaring these is enough for the references and return types here; code that calls the steps
// needs the full BootstrapStep.
struct BootstrapStep;
struct Stores;

struct School {
    QString id;
    QString name;
    QString code;
    QString type; // "secondary" or "primary"
    QString motto;
    QString county;
    QString address;
    QString phone;
    QString email;

    // Compares every field, so two schools with the same id but different mottos are unequal.
    friend bool operator==(const School&, const School&) = default;
};

struct AcademicYear {
    QString id;
    QString schoolId;
    int year = 0;
    bool isCurrent = false;

    friend bool operator==(const AcademicYear&, const AcademicYear&) = default;
};

struct Term {
    QString id;
    QString schoolId;
    int year = 0;
    int number = 0;
    // The demonstration data writes dates as YYYY-MM-DD, a form that sorts in date order when
    // compared as text.
    QString startDate;
    QString endDate;
    // Set by the data, not derived from the dates; currentTerm takes the school's first term that
    // has it set.
    bool isCurrent = false;

    friend bool operator==(const Term&, const Term&) = default;
};

struct Campus {
    QString id;
    QString schoolId;
    QString name;
    QString address;
    bool isMain = false;

    friend bool operator==(const Campus&, const Campus&) = default;
};

struct Department {
    QString id;
    QString schoolId;
    QString name;
    // A person's name as text, not an id.
    QString head;
    int staffCount = 0;

    friend bool operator==(const Department&, const Department&) = default;
};

struct SchoolClass {
    QString id;
    QString schoolId;
    QString name;
    QString level;
    QString classTeacher;
    // A stored number, not a count made from student records; the streams carry their own.
    int students = 0;

    friend bool operator==(const SchoolClass&, const SchoolClass&) = default;
};

struct Stream {
    QString id;
    QString schoolId;
    // The id of the SchoolClass this stream belongs to, the text classById looks for.
    QString classId;
    QString name;
    QString classTeacher;
    int students = 0;

    friend bool operator==(const Stream&, const Stream&) = default;
};

struct NotificationPrefs {
    bool absenceSms = true;
    bool feeReminders = true;
    bool resultsRelease = true;
    bool adminDigest = false;

    friend bool operator==(const NotificationPrefs&, const NotificationPrefs&) = default;
};

struct ExamClearance {
    bool enabled = false;
    // In Kenyan shillings, and held even while enabled is false; isValidClearanceThreshold gives
    // the range it may take.
    double thresholdKES = 10000;

    friend bool operator==(const ExamClearance&, const ExamClearance&) = default;
};

// Default-constructed settings are the `default settings`.
struct SchoolSettings {
    // Written as HH:MM, the form isTwentyFourHourTime accepts.
    QString expectedStartTime = QStringLiteral("08:00");
    bool parentPortalEnabled = false;
    NotificationPrefs notifications;
    ExamClearance examClearance;
    bool boardingEnabled = false;

    friend bool operator==(const SchoolSettings&, const SchoolSettings&) = default;
};

struct TermOption {
    QString id;
    QString label; // "Term 2, 2026"
};

// Holds the records of all schools side by side, so a reader who wants one school has to filter by
// schoolId.
struct StructureStore {
    QList<School> schools;
    QList<AcademicYear> academicYears;
    QList<Term> terms;
    QList<Campus> campuses;
    QList<Department> departments;
    QList<SchoolClass> classes;
    QList<Stream> streams;
    // Keyed by school id. A missing key is no error: schoolSettings reads it as default settings.
    QHash<QString, SchoolSettings> settings;

    static StructureStore demonstration();
};

// Selectors (store order throughout).
const QList<School>& schools(const Stores& stores);
std::optional<School> schoolById(const Stores& stores, const QString& schoolId);
QList<AcademicYear> academicYearsOf(const Stores& stores, const QString& schoolId);
QList<Term> termsOf(const Stores& stores, const QString& schoolId);
std::optional<Term> currentTerm(const Stores& stores, const QString& schoolId);
std::optional<QString> currentTermId(const Stores& stores, const QString& schoolId);
QList<TermOption> termOptions(const Stores& stores, const QString& schoolId);
// currentTermId, else the first term option, else "".
QString defaultTermId(const Stores& stores, const QString& schoolId);
QList<Campus> campusesOf(const Stores& stores, const QString& schoolId);
QList<Department> departmentsOf(const Stores& stores, const QString& schoolId);
QList<SchoolClass> classesOf(const Stores& stores, const QString& schoolId);
QList<Stream> streamsOf(const Stores& stores, const QString& schoolId);
std::optional<SchoolClass> classById(const Stores& stores, const QString& classId);
std::optional<Stream> streamById(const Stores& stores, const QString& streamId);
// The first stream of the school bearing that name.
std::optional<Stream> streamByName(const Stores& stores, const QString& schoolId,
                                   const QString& name);
SchoolSettings schoolSettings(const Stores& stores, const QString& schoolId);
void setSchoolSettings(Stores& stores, const QString& schoolId, const SchoolSettings& settings);
// "sch-nhh" -> "nhh"
QString schoolShortId(const QString& schoolId);

// The type in Tag picks the overload, so generic code can ask for a record's description by type
// alone.
const RecordDescription<School>& describe(Tag<School>);
const RecordDescription<AcademicYear>& describe(Tag<AcademicYear>);
const RecordDescription<Term>& describe(Tag<Term>);
const RecordDescription<Campus>& describe(Tag<Campus>);
const RecordDescription<Department>& describe(Tag<Department>);
const RecordDescription<SchoolClass>& describe(Tag<SchoolClass>);
const RecordDescription<Stream>& describe(Tag<Stream>);
const RecordDescription<NotificationPrefs>& describe(Tag<NotificationPrefs>);
const RecordDescription<ExamClearance>& describe(Tag<ExamClearance>);
const RecordDescription<SchoolSettings>& describe(Tag<SchoolSettings>);

// Bootstrap steps 1 and 2: the structure lists, all or none; then the
// settings, merged per school.
BootstrapStep structureStep();
// Runs after structureStep, which carries the existing settings across when it replaces the
// structure.
BootstrapStep settingsStep();

} // namespace kitabora
