/*
 * Supplies the comment on a student's report: the saved text if there is one, otherwise a default
 * chosen by the mean. A saved comment is identified by school, student, term and scope together,
 * and saveReportComment keeps to one record per such key by overwriting a match.
 */
#include "core/academics/comments.h"

#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The pointer leads into the list, so it must be used before the list grows.
ReportComment* findComment(QList<ReportComment>& comments, const QString& schoolId,
                           const QString& studentId, const QString& termId, const QString& scope) {
    for (ReportComment& c : comments)
        if (c.schoolId == schoolId && c.studentId == studentId && c.termId == termId &&
            c.scope == scope)
            return &c;
    return nullptr;
}

} // namespace

CommentText reportComment(const Stores& stores, const QString& schoolId, const QString& studentId,
                          const QString& termId, const QString& scope, double mean) {
    for (const ReportComment& c : stores.reportComments.comments)
        if (c.schoolId == schoolId && c.studentId == studentId && c.termId == termId &&
            c.scope == scope) {
            // A blank saved text counts as none, so saving an empty comment brings the default
            // back. The flag in the result is true only for a default.
            if (!c.text.trimmed().isEmpty())
                return {c.text, false};
            break;
        }
    return {defaultReportComment(stores, schoolId, scope, mean), true};
}

QString defaultReportComment(const Stores& stores, const QString& schoolId, const QString& scope,
                             double mean) {
    // The mean is not rounded first: 70 falls in band 0, 69.9 and 50 in band 1, 49.9 in band 2.
    const int band = mean >= 70 ? 0 : mean >= 50 ? 1 : 2;
    if (scope == u"classTeacher") {
        // The grade's remark opens the sentence, which is why each tail starts with a space.
        const QString remark = gradeFor(stores, schoolId, mean).remark;
        const QString tails[] = {
            u" performance. Keep up the consistent effort."_s,
            u" work this term. More focus during revision will lift the mean."_s,
            u" result. Needs close follow-up and a structured revision plan next term."_s};
        return remark + tails[band];
    }
    if (scope == u"principal") {
        const QString texts[] = {
            u"Impressive work. Aim even higher next term."_s,
            u"Fair effort. There is room to improve — stay focused."_s,
            u"Below par. Parent and class teacher to discuss a support plan."_s};
        return texts[band];
    }
    // Any other scope has no default and gets an empty text.
    return {};
}

void saveReportComment(Stores& stores, const QString& schoolId, const QString& studentId,
                       const QString& termId, const QString& scope, const QString& text) {
    QList<ReportComment>& comments = stores.reportComments.comments;
    if (ReportComment* c = findComment(comments, schoolId, studentId, termId, scope))
        c->text = text;
    else
        comments.append({schoolId, studentId, termId, scope, text});
}

void loadReportComments(Stores& stores, const QList<ReportComment>& rows) {
    stores.reportComments.comments = rows;
}

} // namespace kitabora
