/*
 * Maps slot descriptions, lesson entries and homework to their tables and defines the bootstrap
 * steps that load and write them. Lesson entries map straight onto a stored list and use the
 * generic table step. The other two need their own code: slot descriptions are kept in a hash but
 * travel as rows, and homework is kept with subject and class names but travels with ids.
 */
#include "core/academics/timetable.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<SlotDescription>& describe(Tag<SlotDescription>) {
    using R = SlotDescription;
    static constexpr Column<R> columns[] = {
        {"school_id", "schoolId", Text, &R::schoolId},
        {"allocation_id", "allocationId", Text, &R::allocationId},
        {"text", "text", Text, &R::text},
        {"updated_by", "updatedBy", Text, &R::updatedBy},
        {"updated_at", "updatedAt", Text, &R::updatedAt},
    };
    static constexpr RecordDescription<R> description{.table = "slot_descriptions"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<LessonEntry>& describe(Tag<LessonEntry>) {
    using R = LessonEntry;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"allocation_id", "allocationId", Text, &R::allocationId},
        {"slot_id", "slotId", Text, &R::slotId},
        {"date", "date", Text, &R::date},
        {"topic", "topic", Text, &R::topic},
        {"objectives", "objectives", Text, &R::objectives},
        {"notes", "notes", Text, &R::notes},
        {"homework", "homework", OptionalText, &R::homework},
        {"created_by", "createdBy", Text, &R::createdBy},
        {"created_at", "createdAt", Text, &R::createdAt},
    };
    static constexpr RecordDescription<R> description{.table = "lesson_entries"_L1,
                                                      .columns = columns};
    return description;
}

// Subject and class travel as ids and are shown by name.
const RecordDescription<HomeworkAssignment>& describe(Tag<HomeworkAssignment>) {
    using R = HomeworkAssignment;
    // A subject or class takes two entries: the id column has no member behind it, and the name
    // member has no table column. The row mapping therefore cannot link the two, and homeworkStep
    // translates between them in both directions.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"title", "title", Text, &R::title},
        {"subject_id", "", Text},
        {"", "subject", Text, &R::subject},
        {"class_id", "", Text},
        {"", "className", Text, &R::className},
        {"teacher_name", "teacher", Text, &R::teacher},
        {"type", "type", Text, &R::type},
        {"due_date", "dueDate", Text, &R::dueDate},
        {"submitted", "submitted", Integer, &R::submitted},
        {"total", "total", Integer, &R::total},
    };
    static constexpr RecordDescription<R> description{.table = "homework_assignments"_L1,
                                                      .columns = columns};
    return description;
}

// Stored as a map keyed by allocation: a later row for the same allocation wins.
BootstrapStep slotDescriptionsStep() {
    return {
        tablesOf<SlotDescription>(),
        [](BootstrapLoad& in) {
            // Collected in a local hash and moved into the stores only after the read has
            // succeeded, so a failed load keeps the previous descriptions.
            QHash<QString, SlotDescription> descriptions;
            const bool ok = in.each<SlotDescription>([&](WireTableReader& row) {
                SlotDescription d = readRow<SlotDescription>(row);
                // insert overwrites an existing key: two rows for one allocation leave only the
                // second. Keying by the record's own allocationId also keeps key and record in
                // step, which the write side relies on when it uses the values alone.
                descriptions.insert(d.allocationId, std::move(d));
            });
            if (!ok)
                return false;
            in.stores().timetable.slotDescriptions = std::move(descriptions);
            return true;
        },
        [](BootstrapWrite& out) {
            QList<SlotDescription> descriptions = out.stores().timetable.slotDescriptions.values();
            // A QHash has no dependable order, so the rows are sorted to give the same output for
            // the same content. Allocation ids are unique among them, being the hash keys, so no
            // ties arise.
            std::sort(descriptions.begin(), descriptions.end(),
                      [](const auto& a, const auto& b) { return a.allocationId < b.allocationId; });
            out.rows(descriptions);
        }};
}

// Needs no custom code, since each LessonEntry member has a column of its own.
BootstrapStep lessonEntriesStep() {
    return tableStep<&Stores::timetable, &TimetableStore::lessonEntries>();
}

BootstrapStep homeworkStep() {
    return {tablesOf<HomeworkAssignment>(),
            [](BootstrapLoad& in) {
                const BootstrapLookups& look = in.lookups();
                // The callback fills in the two names that the column mapping leaves out. The
                // lookups must already know the subjects and classes by then, which is why
                // homework belongs after the subjects step.
                return in.replace(in.stores().timetable.homework, [&](HomeworkAssignment& h,
                                                                      WireTableReader& row) {
                    h.subject = look.subjectNames.value(row.text("subject_id"_L1));
                    h.className = look.classNames.value(row.text("class_id"_L1));
                });
            },
            [](BootstrapWrite& out) {
                // Turns the names back into ids. The entry holds a copy of the name taken at load,
                // so renaming a subject or class in the stores without updating its homework would
                // break this match.
                out.rows(out.stores().timetable.homework,
                         [&](const HomeworkAssignment& h, QJsonObject& row) {
                             row.insert(u"subject_id"_s, out.subjectIds().value(h.subject));
                             row.insert(u"class_id"_s, out.classIds().value(h.className));
                         });
            }};
}

} // namespace kitabora
