#pragma once

#include "core/access/users.h"
#include "server/auth/credentials.h"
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
// Puts the school's whole bootstrap (the view of those who read everything)
// in the cache, unless it is there at the school's current version.
bool prepareBootstrap(const Database& database, const QString& schoolId, AnswerCache& cache,
                      QString* error);

// GET /api/sign-in/accounts, asked before anybody has signed in (no
// "X-Kitabora-User"): the schools and their active accounts the picker offers,
// parents only where the parent portal is on; ids, names, roles and whether
// the account is a class teacher, never contact details.
// The answer also says how this database signs in: {"mode": "picker" |
// "password"}.
ApiReply signInAccountsReply(const Database& database, SignInMode mode);

class SignInLimiter;
// POST /api/session/sign-in {userId, password}, in password mode: a new
// session token {token, userId} for the right password of an active
// account. Failures say no more than "Wrong user or password"; five a
// minute lock the account's sign-in for a growing while (429). Every
// sign-in and every failure is audited.
ApiReply passwordSignInReply(Database& database, const ApiRequest& request, SignInMode mode,
                             SignInLimiter& limiter);
// POST /api/session/sign-out: the request's session ends (audited).
ApiReply signOutReply(Database& database, const ApiRequest& request, const AppUser& user);

// The answer to a storage failure: logged here, never shown in detail.
ApiReply storageFailure(const QString& what, const QString& error);

} // namespace kitabora
