#pragma once

#include "client/api/actinguser.h"
#include "client/api/apiresult.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QSslCertificate;
class QNetworkReply;

namespace kitabora {

// How long any request may take, from sending to the last byte of the answer.
// A service that accepts the connection and then says nothing must not leave
// the user waiting for ever: past this limit the request fails as unreachable.
inline constexpr std::chrono::milliseconds kRequestTimeLimit{15000};

struct ApiRequestOptions {
    std::optional<QByteArray> body;                   // JSON text; sets content-type
    QList<std::pair<QByteArray, QByteArray>> headers; // extra headers, sent first
    // Sent without "X-Kitabora-User", whoever is signed in: for the few reads
    // made before anybody has signed in (the sign-in list of accounts).
    bool withoutUser = false;
    // The answer's JSON text is handed over as it came (ApiResult::text),
    // not parsed: for the bootstrap, which its loader parses in place.
    bool textAnswer = false;
};

// The one way the client talks to the school service. Requests are
// asynchronous on the calling (event) thread; each call sends at most one
// request and reports exactly once, never before the call returns.
class ApiClient : public QObject {
    Q_OBJECT
public:
    ApiClient(const QString& baseUrl, const ActingUserSource& users, QObject* parent = nullptr);
    ~ApiClient() override;

    // `context` guards the callback: it is not called once context is destroyed.
    // A null context means the client itself guards it.
    void apiRequest(QObject* context, const QString& method, const QString& path,
                    const ApiRequestOptions& options, ApiCallback done);
    void apiGet(QObject* context, const QString& path, const std::optional<QueryParams>& params,
                ApiCallback done);
    // apiGet with a textAnswer: a success carries the answer's text, unread.
    void apiGetText(QObject* context, const QString& path, ApiCallback done);
    void apiPost(QObject* context, const QString& path, const QJsonValue& body, ApiCallback done);
    // Sends a change the user made: POST "/api/writes/" + kind with the
    // payload, carrying the write's id in "X-Kitabora-Write-Id" so that the
    // service applies it once however often it is sent. Changes (client/frame)
    // observes the outcome and puts the stores back on a refusal.
    void postWrite(QObject* context, const QString& kind, const QJsonValue& payload,
                   const QString& writeId, ApiCallback done);

    QString baseUrl() const;
    // Where the service is, as chosen in the Connection dialog; requests
    // already sent go on to the old address.
    void setBaseUrl(const QString& baseUrl);
    // Certificate authorities trusted beside the system's (a school's own):
    // every TLS certificate is verified, none is ever waved through.
    void setCertificateAuthorities(const QList<QSslCertificate>& authorities);

    // A service that listens beyond loopback requires an access key; it is sent
    // as "X-Kitabora-Access-Key" on every request. Empty = none.
    void setAccessKey(const QByteArray& key);

    // kRequestTimeLimit unless changed (tests shorten it).
    void setRequestTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds requestTimeLimit() const { return m_timeLimit; }

    // Requests sent and not yet answered, failed or timed out.
    int requestsInFlight() const { return m_inFlight; }

Q_SIGNALS:
    // A sent request has ended and its callback (if any) has run.
    void requestFinished();

private:
    void finish(QNetworkReply* reply, bool timedOut, bool textAnswer,
                const ApiCallback& done) const;

    QString m_baseUrl;
    const ActingUserSource& m_users;
    QByteArray m_accessKey;
    QList<QSslCertificate> m_authorities;
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_timeLimit = kRequestTimeLimit;
    int m_inFlight = 0;
};

// How a finished reply reads as an outcome; exposed for tests of the rules.
ApiResult resultFromReply(const QVariant& httpStatus, QByteArray body, bool textAnswer = false);

} // namespace kitabora
