/*
 * Maps subject, paper and allocation records to their column names and defines how subjects and
 * allocations enter and leave a bootstrap. Loading replaces the stored subjects and allocation
 * groups as a whole, while writing asks the query functions for one school's records. Allocations
 * load after subjects, so clearing the groups also drops any that were derived from the previous
 * subjects.
 */
#include "core/academics/subjects.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// Papers have no table of their own, so the table-side names are blank and only the second names
// are set. They are carried inside the papers column of a Subject.
const RecordDescription<SubjectPaper>& describe(Tag<SubjectPaper>) {
    using R = SubjectPaper;
    static constexpr Column<R> columns[] = {
        {"", "code", Text, &R::code},
        {"", "name", Text, &R::name},
        {"", "weight", Number, &R::weight},
        {"", "maxScore", Number, &R::maxScore},
        {"", "description", OptionalText, &R::description},
    };
    // Static, because the function hands out a reference that has to outlive the call.
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Subject>& describe(Tag<Subject>) {
    using R = Subject;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"code", "code", Text, &R::code},
        {"department", "department", Text, &R::department},
        {"level", "level", Text, &R::level},
        {"teacher", "teacher", Text, &R::teacher},
        {"papers", "papers", Json, json<&R::papers>()},
    };
    static constexpr RecordDescription<R> description{
        .table = "subjects"_L1, .section = Section::Typed, .columns = columns};
    return description;
}

const RecordDescription<TeachingAllocation>& describe(Tag<TeachingAllocation>) {
    using R = TeachingAllocation;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"staff_id", "staffId", Text, &R::staffId},
        {"subject_id", "subjectId", Text, &R::subjectId},
        {"class_id", "classId", Text, &R::classId},
        {"stream_id", "streamId", Text, &R::streamId},
    };
    static constexpr RecordDescription<R> description{
        .table = "allocations"_L1, .section = Section::Typed, .columns = columns};
    return description;
}

BootstrapStep subjectsStep() {
    return {tablesOf<Subject>(),
            [](BootstrapLoad& in) { return in.replace(in.stores().subjects.subjects); },
            [](BootstrapWrite& out) { out.typed(subjects(out.stores(), out.schoolId())); }};
}

// A school without allocation rows gets no group, so it falls back to its
// derived allocations where the stores synthesise them.
BootstrapStep allocationsStep() {
    // The write side goes through teachingAllocations, so a school without stored rows sends its
    // derived allocations when the synthesiser is enabled. Loaded elsewhere, those arrive as
    // ordinary rows.
    return {
        tablesOf<TeachingAllocation>(),
        [](BootstrapLoad& in) {
            QList<TeachingAllocation> rows;
            // The rows are read into a local list first, so a failed read leaves the current
            // groups untouched.
            if (!in.read(rows))
                return false;
            loadTeachingAllocations(in.stores(), rows);
            return true;
        },
        [](BootstrapWrite& out) { out.typed(teachingAllocations(out.stores(), out.schoolId())); }};
}

} // namespace kitabora
