#pragma once

#include "core/academics/results.h"
#include "core/academics/resultsbyclass.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kitabora {

// The results as the results calls carry them: camelCase keys, a missing
// percentage or mean as null, `papers`, `points` and `description` left out
// when absent. Reading is lenient: a missing or mistyped value reads as
// empty, so that a report card always renders.

QJsonObject toJson(const GradeResult& grade);
QJsonObject toJson(const StudentTermResult& result);
QJsonObject toJson(const SubjectMean& mean);
QJsonObject toJson(const ClassResults& results);
QJsonObject toJson(const SubjectClassResults& results);
QJsonObject toJson(const TeacherPerformance& performance);
QJsonArray toJsonArray(const QList<StudentTermResult>& results);

GradeResult gradeResultFromJson(const QJsonObject& o);
StudentTermResult studentTermResultFromJson(const QJsonObject& o);
QList<StudentTermResult> studentTermResultsFromJson(const QJsonArray& a);
SubjectMean subjectMeanFromJson(const QJsonObject& o);
ClassResults classResultsFromJson(const QJsonObject& o);
SubjectClassResults subjectClassResultsFromJson(const QJsonObject& o);
TeacherPerformance teacherPerformanceFromJson(const QJsonObject& o);

} // namespace kitabora
