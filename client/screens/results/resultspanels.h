#pragma once

#include "core/academics/resultsbyclass.h"

#include <QList>
#include <QString>

#include <functional>

class QProgressBar;
class QWidget;

namespace kitabora {

class Card;

// The panels of a term's results, shared by the Results screen and the class
// teacher's view.
class ResultsPanels {
public:
    // A mean above 0 and below this is flagged weak.
    static constexpr double kWeakThreshold = 40;
    static bool isWeak(double mean) { return mean > 0 && mean < kWeakThreshold; }

    enum class Position { InStream, InClass };
    using OpenResult = std::function<void(const StudentTermResult&)>;

    // The ranked students table ("No students" when the list is empty); rows
    // call `open` when given.
    static QWidget* rankedStudents(const QList<StudentTermResult>& results, Position position,
                                   const OpenResult& open, const QString& objectName);
    // Per subject: the mean and its grade, a bar filled to the mean, the teachers.
    static Card* subjectMeans(const QString& title, const QList<SubjectMean>& means,
                              const QString& objectName);
    // "Stream vs Stream": the best stream first, with a trophy when there are several.
    static Card* streamComparison(const QList<StreamComparison>& streams,
                                  const QString& objectName);

    // A thin bar filled to a percentage.
    static QProgressBar* percentBar(double percent, const QString& accessibleName);
};

} // namespace kitabora
