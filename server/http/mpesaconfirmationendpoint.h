#pragma once

#include "server/http/apimessage.h"
#include "server/http/mpesasettings.h"
#include "server/storage/database.h"

namespace kitabora {

class WriteDispatcher;

// POST /api/mpesa/confirmation: the operator's C2B confirmation of one
// paybill payment, JSON. The operator names no user, so the school's secret
// token is what admits it: in the "X-Kitabora-Mpesa-Token" header, or as
// "token" in the query of the confirmation address registered with the
// operator. The token says which school's queue the payment joins. The
// answer is the acknowledgement the operator expects, {"ResultCode": 0,
// "ResultDesc": "Accepted"}, also for a payment already filed (the operator
// retries until it hears back). Without configured paybills the path does
// not exist.
class MpesaConfirmationEndpoint {
public:
    explicit MpesaConfirmationEndpoint(const MpesaSettings& settings);

    static bool isConfirmationPath(const QString& path);
    ApiReply handle(Database& database, WriteDispatcher& writes, const ApiRequest& request) const;

private:
    struct Paybill {
        QString schoolId;
        QByteArray tokenDigest;
        QString shortCode;
    };
    const Paybill* paybillOf(const ApiRequest& request) const;

    QList<Paybill> m_paybills;
};

} // namespace kitabora
