#include "server/http/endpoints.h"

#include "server/storage/signinaccounts.h"

using namespace Qt::StringLiterals;

namespace kitabora {

ApiReply signInAccountsReply(const Database& database) {
    QString error;
    const std::optional<QJsonObject> accounts = readSignInAccounts(database, &error);
    if (!accounts)
        return storageFailure(u"Reading the sign-in accounts"_s, error);
    return ApiReply::json(*accounts);
}

} // namespace kitabora
