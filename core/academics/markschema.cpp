/*
 * Pairs each field of Mark and MarkSubmission with a snake-case name, a camel-case name, a value
 * type and a member pointer. The Tag argument selects the table at compile time, and callers get a
 * reference to one constant description, so nothing is built or owned per call.
 */
#include "core/academics/markstore.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// Marks travel in the marks calls only, never in the bootstrap.
const RecordDescription<Mark>& describe(Tag<Mark>) {
    using R = Mark;
    // paperCode and editedAt are OptionalText to match their std::optional members. A field added
    // to Mark has no column until it gets a row here.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"subject_id", "subjectId", Text, &R::subjectId},
        {"assessment_id", "assessmentId", Text, &R::assessmentId},
        {"paper_code", "paperCode", OptionalText, &R::paperCode},
        {"score", "score", Number, &R::score},
        {"entered_by", "enteredBy", Text, &R::enteredBy},
        {"entered_at", "enteredAt", Text, &R::enteredAt},
        {"edited_at", "editedAt", OptionalText, &R::editedAt},
    };
    // Static because the caller keeps a reference, which must stay valid after the call returns.
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<MarkSubmission>& describe(Tag<MarkSubmission>) {
    using R = MarkSubmission;
    // status is plain Text, so this table does not restrict it to "locked" or "unlocked".
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"assessment_id", "assessmentId", Text, &R::assessmentId},
        {"subject_id", "subjectId", Text, &R::subjectId},
        {"stream_id", "streamId", Text, &R::streamId},
        {"staff_id", "staffId", Text, &R::staffId},
        {"submitted_at", "submittedAt", Text, &R::submittedAt},
        {"status", "status", Text, &R::status},
        {"unlocked_by", "unlockedBy", OptionalText, &R::unlockedBy},
        {"unlocked_at", "unlockedAt", OptionalText, &R::unlockedAt},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

} // namespace kitabora
