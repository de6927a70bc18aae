#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

// The standing objectives of one teaching allocation, shown on every slot of it.
struct SlotDescription {
    QString schoolId;
    QString allocationId;
    QString text;
    QString updatedBy; // staff id
    QString updatedAt; // ISO 8601

    friend bool operator==(const SlotDescription&, const SlotDescription&) = default;
};

struct LessonEntry {
    QString id;
    QString schoolId;
    QString allocationId;
    QString slotId;
    QString date;
    QString topic;
    QString objectives;
    QString notes;
    std::optional<QString> homework; // never blank when present
    QString createdBy;
    QString createdAt;

    friend bool operator==(const LessonEntry&, const LessonEntry&) = default;
};

struct HomeworkAssignment {
    QString id;
    QString schoolId;
    QString title;
    QString subject;   // subject name
    QString className; // class name
    QString teacher;   // teacher's name
    QString type;      // "homework", "assignment" or "project"
    QString dueDate;
    int submitted = 0;
    int total = 0;

    friend bool operator==(const HomeworkAssignment&, const HomeworkAssignment&) = default;
};

struct TimetableStore {
    // Allocation id -> its description; at most one per allocation.
    QHash<QString, SlotDescription> slotDescriptions;
    QList<LessonEntry> lessonEntries;
    QList<HomeworkAssignment> homework;
};

const RecordDescription<SlotDescription>& describe(Tag<SlotDescription>);
const RecordDescription<LessonEntry>& describe(Tag<LessonEntry>);
const RecordDescription<HomeworkAssignment>& describe(Tag<HomeworkAssignment>);

// Bootstrap steps 9 to 11.
BootstrapStep slotDescriptionsStep();
BootstrapStep lessonEntriesStep();
BootstrapStep homeworkStep();

} // namespace kitabora
