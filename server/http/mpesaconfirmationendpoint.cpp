/*
 * Admits a payment confirmation by its token and passes it to the dispatcher as a write of the
 * school the token belongs to. The constructor turns each configured token into a SHA-256 digest
 * and keeps the digest in its place. handle then checks, in order, that paybills exist, the
 * method, the token and the JSON, so a body is parsed only once its token is accepted.
 */
#include "server/http/mpesaconfirmationendpoint.h"

#include "server/http/mpesawrites.h"
#include "server/http/writedispatcher.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QByteArray digestOf(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

// Digests compared without an early exit, so the time taken says nothing
// about how much of a token was right.
bool sameDigest(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

MpesaConfirmationEndpoint::MpesaConfirmationEndpoint(const MpesaSettings& settings) {
    for (const MpesaPaybill& p : settings.paybills)
        m_paybills.append({p.schoolId, digestOf(p.token), p.shortCode});
}

bool MpesaConfirmationEndpoint::isConfirmationPath(const QString& path) {
    return path == u"/api/mpesa/confirmation";
}

const MpesaConfirmationEndpoint::Paybill*
MpesaConfirmationEndpoint::paybillOf(const ApiRequest& request) const {
    QByteArray offered = request.header("X-Kitabora-Mpesa-Token");
    // The header wins; the query is looked at when the header is missing or empty. FullyDecoded
    // turns %2B back into + before the token is hashed.
    if (offered.isEmpty())
        offered = QUrlQuery(QString::fromUtf8(request.query))
                      .queryItemValue(u"token"_s, QUrl::FullyDecoded)
                      .toUtf8();
    if (offered.isEmpty())
        return nullptr;
    const QByteArray digest = digestOf(offered);
    const Paybill* found = nullptr;
    // The comparison stands before !found and the loop has no break, so every paybill is compared
    // whichever one matches. If two schools had the same token, the one configured first would be
    // taken.
    for (const Paybill& p : m_paybills)
        if (sameDigest(digest, p.tokenDigest) && !found)
            found = &p;
    return found;
}

ApiReply MpesaConfirmationEndpoint::handle(Database& database, WriteDispatcher& writes,
                                           const ApiRequest& request) const {
    if (m_paybills.isEmpty())
        return ApiReply::error(404, u"not_found"_s, u"No such endpoint"_s);
    if (request.method != u"POST") {
        ApiReply reply =
            ApiReply::error(405, u"method_not_allowed"_s, u"Confirmations are posted"_s);
        reply.allow = "POST";
        return reply;
    }
    const Paybill* paybill = paybillOf(request);
    if (!paybill)
        return ApiReply::error(401, u"unauthorised"_s,
                               u"The confirmation does not carry this service's paybill token"_s);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return ApiReply::error(400, u"bad_request"_s, u"The confirmation must be a JSON object"_s);

    // Stands in for the operator, who has no account. The schoolId comes from the matched paybill,
    // not from the body.
    AppUser operatorUser;
    operatorUser.id = u"mpesa-paybill"_s;
    operatorUser.schoolId = paybill->schoolId;
    operatorUser.name = u"M-Pesa paybill"_s;
    operatorUser.status = u"active"_s;
    return writes.apply(database, mpesaConfirmationWrite(paybill->shortCode), operatorUser,
                        doc.object(), {});
}

} // namespace kitabora
