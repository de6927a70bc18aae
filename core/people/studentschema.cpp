/*
 * Describes the student records for storage and supplies the bootstrap steps for students and
 * transfers. Guardian and Medical have no table of their own: they are nested records, held in
 * Json columns of the student row. Loading students also shuts down the synthetic part of the
 * register, so the loaded list becomes the whole register.
 */
#include "core/people/students.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<Guardian>& describe(Tag<Guardian>) {
    using R = Guardian;
    // The first name is empty in nested records because they have no table columns; only the
    // camelCase name is given.
    static constexpr Column<R> columns[] = {
        {"", "name", Text, &R::name},
        {"", "relationship", Text, &R::relationship},
        {"", "phone", Text, &R::phone},
        {"", "email", OptionalText, &R::email},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Medical>& describe(Tag<Medical>) {
    using R = Medical;
    // A missing blood group or note is an absent value, while conditions is a list that may simply
    // be empty.
    static constexpr Column<R> columns[] = {
        {"", "bloodGroup", OptionalText, &R::bloodGroup},
        {"", "conditions", Json, json<&R::conditions>()},
        {"", "notes", OptionalText, &R::notes},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Student>& describe(Tag<Student>) {
    using R = Student;
    // The two names of a row need not match: the column fee_balance_kes carries the currency,
    // while the member is just feeBalance. Residence is optional because some schools record none.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"admission_no", "admissionNo", Text, &R::admissionNo},
        {"name", "name", Text, &R::name},
        {"gender", "gender", Text, &R::gender},
        {"class_name", "className", Text, &R::className},
        {"stream", "stream", Text, &R::stream},
        {"date_of_birth", "dateOfBirth", Text, &R::dateOfBirth},
        {"admission_date", "admissionDate", Text, &R::admissionDate},
        {"status", "status", Text, &R::status},
        {"county", "county", Text, &R::county},
        {"guardians", "guardians", Json, json<&R::guardians>()},
        {"medical", "medical", Json, json<&R::medical>()},
        {"residence", "residence", OptionalText, &R::residence},
        {"fee_balance_kes", "feeBalance", Money, &R::feeBalance},
    };
    static constexpr RecordDescription<R> description{
        .table = "students"_L1, .section = Section::Typed, .columns = columns};
    return description;
}

const RecordDescription<TransferRecord>& describe(Tag<TransferRecord>) {
    using R = TransferRecord;
    // The member school holds the other school's name, which the column name other_school makes
    // plain beside school_id.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"date", "date", Text, &R::date},
        {"direction", "direction", Text, &R::direction},
        {"other_school", "school", Text, &R::school},
        {"reason", "reason", Text, &R::reason},
    };
    static constexpr RecordDescription<R> description{.table = "transfer_records"_L1,
                                                      .columns = columns};
    return description;
}

BootstrapStep studentsStep() {
    // Writing goes through studentsOf, which covers both lists, so synthetic students are written
    // as well and are built at that point if they were not yet.
    return {tablesOf<Student>(),
            [](BootstrapLoad& in) {
                QList<Student> students;
                // Reading into a local list first means a failed read returns false with the
                // register unchanged.
                if (!in.read(students))
                    return false;
                // Only the service's students remain: the demonstration
                // register stops filling streams for good.
                StudentStore& register_ = in.stores().students;
                register_.base = std::move(students);
                // Students synthesised before the load must go, or they would still be listed
                // after the loaded ones.
                register_.synthetic.clear();
                // Marking the empty list as built stops the next read from trying to build it.
                register_.syntheticBuilt = true;
                register_.synthesiserEnabled = false;
                return true;
            },
            [](BootstrapWrite& out) { out.typed(studentsOf(out.stores(), out.schoolId())); }};
}

BootstrapStep transfersStep() {
    // Transfers need no extra work on load, so the generic step is enough, given the path from
    // Stores to the list.
    return tableStep<&Stores::students, &StudentStore::transfers>();
}

} // namespace kitabora
