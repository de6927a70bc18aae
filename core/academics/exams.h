#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct Exam {
    QString id;
    QString schoolId;
    QString name;
    QString type; // "End-Term", "Mock", "CAT" or "Mid-Term"
    int term = 0;
    int year = 0;
    QStringList classes;                 // class names
    std::optional<QStringList> subjects; // subject names; absent: every subject the class takes
    QString startDate;
    QString endDate;
    QString status; // "upcoming", "ongoing", "grading" or "released"

    friend bool operator==(const Exam&, const Exam&) = default;
};

struct ExamRoom {
    QString id;
    QString schoolId;
    QString name;
    int capacity = 0;
    int columns = 0; // seats per row

    friend bool operator==(const ExamRoom&, const ExamRoom&) = default;
};

struct SeatAssignment {
    QString roomId;
    QString roomName;
    QString studentId;
    QString studentName;
    QString indexNumber;
    QString className;
    int row = 0;
    int column = 0;
    QString seat; // row letter + column number, e.g. B7

    friend bool operator==(const SeatAssignment&, const SeatAssignment&) = default;
};

struct ExamStore {
    QList<Exam> exams;
    QList<ExamRoom> rooms;
    // Key sittingId + "|" + roomId -> staff id: invigilators chosen by hand.
    QHash<QString, QString> invigilators;
    // Exam id -> seating plan; built on first use, emptied whenever the rooms are replaced.
    mutable QHash<QString, QList<SeatAssignment>> seatingPlans;
};

// The invigilator map's key for one sitting in one room.
QString invigilatorKey(const QString& sittingId, const QString& roomId);

// Rows of the wire tables that list an exam's classes and subjects, and
// the invigilator chosen for one sitting in one room.
struct ExamClass {
    QString examId;
    QString classId;
};

struct ExamSubject {
    QString examId;
    QString subjectId;
};

struct InvigilatorAssignment {
    QString sittingId;
    QString roomId;
    QString staffId;
};

const RecordDescription<ExamClass>& describe(Tag<ExamClass>);
const RecordDescription<ExamSubject>& describe(Tag<ExamSubject>);
const RecordDescription<Exam>& describe(Tag<Exam>);
const RecordDescription<ExamRoom>& describe(Tag<ExamRoom>);
const RecordDescription<InvigilatorAssignment>& describe(Tag<InvigilatorAssignment>);

// Bootstrap steps 12 and 13 (exams), 21 (rooms) and 22 (invigilators).
BootstrapStep examsStep();
BootstrapStep examRoomsStep();
BootstrapStep invigilatorsStep();

} // namespace kitabora
