/*
 * Maps the grading scales to their wire table and supplies the bootstrap step that loads and
 * writes them by school. A scale is one row with its bands nested in it as JSON, and loaded scales
 * enter the store through loadGradingScales.
 */
#include "core/academics/grading.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<GradeBand>& describe(Tag<GradeBand>) {
    using R = GradeBand;
    // Bands have no table of their own, so the table names are empty and only the member names
    // inside the JSON count.
    static constexpr Column<R> columns[] = {
        {"", "grade", Text, &R::grade},
        {"", "minScore", Number, &R::minScore},
        {"", "points", Integer, &R::points},
        {"", "remark", Text, &R::remark},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<GradingScale>& describe(Tag<GradingScale>) {
    using R = GradingScale;
    // The school id is not a field of the scale; it is the key under which the store keeps it.
    static constexpr Column<R> columns[] = {
        {"school_id", "", Text},
        {"system", "system", Text, &R::system},
        {"bands", "bands", Json, json<&R::bands>()},
    };
    static constexpr RecordDescription<R> description{.table = "grading_scales"_L1,
                                                      .member = "grading"_L1,
                                                      .section = Section::TypedBySchool,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

BootstrapStep gradingStep() {
    return {tablesOf<GradingScale>(),
            [](BootstrapLoad& in) {
                // The scales are read into a local map first, so a failed read changes nothing in
                // the store.
                QHash<QString, GradingScale> scales;
                if (!in.readBySchool(scales))
                    return false;
                loadGradingScales(in.stores(), scales);
                return true;
            },
            [](BootstrapWrite& out) {
                // A school without a stored scale grades with the fallback,
                // which a reload reproduces by leaving it out.
                const QHash<QString, GradingScale>& scales = out.stores().grading.scales;
                if (scales.contains(out.schoolId()))
                    out.typedBySchool(scales.value(out.schoolId()));
            }};
}

} // namespace kitabora
