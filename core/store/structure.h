/*
 * Plain value records for how schools are built up (calendar, campuses, departments, classes,
 * streams, settings), the store that holds them, and the functions that read them. Records are
 * tied by string ids, not pointers: a stream names its class through classId and its school
 * through schoolId. The selectors take the whole Stores and, schools() apart, return by value, so
 * changing a result leaves the store as it was. The JSON functions carry records to and from their
 * client form.
 */
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

// stores.h includes this header and holds a StructureStore by value, so including it here would be
// circular. The references below need no more than this declaration.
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
};

struct AcademicYear {
    QString id;
    QString schoolId;
    int year = 0;
    bool isCurrent = false;
};

struct Term {
    QString id;
    QString schoolId;
    int year = 0;
    int number = 0;
    QString startDate;
    QString endDate;
    bool isCurrent = false;
};

struct Campus {
    QString id;
    QString schoolId;
    QString name;
    QString address;
    bool isMain = false;
};

struct Department {
    QString id;
    QString schoolId;
    QString name;
    QString head;
    int staffCount = 0;
};

struct SchoolClass {
    QString id;
    QString schoolId;
    QString name;
    QString level;
    QString classTeacher;
    int students = 0;
};

struct Stream {
    QString id;
    QString schoolId;
    QString classId;
    QString name;
    QString classTeacher;
    int students = 0;
};

struct NotificationPrefs {
    bool absenceSms = true;
    bool feeReminders = true;
    bool resultsRelease = true;
    bool adminDigest = false;
};

// The threshold has a value even while enabled is false, so code that sets enabled alone keeps
// 10000 as the amount.
struct ExamClearance {
    bool enabled = false;
    double thresholdKES = 10000;
};

// Default-constructed settings are the `default settings`.
struct SchoolSettings {
    QString expectedStartTime = QStringLiteral("08:00");
    bool parentPortalEnabled = false;
    NotificationPrefs notifications;
    ExamClearance examClearance;
    bool boardingEnabled = false;
};

struct TermOption {
    QString id;
    QString label; // "Term 2, 2026"
};

// One flat list per record type covers all schools together, with schoolId telling the rows apart.
// List order matters, since the selectors keep it; settings is a hash, so it has no order and
// holds one entry per key.
struct StructureStore {
    QList<School> schools;
    QList<AcademicYear> academicYears;
    QList<Term> terms;
    QList<Campus> campuses;
    QList<Department> departments;
    QList<SchoolClass> classes;
    QList<Stream> streams;
    QHash<QString, SchoolSettings> settings;

    static StructureStore demonstration();
};

// Selectors (store order throughout).
const QList<School>& schools(const Stores& stores);
std::optional<School> schoolById(const Stores& stores, const QString& schoolId);
QList<AcademicYear> academicYearsOf(const Stores& stores, const QString& schoolId);
QList<Term> termsOf(const Stores& stores, const QString& schoolId);
std::optional<Term> currentTerm(const Stores& stores, const QString& schoolId);
// Empty when there is no current term, which the caller has to handle; defaultTermId is the form
// with a fallback.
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
std::optional<Stream> streamByName(const Stores& stores, const QString& schoolId, const QString& name);
// Returns a copy: to change one field, edit the copy and hand the whole struct to
// setSchoolSettings.
SchoolSettings schoolSettings(const Stores& stores, const QString& schoolId);
void setSchoolSettings(Stores& stores, const QString& schoolId, const SchoolSettings& settings);
// "sch-nhh" -> "nhh"
QString schoolShortId(const QString& schoolId);

// Typed wire form (camelCase, as the bootstrap's `typed` member carries it).
School schoolFromJson(const QJsonObject& o);
AcademicYear academicYearFromJson(const QJsonObject& o);
Term termFromJson(const QJsonObject& o);
Campus campusFromJson(const QJsonObject& o);
Department departmentFromJson(const QJsonObject& o);
SchoolClass schoolClassFromJson(const QJsonObject& o);
Stream streamFromJson(const QJsonObject& o);
SchoolSettings schoolSettingsFromJson(const QJsonObject& o);
// The argument type picks the overload here. The readers above need a name each, because C++ does
// not overload on return type alone.
QJsonObject toJson(const School& r);
QJsonObject toJson(const AcademicYear& r);
QJsonObject toJson(const Term& r);
QJsonObject toJson(const Campus& r);
QJsonObject toJson(const Department& r);
QJsonObject toJson(const SchoolClass& r);
QJsonObject toJson(const Stream& r);
QJsonObject toJson(const SchoolSettings& r);

} // namespace kitabora
