/*
 * Sends requests to the service over HTTP and turns their endings into ApiResult values. The get
 * and post helpers build a path, headers and body and pass them to apiRequest, which adds the
 * user, access key and TLS settings from the client's current state, so a setter affects later
 * requests only. The finished handler lowers the in-flight count, lets finish read the reply if
 * the guard still lives, then emits requestFinished. Unless the time limit struck, finish leaves
 * it to resultFromReply to sort status and body into an error, a parsed value, raw text or a parse
 * failure.
 */
#include "client/api/apiclient.h"

#include <QSslConfiguration>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Request paths such as "/api/writes/" bring their own leading slash, so trailing ones are dropped
// here: "base//" becomes "base".
QString trimmedBase(QString base) {
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

ApiResult failed(int status, const QString& code, const QString& message) {
    ApiResult r;
    r.error = ApiError{status, code, message};
    return r;
}

// The envelope {"error":{"code":…,"message":…}}; members that are missing,
// null or not text leave the defaults.
ApiResult httpFailure(int status, const QByteArray& body) {
    QString code = u"error"_s;
    QString message = u"Request failed ("_s + QString::number(status) + u')';
    // A body that is not JSON parses to an empty document, whose object has no "error" member, so
    // the defaults stand: a 502 with an HTML page gives "Request failed (502)".
    const QJsonValue envelope = QJsonDocument::fromJson(body).object().value(u"error"_s);
    if (envelope.isObject()) {
        const QJsonObject e = envelope.toObject();
        if (e.value(u"code"_s).isString())
            code = e.value(u"code"_s).toString();
        if (e.value(u"message"_s).isString())
            message = e.value(u"message"_s).toString();
    }
    return failed(status, code, message);
}

ApiResult unreachable() {
    return failed(0, u"unreachable"_s, u"Could not reach the server"_s);
}

} // namespace

ApiResult resultFromReply(const QVariant& httpStatus, QByteArray body, bool textAnswer) {
    // No HTTP status means no answer ever arrived: refused, name lookup, TLS…
    if (!httpStatus.isValid())
        return unreachable();
    const int status = httpStatus.toInt();
    if (status < 200 || status > 299)
        return httpFailure(status, body);
    ApiResult r;
    // A 204 succeeds with value left Undefined; parsing its empty body would turn it into a
    // failure.
    if (status == 204)
        return r;
    if (textAnswer) {
        r.text = std::move(body);
        return r;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        r.value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return r;
    }
    // A bare scalar (true, 42, "text") is valid JSON too; the document type
    // only holds containers, so read it as the sole element of an array.
    QJsonParseError wrappedError;
    // The body 42 becomes [42] and yields 42. The size check refuses 1,2, which wraps into a valid
    // array of two, and an empty body, which wraps into [].
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1) {
        r.value = wrapped.array().first();
        return r;
    }
    r.failure = parseError.errorString();
    return r;
}

// users is kept by reference and consulted as requests start, so it must outlive the client.
ApiClient::ApiClient(const QString& baseUrl, const ActingUserSource& users, QObject* parent)
    : QObject(parent)
    , m_baseUrl(trimmedBase(baseUrl))
    , m_users(users)
    , m_network(new QNetworkAccessManager(this)) {
    // The acting user (and any access key) must never follow a redirect to
    // another origin.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QString ApiClient::baseUrl() const {
    return m_baseUrl;
}

void ApiClient::setBaseUrl(const QString& baseUrl) {
    m_baseUrl = trimmedBase(baseUrl);
}

void ApiClient::setCertificateAuthorities(const QList<QSslCertificate>& authorities) {
    m_authorities = authorities;
}

void ApiClient::setAccessKey(const QByteArray& key) {
    m_accessKey = key;
}

