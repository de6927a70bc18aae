/*
 * Gathers what a report card shows and turns it into HTML. reportCardFor looks up the grading
 * system and the two comments in the stores and copies them, with the result and the school's
 * details, into a ReportCard. reportCardHtml then works from that struct alone, so the same card
 * can be rendered again without the stores. Names, comments and other text from records must be
 * escaped exactly once on their way into the markup, either by the small helpers or at the point
 * of insertion.
 */
#include "client/screens/results/reportcard.h"

#include "core/academics/comments.h"
#include "core/academics/grading.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// Escapes both arguments itself, so callers pass plain text; markup passed in would show up as
// literal characters.
QString labelled(const QString& label, const QString& value) {
    return u"<td style=\"padding-right:18px\"><span style=\"color:#555555; "
           u"font-size:9pt\">%1</span><br/><b style=\"white-space:nowrap\">%2</b></td>"_s.arg(
               escaped(label), escaped(value));
}

// Non-breaking spaces give the badge its side margins, as Qt's rich text does not support padding
// on inline text.
QString gradeBadge(const QString& grade) {
    return u"<span style=\"background-color:#e8e8e8; color:#000000\">&nbsp;%1&nbsp;</span>"_s.arg(
        escaped(grade));
}

// Begins with a line break because it goes under the subject's name in the same cell; without
// papers it adds nothing. Percentages are rounded to whole numbers, so a paper named "Paper 1" at
// 63.5 reads "Paper 1 64%".
QString paperLine(const SubjectTermResult& subject) {
    if (!subject.papers || subject.papers->isEmpty())
        return {};
    QStringList parts;
    for (const PaperResult& p : *subject.papers)
        parts.append(p.name + u' ' + QString::number(std::round(p.pct), 'f', 0) + u'%');
    return u"<br/><span style=\"color:#555555; font-size:8pt\">%1</span>"_s.arg(
        escaped(parts.join(u" · "_s)));
}

} // namespace

// Each arg call fills the lowest marker still left, so the calls must stay in this order: stream
// position and size, then class position and size.
QString positionText(const StudentTermResult& r) {
    return u"%1 / %2 (stream) · %3 / %4 (class)"_s.arg(r.positionInStream)
        .arg(r.streamSize)
        .arg(r.positionInClass)
        .arg(r.classSize);
}

ReportCard reportCardFor(const Stores& stores, const School& school,
                         const StudentTermResult& result, const QString& termId,
                         const QString& termLabel, bool hidePositions) {
    ReportCard card;
    card.result = result;
    card.termId = termId;
    card.termLabel = termLabel;
    card.hidePositions = hidePositions;
    card.schoolName = school.name;
    card.schoolAddress = school.address;
    card.schoolPhone = school.phone;
    // Only the name of the system is kept, which is enough for reportCardHtml to choose its
    // wording.
    card.gradingSystem = gradingScale(stores, school.id).system;
    // Both comments come from the same lookup with the same mean; only the role differs.
    card.classTeacherComment =
        reportComment(stores, school.id, result.studentId, termId, u"classTeacher"_s, result.mean)
            .text;
    card.principalComment =
        reportComment(stores, school.id, result.studentId, termId, u"principal"_s, result.mean)
            .text;
    return card;
}

QString reportCardHtml(const ReportCard& card) {
    const StudentTermResult& r = card.result;
    // Decides the wording of the whole card: "Grade" and "Mean Grade" for this system, "Level" and
    // "Performance Level" for any other.
    const bool byGrade = card.gradingSystem == u"8-4-4";
    QString html;
    html += u"<div style=\"color:#000000; background-color:#ffffff\">"_s;
    html += u"<p align=\"center\" style=\"margin:0\"><span style=\"font-size:15pt; "
            u"font-weight:bold\">%1</span></p>"_s.arg(escaped(card.schoolName));
    html += u"<p align=\"center\" style=\"margin:2px 0 0 0; color:#444444\">%1</p>"_s.arg(
        escaped(card.schoolAddress + u" · "_s + card.schoolPhone));
    html +=
        u"<p align=\"center\" style=\"margin:6px 0 12px 0; font-size:12pt; "
        u"font-weight:bold\">%1</p>"_s.arg(escaped(u"Student Report Card — "_s + card.termLabel));

    html += u"<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom:12px\"><tr>"_s;
    html += labelled(u"Name"_s, r.studentName);
    html += labelled(u"Adm No"_s, r.admissionNo);
    html += labelled(u"Class"_s, r.className + u" · "_s + r.streamName);
    // When positions are hidden the whole cell is left out, label included.
    if (!card.hidePositions)
        html += labelled(u"Position"_s, positionText(r));
    html += u"</tr></table>"_s;

    html += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"5\" "
            u"style=\"border-color:#999999; border-style:solid\">"_s;
    html += u"<tr style=\"background-color:#f0f0f0\"><th align=\"left\">Subject</th>"
            u"<th align=\"right\">Score (%)</th><th align=\"left\">%1</th>"
            u"<th align=\"left\">Comment</th><th align=\"left\">Teacher</th></tr>"_s.arg(
                byGrade ? u"Grade"_s : u"Level"_s);
    for (const SubjectTermResult& s : r.subjects) {
        // All six values go in through one arg call, which does not scan inserted text for
        // markers; this matters because the paper line contains percent signs. The score and the
        // grade are tested separately: a missing one becomes a dash, and a missing grade also puts
        // "No marks yet" in the comment column.
        html += u"<tr><td>%1%2</td><td align=\"right\">%3</td><td>%4</td><td>%5</td>"
                u"<td>%6</td></tr>"_s.arg(
                    escaped(s.subjectName), paperLine(s), s.pct ? oneDecimal(*s.pct) : u"—"_s,
                    s.grade ? gradeBadge(s.grade->grade) : u"—"_s,
                    escaped(s.grade ? s.grade->remark : u"No marks yet"_s), escaped(s.teacherName));
    }
    html += u"</table>"_s;

    // Points are added only under the grade wording and when there are any: "B+" with 10 points
    // becomes "B+ (10 pts)". The text is still plain here, as labelled escapes it.
    QString meanGrade = r.meanGrade.grade;
    if (byGrade && r.meanGrade.points)
        meanGrade += u" (%1 pts)"_s.arg(*r.meanGrade.points);
    html += u"<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top:12px\"><tr>"_s;
    html += labelled(u"Total"_s, oneDecimal(r.total));
    html += labelled(u"Mean"_s, oneDecimal(r.mean) + u'%');
    html += labelled(byGrade ? u"Mean Grade"_s : u"Performance Level"_s, meanGrade);
    html += u"</tr></table>"_s;

    html += u"<p style=\"margin-top:14px\"><b>Class Teacher's Comment</b><br/>%1</p>"_s.arg(
        escaped(card.classTeacherComment));
    html += u"<p style=\"margin-top:8px\"><b>Principal's Comment</b><br/>%1</p>"_s.arg(
        escaped(card.principalComment));
    html += u"</div>"_s;
    return html;
}

} // namespace kitabora
