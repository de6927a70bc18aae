#pragma once

#include "core/academics/results.h"

#include <QString>

namespace kitabora {

struct School;
struct Stores;

// Everything one printed report card shows, gathered from a result and the
// client's stores (the school, its grading system and the two comments).
struct ReportCard {
    StudentTermResult result;
    QString termId;
    QString termLabel; // "Term 2, 2026"
    bool hidePositions = false;
    QString schoolName;
    QString schoolAddress;
    QString schoolPhone;
    QString gradingSystem; // "8-4-4" words it by grade, any other by level
    QString classTeacherComment;
    QString principalComment;
};

ReportCard reportCardFor(const Stores& stores, const School& school,
                         const StudentTermResult& result, const QString& termId,
                         const QString& termLabel, bool hidePositions = false);

// The card as HTML for QTextDocument: black on white, so that the screen,
// the printer and the PDF show the same page.
QString reportCardHtml(const ReportCard& card);

// "3 / 38 (stream) · 7 / 76 (class)"
QString positionText(const StudentTermResult& result);

// Around every printed or exported card.
inline constexpr int kReportCardPadding = 24;

} // namespace kitabora
