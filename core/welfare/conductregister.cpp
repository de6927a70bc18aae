/*
 * Answers queries on the conduct records of all schools and applies the changes users make to
 * them. Reads and writes alike go through builtRecords, which fills the shared list on first use
 * and then hands out that same list. Queries copy the matching records in list order, while
 * changes edit the stored record and return a copy of it. Logging checks its input first and puts
 * the new record at the front. Refused changes return nothing and leave the list as it was.
 */
#include "core/welfare/conductregister.h"

#include "core/access/access.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Returns a list that can be changed even from a const Stores, because the store's records and
// built flag are mutable. With the synthesiser off, the list is taken as it stands.
QList<ConductRecord>& builtRecords(const Stores& stores) {
    const ConductStore& store = stores.conduct;
    if (!store.built) {
        if (store.synthesiserEnabled) {
            QList<ConductRecord> bare = demonstrationConductRecords();
            for (const School& school : schools(stores))
                bare += synthesiseConduct(stores, school.id);
            // Joins demonstration and synthesised records before completing them, so that one pass
            // drops those without a known student and one sort orders the whole list.
            store.records =
                completeConductRecords(std::move(bare), allStudents(stores), stores.staff.members);
        }
        // Set only after the build, so nothing called above may read the records through this
        // function, or it would start building again without end.
        store.built = true;
    }
    return store.records;
}

// Points into the stored list so callers can edit in place. The pointer must not be kept across a
// prepend, which may move the records.
ConductRecord* findRecord(Stores& stores, const QString& schoolId, const QString& recordId) {
    for (ConductRecord& r : builtRecords(stores))
        if (r.schoolId == schoolId && r.id == recordId)
            return &r;
    return nullptr;
}

// The staff member's name within the school, or the id itself.
QString staffName(const Stores& stores, const QString& schoolId, const QString& staffId) {
    for (const StaffMember& m : stores.staff.members)
        if (m.schoolId == schoolId && m.id == staffId)
            return m.name;
    return staffId;
}

// An unset filter accepts every value; one set to an empty text accepts only empty values.
bool matches(const std::optional<QString>& wanted, const QString& value) {
    return !wanted || *wanted == value;
}

} // namespace

// This is the live list, not a copy: records logged later show up in it, and references to its
// elements may then become invalid.
const QList<ConductRecord>& allConductRecords(const Stores& stores) {
    return builtRecords(stores);
}

// Has to run before the first read. Once built is set, builtRecords no longer looks at this flag.
void addDemonstrationConduct(Stores& stores) {
    stores.conduct.synthesiserEnabled = true;
}

QList<ConductRecord> conductRecords(const Stores& stores, const QString& schoolId,
                                    const ConductFilter& filter) {
    QList<ConductRecord> out;
    for (const ConductRecord& r : allConductRecords(stores))
        if (r.schoolId == schoolId && matches(filter.studentId, r.studentId) &&
            matches(filter.kind, r.kind) && matches(filter.status, r.status) &&
            matches(filter.className, r.className) && matches(filter.stream, r.stream) &&
            matches(filter.category, r.category))
            out.append(r);
    return out;
}

std::optional<ConductRecord> conductRecord(const Stores& stores, const QString& schoolId,
                                           const QString& recordId) {
    for (const ConductRecord& r : allConductRecords(stores))
        if (r.schoolId == schoolId && r.id == recordId)
            return r;
    return std::nullopt;
}

// Looks at the notice alone, not at the status, so a resolved record can still be pending.
bool isPendingNotice(const ConductRecord& record) {
    return record.notifyParent && !record.parentNotifiedAt;
}

QList<ConductRecord> pendingGuardianNotices(const Stores& stores, const QString& schoolId) {
    QList<ConductRecord> out;
    for (const ConductRecord& r : allConductRecords(stores))
        if (r.schoolId == schoolId && isPendingNotice(r))
            out.append(r);
    return out;
}

QList<ConductRecord> incidentsBefore(const Stores& stores, const QString& schoolId,
                                     const QString& studentId, const QString& date,
                                     int windowDays) {
    QList<ConductRecord> out;
    for (const ConductRecord& r : allConductRecords(stores)) {
        if (r.schoolId != schoolId || r.studentId != studentId || r.kind != u"incident")
            continue;
        // Both ends of the window count. For date 2026-08-12 and a window of 7, an incident of
        // 2026-08-05 is in and one of 2026-08-04 is out; a negative count means the incident came
        // later.
        const int days = daysBetween(r.date, date);
        if (days >= 0 && days <= windowDays)
            out.append(r);
    }
    return out;
}

