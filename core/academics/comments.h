#pragma once

#include "core/academics/reportcomments.h"

#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

// What a report card shows for one comment.
struct CommentText {
    QString text;
    bool isDefault = false; // no stored text, or only blanks

    friend bool operator==(const CommentText&, const CommentText&) = default;
};

// The stored comment when it is not blank, else the default for the scope
// ("classTeacher" or "principal") and the student's mean.
CommentText reportComment(const Stores& stores, const QString& schoolId, const QString& studentId,
                          const QString& termId, const QString& scope, double mean);
// The default comment for the scope, worded by the band of the mean (70 and
// above, 50 to 70, below 50); empty for any other scope.
QString defaultReportComment(const Stores& stores, const QString& schoolId, const QString& scope,
                             double mean);
// Replaces the text of the comment, or adds it; stored as given, so a blank
// text brings the default back. Callers check "action:edit-report-comments".
void saveReportComment(Stores& stores, const QString& schoolId, const QString& studentId,
                       const QString& termId, const QString& scope, const QString& text);
// Replaces every stored comment with the loaded rows.
void loadReportComments(Stores& stores, const QList<ReportComment>& rows);

} // namespace kitabora
