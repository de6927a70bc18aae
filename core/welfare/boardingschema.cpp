/*
 * Maps dormitories, bed allocations and sign-outs to their tables and wire fields, and supplies
 * one bootstrap step for each. A step names its tables, a load function that replaces the stored
 * list, and a write function that sends it out. The loads of beds and sign-outs also fill in
 * display names, which they look up by id in data already in the stores. Beds and sign-outs are
 * written through boardingStore, so demonstration rows that are due get built before they are
 * sent.
 */
#include "core/welfare/boarding.h"

#include "core/people/students.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"
#include "core/welfare/idnumber.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// The description is static, so the returned reference stays valid for the whole run and repeated
// calls share one object.
const RecordDescription<Dormitory>& describe(Tag<Dormitory>) {
    using R = Dormitory;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"gender", "gender", Text, &R::gender},
        {"capacity", "capacity", Integer, &R::capacity},
        {"staff_id", "staffId", Text, &R::staffId},
        {"block", "block", Text, &R::block},
    };
    static constexpr RecordDescription<R> description{.table = "dormitories"_L1,
                                                      .columns = columns};
    return description;
}

// Name and class come from the register.
const RecordDescription<BedAllocation>& describe(Tag<BedAllocation>) {
    using R = BedAllocation;
    // studentName and className are derived: bedAllocationsStep overwrites them from the register
    // when it finds the student.
    static constexpr Column<R> columns[] = {
        {"school_id", "schoolId", Text, &R::schoolId},
        {"dormitory_id", "dormitoryId", Text, &R::dormitoryId},
        {"student_id", "studentId", Text, &R::studentId},
        {"", "studentName", Text, &R::studentName},
        {"", "className", Text, &R::className},
        {"bed_number", "bedNumber", Integer, &R::bedNumber},
    };
    static constexpr RecordDescription<R> description{.table = "bed_allocations"_L1,
                                                      .columns = columns};
    return description;
}

// The names come from the register, the dormitories and the staff list.
const RecordDescription<SignOutRecord>& describe(Tag<SignOutRecord>) {
    using R = SignOutRecord;
    // expectedBackAt and returnedAt are optional because a sign-out may give no expected time, and
    // a boarder who is still out has no return time.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"", "studentName", Text, &R::studentName},
        {"dormitory_id", "dormitoryId", Text, &R::dormitoryId},
        {"", "dormitoryName", Text, &R::dormitoryName},
        {"out_at", "outAt", Text, &R::outAt},
        {"expected_back_at", "expectedBackAt", OptionalText, &R::expectedBackAt},
        {"returned_at", "returnedAt", OptionalText, &R::returnedAt},
        {"reason", "reason", Text, &R::reason},
        {"authorised_by", "authorisedBy", Text, &R::authorisedBy},
        {"", "authorisedByName", Text, &R::authorisedByName},
    };
    static constexpr RecordDescription<R> description{.table = "sign_out_records"_L1,
                                                      .columns = columns};
    return description;
}

// Must load before signOutsStep, which takes dormitory names from this list. The write reads the
// raw list, as addDemonstrationBoarding stores the dormitories at once and leaves nothing to build
// later.
BootstrapStep dormitoriesStep() {
    return {tablesOf<Dormitory>(),
            [](BootstrapLoad& in) { return in.replace(in.stores().boarding.dormitories); },
            [](BootstrapWrite& out) { out.rows(out.stores().boarding.dormitories); }};
}

// Move preferences made since the last load go with the allocations they
// were made against.
BootstrapStep bedAllocationsStep() {
    return {tablesOf<BedAllocation>(),
            [](BootstrapLoad& in) {
                BoardingStore& b = in.stores().boarding;
                const bool ok = in.replace(b.allocations, [&](BedAllocation& a, WireTableReader&) {
                    // A student id that is not in the register leaves both names as they were
                    // read.
                    if (const Student* s = in.student(a.studentId)) {
                        a.studentName = s->name;
                        a.className = s->className;
                    }
                });
                // After a failed load the flag and the move preferences keep their values, so
                // demonstration beds can still be built.
                if (!ok)
                    return false;
                // From here on boardingStore returns the loaded lists and adds no demonstration
                // beds or sign-outs.
                b.allocationsLoaded = true;
                b.movePreferences.clear();
                return true;
            },
            [](BootstrapWrite& out) { out.rows(boardingStore(out.stores()).allocations); }};
}

BootstrapStep signOutsStep() {
    return {tablesOf<SignOutRecord>(),
            [](BootstrapLoad& in) {
                BoardingStore& b = in.stores().boarding;
                // Built once, ahead of the rows, so that each sign-out costs one hash lookup
                // instead of a search through the dormitories.
                const QHash<QString, QString> dormitoryNames = nameById(b.dormitories);
                const QHash<QString, QString>& staffNames = in.lookups().staffNames;
                return in.replace(b.signOuts, [&](SignOutRecord& r, WireTableReader&) {
                    if (const Student* s = in.student(r.studentId))
                        r.studentName = s->name;
                    // An id without a match gives an empty name here and on the next line.
                    r.dormitoryName = dormitoryNames.value(r.dormitoryId);
                    r.authorisedByName = staffNames.value(r.authorisedBy);
                    // Keeps the counter at or above the highest so-new- number loaded, so that ids
                    // numbered from it do not repeat a loaded one. With the counter at 5, a row
                    // so-new-7 raises it to 7 and a row so-new-3 changes nothing.
                    b.signOutCounter = std::max(b.signOutCounter, idNumber(r.id, u"so-new-"));
                });
            },
            [](BootstrapWrite& out) { out.rows(boardingStore(out.stores()).signOuts); }};
}

} // namespace kitabora
