/*
 * Describes how report comments map to the report_comments table, and builds the bootstrap step
 * that ties that description's record type to its list in the stores.
 */
#include "core/academics/reportcomments.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<ReportComment>& describe(Tag<ReportComment>) {
    using R = ReportComment;
    // Static, like the description that refers to it, because callers receive a reference that
    // outlives the call.
    static constexpr Column<R> columns[] = {
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"term_id", "termId", Text, &R::termId},
        {"scope", "scope", Text, &R::scope},
        {"text", "text", Text, &R::text},
    };
    static constexpr RecordDescription<R> description{.table = "report_comments"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep reportCommentsStep() {
    return tableStep<&Stores::reportComments, &ReportCommentStore::comments>();
}

} // namespace kitabora
