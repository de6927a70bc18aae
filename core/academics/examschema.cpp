/*
 * Maps the exam records to their wire tables and supplies the bootstrap steps that load and write
 * them. Loading exams first gathers the class and subject links by exam id, then turns the linked
 * ids into names; writing goes the other way, from names back to ids. Rooms and invigilators live
 * in the same exam store: new rooms empty the seating plans kept there, and the invigilator writer
 * needs the rooms to tell which school a key belongs to.
 */
#include "core/academics/exams.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<ExamClass>& describe(Tag<ExamClass>) {
    using R = ExamClass;
    // The school_id column has no field behind it, because the record holds only the two ids it
    // links.
    static constexpr Column<R> columns[] = {
        {"exam_id", "examId", Text, &R::examId},
        {"class_id", "classId", Text, &R::classId},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "exam_classes"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<ExamSubject>& describe(Tag<ExamSubject>) {
    using R = ExamSubject;
    static constexpr Column<R> columns[] = {
        {"exam_id", "examId", Text, &R::examId},
        {"subject_id", "subjectId", Text, &R::subjectId},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "exam_subjects"_L1,
                                                      .columns = columns};
    return description;
}

// Classes and subjects come from their own tables, as names.
const RecordDescription<Exam>& describe(Tag<Exam>) {
    using R = Exam;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"type", "type", Text, &R::type},
        {"term_number", "term", Integer, &R::term},
        {"year", "year", Integer, &R::year},
        {"", "classes", Json, json<&R::classes>()},
        {"", "subjects", Json, json<&R::subjects>()},
        {"start_date", "startDate", Text, &R::startDate},
        {"end_date", "endDate", Text, &R::endDate},
        {"status", "status", Text, &R::status},
    };
    static constexpr RecordDescription<R> description{.table = "exams"_L1, .columns = columns};
    return description;
}

const RecordDescription<ExamRoom>& describe(Tag<ExamRoom>) {
    using R = ExamRoom;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"name", "name", Text, &R::name},
        {"capacity", "capacity", Integer, &R::capacity},
        {"columns_per_row", "columns", Integer, &R::columns},
    };
    static constexpr RecordDescription<R> description{.table = "exam_rooms"_L1, .columns = columns};
    return description;
}

const RecordDescription<InvigilatorAssignment>& describe(Tag<InvigilatorAssignment>) {
    using R = InvigilatorAssignment;
    static constexpr Column<R> columns[] = {
        {"sitting_id", "sittingId", Text, &R::sittingId},
        {"room_id", "roomId", Text, &R::roomId},
        {"staff_id", "staffId", Text, &R::staffId},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "invigilator_assignments"_L1,
                                                      .columns = columns};
    return description;
}

namespace {

// An id that names nothing is shown as it is.
QStringList namesOf(const QStringList& ids, const QHash<QString, QString>& names) {
    // The result has one entry per id, in the same order, so an unknown id neither shortens the
    // list nor shifts the names after it.
    QStringList out;
    out.reserve(ids.size());
    for (const QString& id : ids)
        out.append(names.value(id, id));
    return out;
}

// The links must be grouped before the exams are read, since the callback given to replace
// completes each exam from the two maps. If either link table fails, the function returns before
// replace is called, and the stored exams are as they were.
bool loadExams(BootstrapLoad& in) {
    QHash<QString, QStringList> classIds, subjectIds;
    // The && also fixes the order: exam_subjects is not read once exam_classes has failed.
    const bool linksOk =
        in.group<ExamClass>(
            "exam_id"_L1, [](WireTableReader& row) { return readRow<ExamClass>(row).classId; },
            classIds) &&
        in.group<ExamSubject>(
            "exam_id"_L1, [](WireTableReader& row) { return readRow<ExamSubject>(row).subjectId; },
            subjectIds);
    if (!linksOk)
        return false;
    const BootstrapLookups& look = in.lookups();
    return in.replace(in.stores().exams.exams, [&](Exam& e, WireTableReader&) {
        // An exam without class rows gets an empty list, as value returns a default one for an
        // absent key.
        e.classes = namesOf(classIds.value(e.id), look.classNames);
        // No subject rows means every subject the class takes.
        const auto subjects = subjectIds.constFind(e.id);
        // Using value here as for the classes would turn an absent key into an empty list, and the
        // optional would then hold a list of no subjects instead of staying unset.
        if (subjects != subjectIds.cend())
            e.subjects = namesOf(*subjects, look.subjectNames);
    });
}

// Splits each exam of the school being written into one exam row plus one link row per class and
// per subject, the reverse of what loadExams puts together.
void writeExams(BootstrapWrite& out) {
    QJsonArray exams, examClasses, examSubjects;
    for (const Exam& e : out.stores().exams.exams) {
        // One list holds the exams of all schools, so those of the others are passed over.
        if (e.schoolId != out.schoolId())
            continue;
        exams.append(out.row(e));
        // A name that is no class of the school travels as it is, as the
        // loader keeps an unknown id.
        for (const QString& c : e.classes)
            examClasses.append(out.row(ExamClass{e.id, out.classIds().value(c, c)}));
        // An unset list writes no subject rows, which the loader reads back as unset.
        if (e.subjects)
            for (const QString& s : *e.subjects)
                examSubjects.append(out.row(ExamSubject{e.id, out.subjectIds().value(s, s)}));
    }
    out.put<Exam>(exams);
    out.put<ExamClass>(examClasses);
    out.put<ExamSubject>(examSubjects);
}

} // namespace

