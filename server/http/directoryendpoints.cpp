/*
 * Answers with the accounts offered for sign-in and the sign-in mode, or with a storage failure
 * when the accounts cannot be read.
 */
#include "server/http/endpoints.h"

#include "server/storage/signinaccounts.h"

using namespace Qt::StringLiterals;

namespace kitabora {

ApiReply signInAccountsReply(const Database& database, SignInMode mode) {
    QString error;
    std::optional<QJsonObject> accounts = readSignInAccounts(database, &error);
    if (!accounts)
        return storageFailure(u"Reading the sign-in accounts"_s, error);
    accounts->insert(u"mode"_s, signInModeText(mode));
    return ApiReply::json(*accounts);
}

} // namespace kitabora