// Returns the first reason that applies, or an empty text when the input may be logged. An empty
// date passes, since logConductRecord replaces it with the reference date.
QString conductInputRefusal(const Stores& stores, const ConductInput& input) {
    if (!studentById(stores, input.schoolId, input.studentId))
        return u"The student is not in the school's register."_s;
    if (input.kind != u"incident" && input.kind != u"merit")
        return u"The record type must be incident or merit."_s;
    if (input.description.trimmed().isEmpty())
        return u"Say what happened."_s;
    if (input.category.trimmed().isEmpty())
        return u"Choose a category."_s;
    // Dates feed the weekly and monthly analyses, so only calendar dates go in.
    if (!input.date.isEmpty() && (input.date.size() != 10 || !parseDate(input.date).isValid()))
        return u"The date must be a calendar date written YYYY-MM-DD."_s;
    return QString();
}

std::optional<ConductRecord> logConductRecord(Stores& stores, const ConductInput& input) {
    if (!conductInputRefusal(stores, input).isEmpty())
        return std::nullopt;
    // Always found, as the refusal check above has just looked up the same student; the
    // dereferences below rely on that.
    const std::optional<Student> student = studentById(stores, input.schoolId, input.studentId);
    // Builds the list before the new record goes in. A build that ran later would assign over the
    // list and lose the record.
    QList<ConductRecord>& records = builtRecords(stores);

    ConductRecord r;
    // Incremented before use, so a counter at 0 gives con-new-1.
    r.id = u"con-new-"_s + QString::number(++stores.conduct.logCounter);
    r.schoolId = input.schoolId;
    r.studentId = student->id;
    r.studentName = student->name;
    r.className = student->className;
    r.stream = student->stream;
    r.kind = input.kind;
    r.date = input.date.isEmpty() ? kReferenceDate : input.date;
    r.category = input.category.trimmed();
    r.description = input.description.trimmed();
    r.reportedBy = input.reportedBy;
    r.reportedByName = staffName(stores, input.schoolId, input.reportedBy);
    r.action = input.action.trimmed();
    // A merit needs no follow-up, so it is closed at once by its reporter on its own date.
    if (r.kind == u"merit") {
        r.status = u"resolved"_s;
        r.resolvedBy = r.reportedBy;
        r.resolvedByName = r.reportedByName;
        r.resolvedAt = r.date;
    } else {
        r.status = u"open"_s;
    }
    // parentNotifiedAt stays unset, so a flagged record starts as a pending notice until
    // markGuardianNotified stamps it.
    r.notifyParent = input.notifyParent;
    // First in the store whatever its date: a user expects to see what they
    // just logged at the top of every list.
    records.prepend(r);
    return r;
}

std::optional<ConductRecord> resolveConductRecord(Stores& stores, const QString& schoolId,
                                                  const QString& recordId, const QString& staffId) {
    ConductRecord* r = findRecord(stores, schoolId, recordId);
    // A second call returns nothing, which keeps the first resolver and date.
    if (!r || r->status == u"resolved")
        return std::nullopt;
    r->status = u"resolved"_s;
    r->resolvedBy = staffId;
    r->resolvedByName = staffName(stores, schoolId, staffId);
    r->resolvedAt = kReferenceDate;
    return *r;
}

std::optional<ConductRecord> markGuardianNotified(Stores& stores, const QString& schoolId,
                                                  const QString& recordId) {
    ConductRecord* r = findRecord(stores, schoolId, recordId);
    if (!r || !isPendingNotice(*r))
        return std::nullopt;
    // A moment with the time of day, where resolvedAt above takes only a date.
    r->parentNotifiedAt = kReferenceMoment;
    return *r;
}

QList<Student> studentsInConductScope(const Stores& stores, const AppUser* user,
                                      const QString& schoolId) {
    QList<Student> out;
    // No user, or a user of another school, gets an empty list before any student is examined.
    if (!user || user->schoolId != schoolId)
        return out;
    for (const Student& s : studentsOf(stores, schoolId))
        if (canViewConduct(stores, user, s))
            out.append(s);
    return out;
}

} // namespace kitabora
