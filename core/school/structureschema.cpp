/*
 * Maps the structure records to tables and keys, and defines the two bootstrap steps that load and
 * write them. Each describe function ties a record's fields to their names and value types.
 * Loading reads into local objects first and touches the store only once the step's reads have
 * succeeded, so a failure leaves the earlier data standing. Writing goes the other way and covers
 * the one school that the BootstrapWrite names. The structure step replaces its lists whole,
 * whereas the settings step changes just the schools it has read.
 */
#include "core/school/structure.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<School>& describe(Tag<School>) {
    using R = School;
    // Each row holds the column name, the key, the value type and the field. The compiler catches
    // a field renamed in the struct, but not a change to the two texts, so those must be kept in
    // step by hand.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"name", "name", Text, &R::name},
        {"code", "code", Text, &R::code},
        {"type", "type", Text, &R::type},
        {"motto", "motto", Text, &R::motto},
        {"county", "county", Text, &R::county},
        {"address", "address", Text, &R::address},
        {"phone", "phone", Text, &R::phone},
        {"email", "email", Text, &R::email},
    };
    static constexpr RecordDescription<R> description{.table = "schools"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    // The description and its columns are static, so the returned reference stays valid after the
    // call.
    return description;
}

const RecordDescription<AcademicYear>& describe(Tag<AcademicYear>) {
    using R = AcademicYear;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"year", "year", Integer, &R::year},
        {"is_current", "isCurrent", Bool, &R::isCurrent},
    };
    // The member name is given because it differs from the table name; tables with one-word names,
    // such as terms, leave it out.
    static constexpr RecordDescription<R> description{.table = "academic_years"_L1,
                                                      .member = "academicYears"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Term>& describe(Tag<Term>) {
    using R = Term;
    // Dates are Text because Term holds them as strings; the column type promises nothing about
    // their format.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"year", "year", Integer, &R::year},
        {"number", "number", Integer, &R::number},
        {"start_date", "startDate", Text, &R::startDate},
        {"end_date", "endDate", Text, &R::endDate},
        {"is_current", "isCurrent", Bool, &R::isCurrent},
    };
    static constexpr RecordDescription<R> description{.table = "terms"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Campus>& describe(Tag<Campus>) {
    using R = Campus;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"address", "address", Text, &R::address},
        {"is_main", "isMain", Bool, &R::isMain},
    };
    static constexpr RecordDescription<R> description{.table = "campuses"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Department>& describe(Tag<Department>) {
    using R = Department;
    // Departments can load before staff, as the bootstrap order has it, since head is a name and
    // not a link to a staff record.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"head", "head", Text, &R::head},
        {"staff_count", "staffCount", Integer, &R::staffCount},
    };
    static constexpr RecordDescription<R> description{.table = "departments"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<SchoolClass>& describe(Tag<SchoolClass>) {
    using R = SchoolClass;
    // The students column is a value of its own, not a sum over the streams, which are loaded
    // after the classes.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"level", "level", Text, &R::level},
        {"class_teacher", "classTeacher", Text, &R::classTeacher},
        {"students", "students", Integer, &R::students},
    };
    static constexpr RecordDescription<R> description{.table = "classes"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<Stream>& describe(Tag<Stream>) {
    using R = Stream;
    // A stream carries two references, to its school and to its class; structureStep reads both of
    // those lists before this one.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"class_id", "classId", Text, &R::classId},
        {"name", "name", Text, &R::name},
        {"class_teacher", "classTeacher", Text, &R::classTeacher},
        {"students", "students", Integer, &R::students},
    };
    static constexpr RecordDescription<R> description{.table = "streams"_L1,
                                                      .section = Section::Typed,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

const RecordDescription<NotificationPrefs>& describe(Tag<NotificationPrefs>) {
    using R = NotificationPrefs;
    // The column names are empty because these values have no columns of their own: they travel
    // inside the notifications column of school_settings.
    static constexpr Column<R> columns[] = {
        {"", "absenceSms", Bool, &R::absenceSms},
        {"", "feeReminders", Bool, &R::feeReminders},
        {"", "resultsRelease", Bool, &R::resultsRelease},
        {"", "adminDigest", Bool, &R::adminDigest},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

const RecordDescription<ExamClearance>& describe(Tag<ExamClearance>) {
    using R = ExamClearance;
    // Nested in the same way, inside the exam_clearance column. The threshold is marked Money
    // rather than Integer, and its field is a double.
    static constexpr Column<R> columns[] = {
        {"", "enabled", Bool, &R::enabled},
        {"", "thresholdKES", Money, &R::thresholdKES},
    };
    static constexpr RecordDescription<R> description{.section = Section::Nested,
                                                      .columns = columns};
    return description;
}

// A key the record leaves out keeps the `default settings` value.
const RecordDescription<SchoolSettings>& describe(Tag<SchoolSettings>) {
    using R = SchoolSettings;
    // The school_id row has no key and no field, since SchoolSettings does not know its school:
    // the id is the key of the hash that holds the record. The two Json rows embed the nested
    // records described above.
    static constexpr Column<R> columns[] = {
        {"school_id", "", Text},
        {"expected_start_time", "expectedStartTime", Text, &R::expectedStartTime},
        {"parent_portal_enabled", "parentPortalEnabled", Bool, &R::parentPortalEnabled},
        {"notifications", "notifications", Json, json<&R::notifications>()},
        {"exam_clearance", "examClearance", Json, json<&R::examClearance>()},
        {"boarding_enabled", "boardingEnabled", Bool, &R::boardingEnabled},
    };
    // TypedBySchool sets this table apart from the structure lists: there is one settings record
    // for each school id, not a list of records.
    static constexpr RecordDescription<R> description{.table = "school_settings"_L1,
                                                      .member = "settings"_L1,
                                                      .section = Section::TypedBySchool,
                                                      .parent = ParentView::Shared,
                                                      .columns = columns};
    return description;
}

BootstrapStep structureStep() {
    // The tables are named in the same order in which the load reads the lists and the write puts
    // them out.
    return {tablesOf<School, AcademicYear, Term, Campus, Department, SchoolClass, Stream>(),
            [](BootstrapLoad& in) {
                // Gathers the lists apart from the live store, so returning false drops a partial
                // load and changes nothing there.
                StructureStore next;
                // The && chain stops at the first read that fails, and the lists after it are then
                // not read at all.
                const bool ok = in.read(next.schools) && in.read(next.academicYears) &&
                                in.read(next.terms) && in.read(next.campuses) &&
                                in.read(next.departments) && in.read(next.classes) &&
                                in.read(next.streams);
                if (!ok)
                    return false;
                // Settings are not structure lists: they merge in the next step.
                next.settings = std::move(in.stores().structure.settings);
                // This assignment replaces the settings as well, which is why they were moved into
                // next first; without that, a school missing from the settings input would fall
                // back to defaults. No early return may come between the two lines, as the store's
                // settings have already been moved out.
                in.stores().structure = std::move(next);
                return true;
            },
            [](BootstrapWrite& out) {
                const Stores& s = out.stores();
                const QString& id = out.schoolId();
                // The school goes out as a list like the other records, so it is wrapped in one;
                // an unknown id gives an empty list rather than a failure.
                QList<School> school;
                if (const auto found = schoolById(s, id))
                    school.append(*found);
                out.typed(school);
                // The selectors narrow each list to this school, so the records of other schools
                // stay out of the output.
                out.typed(academicYearsOf(s, id));
                out.typed(termsOf(s, id));
                out.typed(campusesOf(s, id));
                out.typed(departmentsOf(s, id));
                out.typed(classesOf(s, id));
                out.typed(streamsOf(s, id));
            }};
}

BootstrapStep settingsStep() {
    return {tablesOf<SchoolSettings>(),
            [](BootstrapLoad& in) {
                // The settings of all schools in the input are read before the first is stored, so
                // a failed read leaves the store's settings as they were.
                QHash<QString, SchoolSettings> bySchool;
                if (!in.readBySchool(bySchool))
                    return false;
                // A school in the input gets its record replaced whole, and one not in it keeps
                // what it had: input for sch-nhh alone leaves the demonstration start time of
                // sch-mpa at 07:30. The hash gives no fixed order, which does not matter because
                // each school has its own key.
                for (auto it = bySchool.cbegin(); it != bySchool.cend(); ++it)
                    setSchoolSettings(in.stores(), it.key(), it.value());
                return true;
            },
            [](BootstrapWrite& out) {
                // A school with no stored settings is written with the defaults that
                // schoolSettings returns, such as a start time of 08:00, so the output does not
                // show whether they were ever set.
                out.typedBySchool(schoolSettings(out.stores(), out.schoolId()));
            }};
}

} // namespace kitabora
