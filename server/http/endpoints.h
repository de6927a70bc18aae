#pragma once

#include "core/access/users.h"
#include "server/http/answercache.h"
#include "server/http/apimessage.h"
#include "server/http/authorisation.h"
#include "server/storage/database.h"

namespace kitabora {

// GET /api/session: the user, the school, its settings and streams. Kept in
// the cache, one view per user, until the school changes.
ApiReply sessionReply(const Database& database, const AppUser& user, AnswerCache& cache);

// GET /api/bootstrap: the user's school as {typed, raw}; a parent's view
// carries the school's structure, settings, grading and notices and the
// parent's own account only. Kept in the cache until the school changes.
ApiReply bootstrapReply(const Database& database, const AppUser& user, AnswerCache& cache);

// GET /api/sign-in/accounts, asked before anybody has signed in (no
// "X-Kitabora-User"): the schools and their active accounts the picker offers,
// parents only where the parent portal is on; ids, names, roles and whether
// the account is a class teacher, never contact details.
ApiReply signInAccountsReply(const Database& database);

// The answer to a storage failure: logged here, never shown in detail.
ApiReply storageFailure(const QString& what, const QString& error);

} // namespace kitabora
