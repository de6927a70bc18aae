/*
 * Sends a list of text messages through an HTTP gateway and reports on each one in the order
 * given. Messages with a valid number are grouped by text, each group is posted as one form, and
 * the answers are matched back to the messages by phone number. Positions in the input list tie
 * the steps together: invalid numbers, failed posts and gateway answers all fill the slot of the
 * message they belong to. Groups go out one after another, and a failed one does not stop the
 * rest.
 */
#include "server/http/httpsmsgateway.h"

#include "server/http/blockinghttp.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Encoding the value keeps its own "&" and "=" from ending the field, and turns "+" into %2B, as a
// bare plus in a form reads as a space. The name goes in as it is.
QByteArray formField(const char* name, const QString& value) {
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// The reply for a message that was not accepted: no message id and no cost. Code 0 stands where
// neither the caller nor the gateway gave one.
GatewayRecipientReply notAccepted(const QString& number, const QString& status, int code = 0) {
    return {number, status, code, u"None"_s, u"KES 0.00"_s};
}

// The gateway's own words, kept short: an error page must not flood a toast.
QString shortText(const QByteArray& body) {
    const QString text = QString::fromUtf8(body).simplified();
    // 159 characters and the ellipsis make 160, so the cut text is no longer than the longest
    // uncut one.
    return text.size() > 160 ? text.left(159) + u'…' : text;
}

struct Batch {
    QString text;
    QList<qsizetype> positions; // into the messages, in order
};

} // namespace

HttpSmsGateway::HttpSmsGateway(SmsGatewaySettings settings)
    : m_settings(std::move(settings)) {}

QString HttpSmsGateway::kind() const {
    return u"http"_s;
}

SmsDelivery HttpSmsGateway::deliveryFor(const GatewayRecipientReply& accepted, const QString&,
                                        const QString&) const {
    // Acceptance is not checked here: a refusal with code 403 would come out as "sent", so pass
    // accepted recipients only.
    if (accepted.statusCode == 100 || accepted.statusCode == 102)
        return {u"queued"_s, std::nullopt};
    return {u"sent"_s, std::nullopt};
}

GatewayReply HttpSmsGateway::sendToGateway(const QList<GatewayMessage>& messages) {
    GatewayReply reply;
    // Sized up front because the slots are filled by index and out of order.
    reply.recipients.resize(messages.size());

    // One request per distinct text, to every number it goes to.
    QList<Batch> batches;
    // From a text to its index in batches. An index stays right when append moves the list's
    // storage, which a pointer would not. Texts A, B, A give batch 0 with positions 0 and 2, and
    // batch 1 with position 1.
    QHash<QString, qsizetype> batchOf;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const GatewayMessage& m = messages.at(i);
        if (!isValidSmsPhone(m.phone)) {
            reply.recipients[i] = notAccepted(gatewayPhone(m.phone), u"InvalidPhoneNumber"_s, 403);
            continue;
        }
        auto it = batchOf.constFind(m.text);
        if (it == batchOf.cend()) {
            // The size must be taken before the append below, as it is the index the new batch is
            // about to get.
            it = batchOf.insert(m.text, batches.size());
            batches.append({m.text, {}});
        }
        batches[*it].positions.append(i);
    }

    QStringList summaries;
    int failedBatches = 0;
    std::optional<QString> lastFailure;
    for (const Batch& batch : std::as_const(batches)) {
        QStringList numbers;
        for (qsizetype i : batch.positions)
            numbers.append(gatewayPhone(messages.at(i).phone));

        QByteArray form = formField("username", m_settings.username) + '&' +
                          formField("to", numbers.join(u',')) + '&' +
                          formField("message", batch.text);
        if (!m_settings.senderId.isEmpty())
            form += '&' + formField("from", m_settings.senderId);
        const HttpExchange answer =
            postAndWait({m_settings.url,
                         {{"apiKey", m_settings.apiKey},
                          {"Accept", "application/json"},
                          {"Content-Type", "application/x-www-form-urlencoded"}},
                         form,
                         m_settings.timeoutMs});

        std::optional<QString> failure;
        QJsonArray answered;
        if (!answer.answered()) {
            failure = u"The SMS gateway could not be reached: "_s + answer.error;
        } else if (answer.status < 200 || answer.status > 299) {
            failure = u"The SMS gateway refused the send (HTTP "_s +
                      QString::number(answer.status) + u")"_s;
            if (const QString words = shortText(answer.body); !words.isEmpty())
                *failure += u": "_s + words;
        } else {
            const QJsonObject data =
                QJsonDocument::fromJson(answer.body).object().value(u"SMSMessageData"_s).toObject();
            // Invalid JSON or a missing key yields empty objects on the way down, so those cases
            // end here as well. An empty array passes: the batch has not failed, but each of its
            // numbers is then reported as unanswered.
            if (!data.value(u"Recipients"_s).isArray())
                failure = u"The SMS gateway's answer could not be read"_s;
            answered = data.value(u"Recipients"_s).toArray();
            if (const QString message = data.value(u"Message"_s).toString(); !message.isEmpty())
                summaries.append(message);
        }
        if (failure) {
            ++failedBatches;
            lastFailure = failure;
            for (qsizetype i : batch.positions)
                reply.recipients[i] = notAccepted(gatewayPhone(messages.at(i).phone), *failure);
            continue;
        }

        // Answers by number; a number sent twice takes its answers in order.
        QHash<QString, QList<GatewayRecipientReply>> byNumber;
        for (const QJsonValue& v : std::as_const(answered)) {
            const QJsonObject o = v.toObject();
            GatewayRecipientReply r;
            r.number = o.value(u"number"_s).toString();
            r.status = o.value(u"status"_s).toString();
            r.statusCode = o.value(u"statusCode"_s).toInt();
            r.messageId = o.value(u"messageId"_s).toString(u"None"_s);
            r.cost = o.value(u"cost"_s).toString();
            byNumber[r.number].append(r);
        }
        for (qsizetype i : batch.positions) {
            const QString number = gatewayPhone(messages.at(i).phone);
            QList<GatewayRecipientReply>& mine = byNumber[number];
            // Taking the answer out is what hands a repeated number its next one. With two
            // messages to a number and one answer, the second message gets "No answer from the
            // gateway".
            reply.recipients[i] = mine.isEmpty()
                                      ? notAccepted(number, u"No answer from the gateway"_s)
                                      : mine.takeFirst();
        }
    }

    // One failed batch of two leaves the overall failure unset, and only its own recipients carry
    // the reason. If every number was invalid there are no batches, and that is not a failed send
    // either.
    reply.message = summaries.join(u"; "_s);
    // Nothing got through at all: the send failed as a whole.
    if (!batches.isEmpty() && failedBatches == batches.size())
        reply.failure = lastFailure;
    return reply;
}

} // namespace kitabora
