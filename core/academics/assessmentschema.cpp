/*
 * Ties the Assessment struct to its table, and the formal assessments to the bootstrap. Each
 * column row pairs two field names with a value type and the member that holds it, so a new stored
 * field needs a row here. The step's load and write both concern the formal list.
 */
#include "core/academics/assessments.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<Assessment>& describe(Tag<Assessment>) {
    using R = Assessment;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"term_id", "termId", Text, &R::termId},
        {"name", "name", Text, &R::name},
        {"type", "type", Text, &R::type},
        {"weight", "weight", Number, &R::weight},
        {"max_score", "maxScore", Number, &R::maxScore},
        {"is_locked", "isLocked", Bool, &R::isLocked},
        {"date", "date", OptionalText, &R::date},
        {"subject_id", "subjectId", OptionalText, &R::subjectId},
        {"stream_id", "streamId", OptionalText, &R::streamId},
        {"created_by", "createdBy", OptionalText, &R::createdBy},
        {"practice_only", "practiceOnly", Bool, &R::practiceOnly},
        {"topic", "topic", OptionalText, &R::topic},
    };
    // Static, so the returned reference stays valid. The settle function applies the same topic
    // rule as createAssessment and updateAssessment.
    static constexpr RecordDescription<R> description{
        .table = "assessments"_L1,
        .section = Section::Typed,
        .columns = columns,
        .settle = [](R& a) { a.topic = a.topic ? trimmedTopic(*a.topic) : std::nullopt; }};
    return description;
}

BootstrapStep assessmentsStep() {
    // Writing goes through formalAssessments, which leaves out teacher-created rows that a load
    // may have put into the formal list.
    return {
        tablesOf<Assessment>(),
        [](BootstrapLoad& in) { return in.replace(in.stores().assessments.formal); },
        [](BootstrapWrite& out) { out.typed(formalAssessments(out.stores(), out.schoolId())); }};
}

} // namespace kitabora
