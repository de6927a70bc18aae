/*
 * Converts timetable records to and from JSON objects, with one reader and one writer for each of
 * the three record types. A reader and its writer share the same camelCase keys, so a key changed
 * in one has to change in the other or the field is lost on the way back. The objects carry
 * homework subjects and classes by name; the ids appear only in the bootstrap rows.
 */
#include "core/academics/timetable.h"

#include "core/util/wire.h"

using namespace Qt::StringLiterals;

namespace kitabora {

SlotDescription slotDescriptionFromJson(const QJsonObject& o)
{
    // The values are matched to members by position, in the order SlotDescription declares them.
    // All five are QStrings, so reordering the struct would swap fields here without a compile
    // error.
    return {textOrEmpty(o[u"schoolId"]), textOrEmpty(o[u"allocationId"]), textOrEmpty(o[u"text"]),
            textOrEmpty(o[u"updatedBy"]), textOrEmpty(o[u"updatedAt"])};
}

LessonEntry lessonEntryFromJson(const QJsonObject& o)
{
    LessonEntry r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.allocationId = textOrEmpty(o[u"allocationId"]);
    r.slotId = textOrEmpty(o[u"slotId"]);
    r.date = textOrEmpty(o[u"date"]);
    r.topic = textOrEmpty(o[u"topic"]);
    r.objectives = textOrEmpty(o[u"objectives"]);
    r.notes = textOrEmpty(o[u"notes"]);
    // A blank homework line means none was set.
    r.homework = optionalText(o[u"homework"]);
    r.createdBy = textOrEmpty(o[u"createdBy"]);
    r.createdAt = textOrEmpty(o[u"createdAt"]);
    return r;
}

// The submitted and total counts go through intOr0, unlike the text fields, and are stored as two
// independent numbers.
HomeworkAssignment homeworkAssignmentFromJson(const QJsonObject& o)
{
    HomeworkAssignment r;
    r.id = textOrEmpty(o[u"id"]);
    r.schoolId = textOrEmpty(o[u"schoolId"]);
    r.title = textOrEmpty(o[u"title"]);
    r.subject = textOrEmpty(o[u"subject"]);
    r.className = textOrEmpty(o[u"className"]);
    r.teacher = textOrEmpty(o[u"teacher"]);
    r.type = textOrEmpty(o[u"type"]);
    r.dueDate = textOrEmpty(o[u"dueDate"]);
    r.submitted = intOr0(o[u"submitted"]);
    r.total = intOr0(o[u"total"]);
    return r;
}

QJsonObject toJson(const SlotDescription& r)
{
    return {{u"schoolId"_s, r.schoolId},   {u"allocationId"_s, r.allocationId}, {u"text"_s, r.text},
            {u"updatedBy"_s, r.updatedBy}, {u"updatedAt"_s, r.updatedAt}};
}

QJsonObject toJson(const LessonEntry& r)
{
    QJsonObject o{{u"id"_s, r.id},
                  {u"schoolId"_s, r.schoolId},
                  {u"allocationId"_s, r.allocationId},
                  {u"slotId"_s, r.slotId},
                  {u"date"_s, r.date},
                  {u"topic"_s, r.topic},
                  {u"objectives"_s, r.objectives},
                  {u"notes"_s, r.notes},
                  {u"createdBy"_s, r.createdBy},
                  {u"createdAt"_s, r.createdAt}};
    // Homework is optional, so it is added after the plain fields and not in the initialiser list;
    // the reader takes it back through optionalText.
    putOptional(o, u"homework"_s, r.homework);
    return o;
}

QJsonObject toJson(const HomeworkAssignment& r)
{
    return {{u"id"_s, r.id},
            {u"schoolId"_s, r.schoolId},
            {u"title"_s, r.title},
            {u"subject"_s, r.subject},
            {u"className"_s, r.className},
            {u"teacher"_s, r.teacher},
            {u"type"_s, r.type},
            {u"dueDate"_s, r.dueDate},
            {u"submitted"_s, r.submitted},
            {u"total"_s, r.total}};
}

} // namespace kitabora
