#pragma once

#include "server/http/answercache.h"
#include "server/http/servicerouter.h"
#include "server/http/writedispatcher.h"
#include "server/storage/schoolstates.h"

namespace kitabora {

// The results calls, computed with core's term results engine from the
// marks the service holds, for the acting user's school only. The principal
// and the deputy read them all; a teacher the streams they teach or class
// teach (the term call is cut down to those streams, a class needs all its
// streams); a parent none. An unknown term, stream, class or subject is a
// 404. Each term's results are computed once per school version, and the
// whole answers of the principal and deputy are kept in `answers`.
//
// GET /api/results/term/{termId}
// GET /api/results/stream/{streamId}?termId=
// GET /api/results/class/{classId}?termId=
// GET /api/results/subject/{subjectId}/class/{classId}?termId=
// GET /api/results/teachers?termId=
void addResultsRoutes(ServiceRouter& router, SchoolStates& states, AnswerCache& answers);

// "report-comment" {studentId, termId, scope, text}: a report card comment,
// for holders of "action:edit-report-comments"; a class teacher (who is not
// the principal) only for the students of their own stream. A blank text
// brings the default back.
WriteKind reportCommentWrite();

} // namespace kitabora
