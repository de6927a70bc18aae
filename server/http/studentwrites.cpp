/*
 * Builds the write kind that admits one student to the acting user's school. Its function checks
 * the user's access first, then the body's fields, then that the class and stream exist in that
 * school, and only then changes the stores. A returned reply refuses the write; nullopt lets the
 * dispatcher go on to store the changed rows of the one table named here.
 */
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

WriteKind admissionWrite() {
    return {u"admissions"_s, {u"students"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (!can(w.stores, &w.user, u"nav:students"))
                    return ApiReply::error(403, u"forbidden"_s,
                                           u"Admitting students needs access to the register"_s);
                PayloadReader body(w.body);
                AdmissionInput input;
                // The school is taken from the acting user, not from the body, so a client cannot
                // name another school.
                input.schoolId = w.user.schoolId;
                input.name = body.text(u"name"_s, 120);
                input.admissionNo = body.text(u"admissionNo"_s, 40);
                input.gender = body.oneOf(u"gender"_s, {u"M"_s, u"F"_s});
                input.className = body.text(u"className"_s, 80);
                input.stream = body.text(u"stream"_s, 80);
                input.guardianName = body.text(u"guardianName"_s, 120);
                input.guardianPhone = body.text(u"guardianPhone"_s, 40);
                input.guardianRelationship = body.text(u"guardianRelationship"_s, 40);
                // The fields are read in one run and checked once here; nothing in input is used
                // before this point.
                if (!body.ok())
                    return body.refusal();
                const QList<SchoolClass> classes = classesOf(w.stores, w.user.schoolId);
                const auto schoolClass =
                    std::find_if(classes.cbegin(), classes.cend(),
                                 [&](const SchoolClass& c) { return c.name == input.className; });
                if (schoolClass == classes.cend())
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"\"className\" is not a class of this school"_s);
                const QList<Stream> streams = streamsOf(w.stores, w.user.schoolId);
                // The name alone is not enough: a stream "East" that belongs to Form 1 is refused
                // when className is Form 2, because classId must match too.
                const bool streamOfClass =
                    std::any_of(streams.cbegin(), streams.cend(), [&](const Stream& s) {
                        return s.name == input.stream && s.classId == schoolClass->id;
                    });
                if (!streamOfClass)
                    return ApiReply::error(400, u"bad_request"_s,
                                           u"\"stream\" is not a stream of that class"_s);
                const Student admitted = admitStudent(w.stores, input);
                // A non-empty answer replaces the dispatcher's default, so "ok" has to be set here
                // as well.
                w.answer = QJsonObject{{u"ok"_s, true}, {u"student"_s, toJson(admitted)}};
                return std::nullopt;
            }};
}

} // namespace kitabora
