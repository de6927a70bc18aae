/*
 * Moves conduct records between the bootstrap tables and the in-memory store. The column table
 * pairs record fields with their wire names and value types, and the step uses it for loading and
 * writing. A load reads into a temporary list, advances the counter for logged ids, fills in the
 * names, and only then replaces the register. The student and staff lists must already be loaded
 * when this runs, because the names come from them.
 */
#include "core/welfare/conduct.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"
#include "core/welfare/idnumber.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// The names are not on the wire: the load completes them from the register
// and the staff list.
const RecordDescription<ConductRecord>& describe(Tag<ConductRecord>) {
    using R = ConductRecord;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"", "studentName", Text, &R::studentName},
        {"", "className", Text, &R::className},
        {"", "stream", Text, &R::stream},
        {"kind", "kind", Text, &R::kind},
        {"date", "date", Text, &R::date},
        {"category", "category", Text, &R::category},
        {"description", "description", Text, &R::description},
        {"action", "action", Text, &R::action},
        {"reported_by", "reportedBy", Text, &R::reportedBy},
        {"", "reportedByName", Text, &R::reportedByName},
        {"status", "status", Text, &R::status},
        {"resolved_by", "resolvedBy", OptionalText, &R::resolvedBy},
        {"", "resolvedByName", OptionalText, &R::resolvedByName},
        {"resolved_at", "resolvedAt", OptionalText, &R::resolvedAt},
        {"notify_parent", "notifyParent", Bool, &R::notifyParent},
        {"parent_notified_at", "parentNotifiedAt", OptionalText, &R::parentNotifiedAt},
    };
    // Both tables are static because the description refers to the columns and is itself returned
    // by reference.
    static constexpr RecordDescription<R> description{.table = "conduct_records"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep conductStep() {
    return {tablesOf<ConductRecord>(),
            [](BootstrapLoad& in) {
                // Read into a local list first, so a failed read returns before the store is
                // touched.
                QList<ConductRecord> bare;
                if (!in.read(bare))
                    return false;
                Stores& s = in.stores();
                // Done before the list is moved from below. Taking the maximum means the counter
                // can only rise: if the highest number found is 7 and the counter stands at 3, it
                // becomes 7.
                for (const ConductRecord& r : std::as_const(bare))
                    s.conduct.logCounter =
                        std::max(s.conduct.logCounter, idNumber(r.id, u"con-new-"));
                s.conduct.records =
                    completeConductRecords(std::move(bare), s.students.base, s.staff.members);
                s.conduct.built = true;
                return true;
            },
            [](BootstrapWrite& out) { out.rows(allConductRecords(out.stores())); }};
}

} // namespace kitabora
