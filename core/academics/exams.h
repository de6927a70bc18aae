#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Exam {
    QString id;
    QString schoolId;
    QString name;
    QString type; // "End-Term", "Mock", "CAT" or "Mid-Term"
    int term = 0;
    int year = 0;
    QStringList classes; // class names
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

Exam examFromJson(const QJsonObject& o);
ExamRoom examRoomFromJson(const QJsonObject& o);
SeatAssignment seatAssignmentFromJson(const QJsonObject& o);
QJsonObject toJson(const Exam& r);
QJsonObject toJson(const ExamRoom& r);
QJsonObject toJson(const SeatAssignment& r);

} // namespace kitabora
