/*
 * Ties announcements and message log entries to their tables: each describe overload lists a
 * record's columns beside the C++ members that hold them, and each step function pairs a table
 * with the list in Stores it belongs to. The descriptions are constexpr statics, so the references
 * handed out stay valid for the whole run.
 */
#include "core/communication/announcements.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// Notices are the one table parents see of the school's own records.
const RecordDescription<Announcement>& describe(Tag<Announcement>) {
    using R = Announcement;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"title", "title", Text, &R::title},
        {"body", "body", Text, &R::body},
        {"audience", "audience", Text, &R::audience},
        {"author_name", "author", Text, &R::author},
        {"date", "date", Text, &R::date},
        {"pinned", "pinned", Bool, &R::pinned},
    };
    static constexpr RecordDescription<R> description{
        .table = "announcements"_L1, .parent = ParentView::Shared, .columns = columns};
    return description;
}

const RecordDescription<MessageLogEntry>& describe(Tag<MessageLogEntry>) {
    using R = MessageLogEntry;
    // The two names of a column can differ by more than spelling style: sent_by_name goes with
    // sentBy and sent_at with date, so neither can be derived from the other.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"channel", "channel", Text, &R::channel},
        {"audience", "audience", Text, &R::audience},
        {"recipients", "recipients", Integer, &R::recipients},
        {"preview", "preview", Text, &R::preview},
        {"status", "status", Text, &R::status},
        {"sent_by_name", "sentBy", Text, &R::sentBy},
        {"sent_at", "date", Text, &R::date},
    };
    // No parent view is named here, so the field keeps its default, unlike the notices, which ask
    // for ParentView::Shared.
    static constexpr RecordDescription<R> description{.table = "message_log"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep announcementsStep() {
    return tableStep<&Stores::announcements, &AnnouncementStore::announcements>();
}

BootstrapStep messageLogStep() {
    return tableStep<&Stores::announcements, &AnnouncementStore::messageLog>();
}

} // namespace kitabora