void ApiClient::apiRequest(QObject* context, const QString& method, const QString& path,
                           const ApiRequestOptions& options, ApiCallback done) {
    QObject* guard = context ? context : this;
    // An empty optional has two meanings here: nobody is signed in, or the caller asked to go
    // without a user. Only the first is refused.
    const std::optional<QString> user = options.withoutUser ? std::nullopt : m_users.actingUserId();
    if (!user && !options.withoutUser) {
        // Reported later, like every other outcome, so callers see one order.
        QMetaObject::invokeMethod(
            guard,
            [done = std::move(done)] {
                if (done)
                    done(failed(401, u"unauthenticated"_s, u"Not signed in"_s));
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(QUrl(m_baseUrl + path));
    // setRawHeader replaces an earlier value of the same name, so the headers set below win over
    // the caller's.
    for (const auto& [name, value] : options.headers)
        request.setRawHeader(name, value);
    if (!m_accessKey.isEmpty())
        request.setRawHeader("X-Kitabora-Access-Key", m_accessKey);
    if (user) {
        request.setRawHeader("X-Kitabora-User", user->toUtf8());
        if (const QByteArray token = m_users.sessionToken(); !token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
    }
    if (!m_authorities.isEmpty() && request.url().scheme() == u"https") {
        // Starting from the default configuration keeps the system's authorities; the extra ones
        // are added to them.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_authorities);
        request.setSslConfiguration(tls);
    }
    if (options.body)
        request.setRawHeader("content-type", "application/json");

    QNetworkReply* reply =
        options.body ? m_network->sendCustomRequest(request, method.toLatin1(), *options.body)
                     : m_network->sendCustomRequest(request, method.toLatin1());
    // Paired with the decrement in the finished handler. The signed-out path above returns before
    // this, so it neither counts nor emits requestFinished.
    ++m_inFlight;
    // Aborting ends the reply at once; the flag tells that ending apart from
    // an answer that was merely cut short.
    auto timedOut = std::make_shared<bool>(false);
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    // The flag must be set before abort, which emits finished, and so runs the handler that reads
    // the flag, before it returns.
    connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    limit->start(m_timeLimit);
    // The guard may be destroyed while the request runs; the pointer then turns null and the
    // callback is skipped, but the count and the signal still follow.
    QPointer<QObject> watched(guard);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, watched, timedOut, text = options.textAnswer, done = std::move(done)] {
                // Deletion is deferred because the reply is still emitting the signal being
                // handled.
                reply->deleteLater();
                --m_inFlight;
                if (watched)
                    finish(reply, *timedOut, text, done);
                Q_EMIT requestFinished();
            });
}

void ApiClient::finish(QNetworkReply* reply, bool timedOut, bool textAnswer,
                       const ApiCallback& done) const {
    if (!done)
        return;
    // Tested before the status, because headers may already have arrived with a 200 when the limit
    // struck.
    if (timedOut) {
        done(unreachable());
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    // A 204 body is never read; error bodies and answers are.
    QByteArray body = status.isValid() && code != 204 ? reply->readAll() : QByteArray();
    done(resultFromReply(status, std::move(body), textAnswer));
}

void ApiClient::apiGet(QObject* context, const QString& path,
                       const std::optional<QueryParams>& params, ApiCallback done) {
    apiRequest(context, u"GET"_s, withQuery(path, params), {}, std::move(done));
}

void ApiClient::apiGetText(QObject* context, const QString& path, ApiCallback done) {
    ApiRequestOptions options;
    options.textAnswer = true;
    apiRequest(context, u"GET"_s, path, options, std::move(done));
}

void ApiClient::apiPost(QObject* context, const QString& path, const QJsonValue& body,
                        ApiCallback done) {
    ApiRequestOptions options;
    if (body.isArray())
        options.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isObject())
        options.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else {
        // Scalars are serialised by wrapping and unwrapping an array.
        QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        // Compact output has no spaces, so dropping the first and last byte leaves just the
        // scalar: ["abc"] becomes "abc".
        options.body = wrapped.mid(1, wrapped.size() - 2);
    }
    apiRequest(context, u"POST"_s, path, options, std::move(done));
}

void ApiClient::postWrite(QObject* context, const QString& kind, const QJsonValue& payload,
                          const QString& writeId, ApiCallback done) {
    ApiRequestOptions options;
    // The payload has to be an object: toObject turns anything else into an empty one, sent as {}.
    options.body = QJsonDocument(payload.toObject()).toJson(QJsonDocument::Compact);
    options.headers.append({"X-Kitabora-Write-Id", writeId.toLatin1()});
    apiRequest(context, u"POST"_s, u"/api/writes/"_s + kind, options, std::move(done));
}

} // namespace kitabora
