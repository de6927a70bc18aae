/*
 * Answers a batch of messages as a bulk-SMS service would, without sending any, and keeps the
 * phone and message-id rules that go with it. A stored phone is first put into dialling form, then
 * checked in that form, and an accepted message gets the next number and a price from its text.
 * The running number is the simulator's one piece of state, so ids go on from batch to batch on
 * the same object. Delivery is worked out in a separate call, from the phone and campaign key.
 */
#include "core/communication/smsgateway.h"

#include "core/communication/numbering.h"
#include "core/communication/smsmoney.h"
#include "core/util/hash.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr QStringView kGatewayPrefix = u"ATXid_";

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool isAccepted(const GatewayRecipientReply& reply) {
    return reply.statusCode >= 100 && reply.statusCode < 200;
}

QString gatewayPhone(QStringView storedPhone) {
    // "0712 000-000" becomes 0712000000, ten digits, and leaves as +254712000000.
    QString phone;
    phone.reserve(storedPhone.size());
    for (QChar c : storedPhone)
        if (c != u' ' && c != u'-')
            phone.append(c);
    // Guardians' numbers are mostly written the national way (0712 …, 0110 …).
    if (phone.size() == 10 && phone.at(0) == u'0' && (phone.at(1) == u'7' || phone.at(1) == u'1') &&
        allDigits(phone))
        return u"+254"_s + QStringView(phone).mid(1);
    return phone;
}

bool isValidSmsPhone(QStringView storedPhone) {
    // A phone already in +254 form comes through gatewayPhone unchanged, so callers may pass
    // either form.
    const QString phone = gatewayPhone(storedPhone);
    return phone.size() == 13 && phone.startsWith(u"+254") &&
           (phone.at(4) == u'7' || phone.at(4) == u'1') && allDigits(QStringView(phone).mid(4));
}

SmsDelivery deliveryOutcome(const QString& phone, const QString& campaignKey) {
    // The draw depends on nothing but this text, so the same phone and campaign key give the same
    // outcome again; a draw of 89 is "sent", 90 is "queued".
    const int h = pickInRange(QString(phone + u'|' + campaignKey + u"|dlr"), 0, 99);
    if (h < 82)
        return {u"delivered"_s, std::nullopt};
    if (h < 90)
        return {u"sent"_s, std::nullopt};
    if (h < 95)
        return {u"queued"_s, std::nullopt};
    return {u"failed"_s, u"DeliveryFailure — handset unreachable"_s};
}

std::optional<qint64> gatewayNumberOf(QStringView messageId) {
    return numberAfterPrefix(messageId, kGatewayPrefix);
}

// Eight digits is a minimum width: 42 gives ATXid_00000042, and a longer number is kept whole.
QString gatewayMessageIdFor(qint64 number) {
    return kGatewayPrefix.toString() + QString::number(number).rightJustified(8, u'0');
}

SimulatedSmsGateway::SimulatedSmsGateway(qint64 firstMessageNumber)
    : m_next(firstMessageNumber) {}

GatewayReply SimulatedSmsGateway::sendToGateway(const QList<GatewayMessage>& messages) {
    GatewayReply reply;
    reply.recipients.reserve(messages.size());
    int accepted = 0;
    qint64 total = 0;
    for (const GatewayMessage& m : messages) {
        GatewayRecipientReply r;
        r.number = gatewayPhone(m.phone);
        if (isValidSmsPhone(m.phone)) {
            const qint64 cost = smsCost(m.text);
            r.status = u"Success"_s;
            r.statusCode = 101;
            // Just the accepted messages use up a number, so a rejected phone leaves no gap in the
            // ids.
            r.messageId = gatewayMessageIdFor(m_next++);
            r.cost = u"KES "_s + twoDecimals(cost);
            ++accepted;
            total += cost;
        } else {
            r.status = u"InvalidPhoneNumber"_s;
            r.statusCode = 403;
            r.messageId = u"None"_s;
            r.cost = u"KES 0.00"_s;
        }
        reply.recipients.append(std::move(r));
    }
    reply.message = u"Sent to "_s + QString::number(accepted) + u'/' +
                    QString::number(messages.size()) + u" Total Cost: KES " + twoDecimals(total);
    return reply;
}

SmsDelivery SimulatedSmsGateway::deliveryFor(const GatewayRecipientReply&, const QString& phone,
                                             const QString& campaignKey) const {
    return deliveryOutcome(phone, campaignKey);
}

QString SimulatedSmsGateway::kind() const {
    return u"simulator"_s;
}

} // namespace kitabora
