/*
 * Defines the write that stores one report comment for a student, a term and a scope. The handler
 * checks in a fixed order: the user's permission, the payload, that the student and term exist in
 * the user's school, and for anyone but the principal that the student is in their own stream. The
 * first failed check returns its reply, so saveReportComment runs only after all of them have
 * passed.
 */
#include "core/academics/comments.h"
#include "core/access/access.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "server/http/payloadreader.h"
#include "server/http/resultsendpoints.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Counted on the text as sent, blanks included: 2000 characters pass and 2001 are refused.
constexpr qsizetype kMaxCommentLength = 2000;

} // namespace

WriteKind reportCommentWrite() {
    return {
        u"report-comment"_s,
        {u"report_comments"_s},
        [](WriteRequest& w) -> std::optional<ApiReply> {
            if (!can(w.stores, &w.user, u"action:edit-report-comments"))
                return ApiReply::error(403, u"forbidden"_s,
                                       u"Report comments are written by the principal and "
                                       u"the class teachers"_s);
            PayloadReader body(w.body);
            const QString studentId = body.text(u"studentId"_s, 64);
            const QString termId = body.text(u"termId"_s, 64);
            const QString scope = body.oneOf(u"scope"_s, {u"classTeacher"_s, u"principal"_s});
            // A blank text is allowed: it brings the default comment back.
            const QJsonValue text = w.body.value(u"text"_s);
            // The text is read from the raw body because PayloadReader::text() would refuse a
            // blank one. A missing text is undefined, not a string, and so is still refused.
            if (body.ok() && !text.isString())
                body.refuse(u"text"_s, u"must be a text"_s);
            else if (body.ok() && text.toString().size() > kMaxCommentLength)
                body.refuse(u"text"_s, u"must be at most %1 characters"_s.arg(kMaxCommentLength));
            if (!body.ok())
                return body.refusal();

            const std::optional<Student> student =
                studentById(w.stores, w.user.schoolId, studentId);
            if (!student)
                return ApiReply::error(404, u"not_found"_s,
                                       u"No student %1 in this school"_s.arg(studentId));
            const QList<Term> terms = termsOf(w.stores, w.user.schoolId);
            if (std::none_of(terms.cbegin(), terms.cend(),
                             [&](const Term& t) { return t.id == termId; }))
                return ApiReply::error(404, u"not_found"_s,
                                       u"No term %1 in this school"_s.arg(termId));
            if (w.user.role != u"principal") {
                const std::optional<QString> own = classTeacherStreamId(w.user);
                const std::optional<Stream> stream =
                    streamByName(w.stores, w.user.schoolId, student->stream);
                // The student record holds a stream name while the class teacher's stream is an
                // id, so the name is resolved first and the ids are compared. A user without a
                // stream, or a name that matches none, is refused.
                if (!own || !stream || stream->id != *own)
                    return ApiReply::error(403, u"forbidden"_s,
                                           u"A class teacher comments on the students of "
                                           u"their own stream only"_s);
            }
            saveReportComment(w.stores, w.user.schoolId, studentId, termId, scope, text.toString());
            return std::nullopt;
        }};
}

} // namespace kitabora
