#pragma once

#include "client/api/actinguser.h"
#include "client/api/apiresult.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace kitabora {

struct ApiRequestOptions {
    std::optional<QByteArray> body;                      // JSON text; sets content-type
    QList<std::pair<QByteArray, QByteArray>> headers;    // extra headers, sent first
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
    void apiPost(QObject* context, const QString& path, const QJsonValue& body, ApiCallback done);
    // Mirrors an in-memory change; its outcome is never reported or retried.
    void postWrite(const QString& kind, const QJsonValue& payload);

    QString baseUrl() const;

    // A service that listens beyond loopback requires an access key; it is sent
    // as "X-Kitabora-Access-Key" on every request. Empty = none.
    void setAccessKey(const QByteArray& key);

private:
    void finish(QNetworkReply* reply, const ApiCallback& done) const;

    QString m_baseUrl;
    const ActingUserSource& m_users;
    QByteArray m_accessKey;
    QNetworkAccessManager* m_network;
};

// How a finished reply reads as an outcome; exposed for tests of the rules.
ApiResult resultFromReply(const QVariant& httpStatus, const QByteArray& body);

} // namespace kitabora
