#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"
#include "server/http/servicerouter.h"
#include "server/http/writedispatcher.h"
#include "server/storage/database.h"
#include "server/storage/schoolstates.h"

namespace kitabora {

// The marks calls. Reads answer from the school as stored; the writes are
// write kinds, so each runs in one transaction with its audit row like every
// other write.

// GET /api/marks?assessmentId&subjectId&studentId&termId (each optional): the
// school's marks as a JSON array; a teacher gets those of their own sheets only.
ApiReply marksReply(SchoolStates& states, const Database& database, const ApiRequest& request,
                    const AppUser& user);
// GET /api/marks/lock-state?assessmentId&subjectId&streamId: {locked, submission}.
ApiReply markLockStateReply(SchoolStates& states, const Database& database,
                            const ApiRequest& request, const AppUser& user);
// POST /api/marks/sync {sheets: [[assessmentId, subjectId, streamId, marks, digest], ...],
// complete}: the sheets whose marks or submission differ from the ones the
// client described, whole, as {sheets: [{assessmentId, subjectId, streamId,
// marks, submission}]}. With complete, the list is every sheet the client
// holds, and the sheets it lacks come too. For the school's staff: the
// client's own marks store holds every sheet of the school.
ApiReply markSyncReply(SchoolStates& states, const Database& database, const ApiRequest& request,
                       const AppUser& user);

// The marks' loader, write kinds and endpoints, all at once.
void addMarkRoutes(ServiceRouter& router, WriteDispatcher& writes, SchoolStates& states);

// "marks" (POST /api/marks) {assessmentId, subjectId, streamId, entries:
// [{studentId, score, paperCode}]}: answers {written}.
WriteKind markSaveWrite();
// "marks-submit" (POST /api/marks/submit) {assessmentId, subjectId, streamId}.
WriteKind markSubmitWrite();
// "marks-unlock" (POST /api/marks/unlock) {submissionId}: the principal's.
WriteKind markUnlockWrite();

} // namespace kitabora
