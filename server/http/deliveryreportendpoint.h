#pragma once

#include "server/http/apimessage.h"
#include "server/storage/database.h"

#include <QByteArray>

namespace kitabora {

class WriteDispatcher;

// POST /api/sms/delivery-reports/<token>: the SMS gateway's report of one
// message, form-encoded or JSON (id, status, failureReason; other fields are
// read past). The gateway cannot name a user or carry the access key, so
// the path's token, configured with the gateway, is what admits it; without
// a configured token the path does not exist. The report is stored as a
// write of the school whose message it names.
class DeliveryReportEndpoint {
public:
    explicit DeliveryReportEndpoint(const QByteArray& callbackToken);

    static bool isDeliveryReportPath(const QString& path);
    ApiReply handle(Database& database, WriteDispatcher& writes, const ApiRequest& request) const;

private:
    bool tokenMatches(QStringView offered) const;

    QByteArray m_tokenDigest; // empty when no token is configured
};

} // namespace kitabora
