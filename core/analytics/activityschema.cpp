/*
 * Describes the table behind the activity feed and builds the bootstrap step that fills the item
 * list in Stores from it.
 */
#include "core/analytics/activity.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<ActivityItem>& describe(Tag<ActivityItem>) {
    using R = ActivityItem;
    // Column and client names are separate: actor_name becomes "actor" and time_label becomes
    // "time", the keys that activityItemFromJson reads.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"actor_name", "actor", Text, &R::actor},
        {"action", "action", Text, &R::action},
        {"module", "module", Text, &R::module},
        {"time_label", "time", Text, &R::time},
    };
    static constexpr RecordDescription<R> description{.table = "activity_items"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep activityStep() {
    return tableStep<&Stores::activity, &ActivityStore::items>();
}

} // namespace kitabora
