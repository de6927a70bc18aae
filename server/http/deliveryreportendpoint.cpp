/*
 * Takes in an SMS gateway's report over HTTP and turns it into a write of the school that owns the
 * message. The token in the path is checked first, then the method, then the fields; the message
 * id leads to the school, and the write dispatcher applies the report under a user made for that
 * request.
 */
#include "server/http/deliveryreportendpoint.h"

#include "server/http/communicationwrites.h"
#include "server/http/endpoints.h"
#include "server/http/writedispatcher.h"
#include "server/storage/smsnumbering.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr QStringView kPrefix = u"/api/sms/delivery-reports/";

QByteArray digestOf(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

ApiReply notFound() {
    return ApiReply::error(404, u"not_found"_s, u"No such endpoint"_s);
}

// application/x-www-form-urlencoded: "+" is a space, the rest percent-encoded.
QJsonObject formFields(const QByteArray& body) {
    QJsonObject fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // Skips pairs without "=" or without a name; "status=" is kept with an empty value. If a
        // name comes twice, the later value wins.
        if (equals <= 0)
            continue;
        auto decoded = [](QByteArray text) {
            // Must happen before the percent decoding, so that "%2B" still comes out as a plus
            // sign: "a+b%2Bc" becomes "a b+c".
            text.replace('+', ' ');
            return QUrl::fromPercentEncoding(text);
        };
        fields.insert(decoded(pair.left(equals)), decoded(pair.mid(equals + 1)));
    }
    return fields;
}

QJsonObject reportFields(const ApiRequest& request) {
    // Matching the start lets "application/json; charset=utf-8" through as JSON. A body that does
    // not parse gives no fields and is refused later for its missing id.
    if (request.header("Content-Type").toLower().startsWith("application/json"))
        return QJsonDocument::fromJson(request.body).object();
    return formFields(request.body);
}

} // namespace

DeliveryReportEndpoint::DeliveryReportEndpoint(const QByteArray& callbackToken)
    : m_tokenDigest(callbackToken.isEmpty() ? QByteArray() : digestOf(callbackToken)) {}

bool DeliveryReportEndpoint::isDeliveryReportPath(const QString& path) {
    return path.startsWith(kPrefix);
}

// Digests compared without an early exit, as the access key is.
bool DeliveryReportEndpoint::tokenMatches(QStringView offered) const {
    // With no token configured there is nothing to match, so every offered token is turned down.
    if (m_tokenDigest.isEmpty())
        return false;
    // Both digests are 32 bytes long whatever the length of the offered text, so one index serves
    // both.
    const QByteArray digest = digestOf(offered.toUtf8());
    unsigned char difference = 0;
    for (qsizetype i = 0; i < digest.size(); ++i)
        difference |= static_cast<unsigned char>(digest[i] ^ m_tokenDigest[i]);
    return difference == 0;
}

ApiReply DeliveryReportEndpoint::handle(Database& database, WriteDispatcher& writes,
                                        const ApiRequest& request) const {
    // Checked ahead of the method, so a wrong token gets the same 404 for any request. The path
    // must already have passed isDeliveryReportPath, as the prefix is cut off by length alone.
    if (!tokenMatches(QStringView(request.path).mid(kPrefix.size())))
        return notFound();
    if (request.method != u"POST") {
        ApiReply reply =
            ApiReply::error(405, u"method_not_allowed"_s, u"Delivery reports are posted"_s);
        reply.allow = "POST";
        return reply;
    }
    const QJsonObject fields = reportFields(request);
    const QString messageId = fields.value(u"id"_s).toString().trimmed();
    if (messageId.isEmpty())
        return ApiReply::error(400, u"bad_request"_s, u"\"id\" is required"_s);

    QString error;
    const std::optional<QString> school = schoolOfGatewayMessage(database, messageId, &error);
    // No value means the lookup failed, while an empty one means that no school has such a
    // message.
    if (!school)
        return storageFailure(u"Finding a reported message"_s, error);
    if (school->isEmpty())
        return ApiReply::error(404, u"not_found"_s, u"No message has that id"_s);

    // The gateway has no account, so a user is made up for this write; its schoolId decides whose
    // message is updated.
    AppUser gateway;
    gateway.id = u"sms-gateway"_s;
    gateway.schoolId = *school;
    gateway.name = u"SMS gateway"_s;
    gateway.status = u"active"_s;
    QJsonObject body{{u"messageId"_s, messageId},
                     {u"status"_s, fields.value(u"status"_s).toString()}};
    if (const QString reason = fields.value(u"failureReason"_s).toString(); !reason.isEmpty())
        body.insert(u"failureReason"_s, reason);
    return writes.apply(database, deliveryReportWrite(), gateway, body, {});
}

} // namespace kitabora
