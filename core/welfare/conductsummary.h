#pragma once

#include "core/welfare/conduct.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

struct ConductCategoryCount {
    QString category;
    int count = 0;

    friend bool operator==(const ConductCategoryCount&, const ConductCategoryCount&) = default;
};

struct ConductMonth {
    QString month; // YYYY-MM
    QString label; // "Aug 26"
    int incidents = 0;
    int merits = 0;

    friend bool operator==(const ConductMonth&, const ConductMonth&) = default;
};

struct ConductWeek {
    QString weekStart; // the Monday, YYYY-MM-DD
    QString label;     // MM-DD
    int incidents = 0;
    int merits = 0;
    bool spike = false;

    friend bool operator==(const ConductWeek&, const ConductWeek&) = default;
};

struct ConductStudentCount {
    QString studentId;
    QString studentName;
    QString stream;
    int incidents = 0;
    int merits = 0;

    friend bool operator==(const ConductStudentCount&, const ConductStudentCount&) = default;
};

struct ConductStreamCount {
    QString stream;
    int incidents = 0;
    int merits = 0;
    int students = 0; // active students of the stream

    friend bool operator==(const ConductStreamCount&, const ConductStreamCount&) = default;
};

struct StudentConductProfile {
    QString studentId;
    QList<ConductRecord> incidents; // newest first
    QList<ConductRecord> merits;    // store order
    int openIncidents = 0;
    // Incidents 30 days or less before the reference date (or after it).
    int recentIncidents = 0;
    QList<ConductCategoryCount> byCategory;
    QList<ConductMonth> byMonth;
    QList<int> gapsDays;               // between consecutive incidents, newest pair first
    std::optional<double> meanGapDays; // none with fewer than two incidents

    friend bool operator==(const StudentConductProfile&, const StudentConductProfile&) = default;
};

struct ConductSummary {
    QString scopeLabel; // the class name, or "Whole school"
    int totalIncidents = 0;
    int totalMerits = 0;
    int openIncidents = 0;
    int pendingNotifications = 0;
    int studentsWithIncidents = 0;
    QList<ConductCategoryCount> byCategory;
    QList<ConductMonth> byMonth;
    QList<ConductWeek> byWeek;
    double weeklyMean = 0;                  // one decimal
    double weeklyStddev = 0;                // one decimal
    QList<ConductStudentCount> topStudents; // up to 8
    QList<ConductStreamCount> byStream;

    friend bool operator==(const ConductSummary&, const ConductSummary&) = default;
};

// Incidents per category, most first, ties alphabetical (other kinds ignored).
QList<ConductCategoryCount> conductByCategory(const QList<ConductRecord>& records);
// Incidents and merits per month, oldest first; months without a record are absent.
QList<ConductMonth> conductByMonth(const QList<ConductRecord>& records);
// Weeks that hold at least one record, oldest first, with their spike flags.
// `mean` and `stddev` receive the unrounded weekly incident statistics.
QList<ConductWeek> conductByWeek(const QList<ConductRecord>& records, double* mean = nullptr,
                                 double* stddev = nullptr);

StudentConductProfile conductProfile(const Stores& stores, const QString& schoolId,
                                     const QString& studentId);
// The whole school when className is none.
ConductSummary conductSummary(const Stores& stores, const QString& schoolId,
                              const std::optional<QString>& className = std::nullopt);

} // namespace kitabora