// The tables are named in the order in which loadExams reads them, links before exams.
BootstrapStep examsStep() {
    return {tablesOf<ExamClass, ExamSubject, Exam>(), loadExams, writeExams};
}

// Replacing the rooms drops the seating plans made for the old ones.
BootstrapStep examRoomsStep() {
    return {tablesOf<ExamRoom>(),
            [](BootstrapLoad& in) {
                ExamStore& exams = in.stores().exams;
                // On failure this returns before the plans are cleared; they go only once the new
                // rooms are in.
                if (!in.replace(exams.rooms))
                    return false;
                exams.seatingPlans.clear();
                return true;
            },
            [](BootstrapWrite& out) { out.rows(out.stores().exams.rooms); }};
}

// The map is cleared and refilled; a later row for the same sitting and room wins.
BootstrapStep invigilatorsStep() {
    return {tablesOf<InvigilatorAssignment>(),
            [](BootstrapLoad& in) {
                // The rows collect in a local map, so a read that fails partway leaves the stored
                // assignments untouched.
                QHash<QString, QString> invigilators;
                const bool ok = in.each<InvigilatorAssignment>([&](WireTableReader& row) {
                    const InvigilatorAssignment a = readRow<InvigilatorAssignment>(row);
                    invigilators.insert(invigilatorKey(a.sittingId, a.roomId), a.staffId);
                });
                if (!ok)
                    return false;
                in.stores().exams.invigilators = std::move(invigilators);
                return true;
            },
            [](BootstrapWrite& out) {
                const ExamStore& exams = out.stores().exams;
                // The ids of this school's rooms, gathered once so that each key below needs only
                // a set lookup.
                QSet<QString> roomIds;
                for (const ExamRoom& r : exams.rooms)
                    if (r.schoolId == out.schoolId())
                        roomIds.insert(r.id);
                // The map carries no school; a key belongs to the school of its room.
                QStringList keys = exams.invigilators.keys();
                // QHash gives its keys in no fixed order; sorting them makes the same map write
                // the same rows each time.
                std::sort(keys.begin(), keys.end());
                QJsonArray rows;
                for (const QString& key : keys) {
                    // Splitting at the last bar lets a sitting id contain bars itself: "s1|am|r2"
                    // gives sitting "s1|am" and room "r2". A room id must therefore contain none.
                    const qsizetype bar = key.lastIndexOf(u'|');
                    const QString roomId = key.mid(bar + 1);
                    // Without a bar the position is -1 and mid(0) returns the whole key, which
                    // could equal a room id, so the sign is tested as well. Keys of other schools'
                    // rooms, or of rooms no longer stored, are left out too.
                    if (bar < 0 || !roomIds.contains(roomId))
                        continue;
                    rows.append(out.row(InvigilatorAssignment{key.left(bar), roomId,
                                                              exams.invigilators.value(key)}));
                }
                out.put<InvigilatorAssignment>(rows);
            }};
}

} // namespace kitabora
