#include "server/http/schoolservice.h"

#include "server/http/endpoints.h"
#include "server/http/httpfrontend.h"
#include "server/http/writekinds.h"
#include "server/seed/seeder.h"
#include "server/storage/writelog.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

QHostAddress addressOf(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(host);
}

std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QSslConfiguration> tlsConfiguration(const ServiceOptions& options, QString* error) {
    if (!QSslSocket::supportsSsl()) {
        *error = u"TLS is not available on this system"_s;
        return std::nullopt;
    }
    const auto certificateText = readFile(options.tlsCertificatePath, error);
    const auto keyText = certificateText ? readFile(options.tlsKeyPath, error) : std::nullopt;
    if (!keyText)
        return std::nullopt;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificateText, QSsl::Pem);
    QSslKey key(*keyText, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(*keyText, QSsl::Ec, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        *error = u"The TLS certificate or key could not be read (PEM expected)"_s;
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

// The one endpoint that names no user: the access key is all it asks for.
ApiReply withoutUser(const Gatekeeper& gatekeeper, const Database& database,
                     const ApiRequest& request) {
    if (std::optional<ApiReply> refusal = gatekeeper.refuseWithoutAccessKey(request))
        return *std::move(refusal);
    if (request.method != u"GET") {
        ApiReply reply =
            ApiReply::error(405, u"method_not_allowed"_s,
                            u"%1 does not accept %2"_s.arg(request.path, request.method.left(20)));
        reply.allow = "GET";
        return reply;
    }
    return signInAccountsReply(database);
}

} // namespace

SchoolService::SchoolService(ServiceOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    addRoutes();
}

SchoolService::~SchoolService() {
    // The listener and frontend go before the database they read from.
    delete m_frontend;
    delete m_listener;
}

QString SchoolService::defaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           u"/kitabora.sqlite"_s;
}

bool SchoolService::fail(const QString& error) {
    m_error = error;
    return false;
}

bool SchoolService::start() {
    if (m_frontend)
        return fail(u"The service is already started"_s);
    if (const std::optional<QString> refusal = listenRefusal(m_options))
        return fail(*refusal);
    if (addressOf(m_options.host).isNull())
        return fail(u"Cannot listen on %1: give an IP address or localhost"_s.arg(m_options.host));
    return openDatabase() && listen();
}

bool SchoolService::openDatabase() {
    QString location = m_options.database;
    if (location.isEmpty()) {
        location = defaultDatabasePath();
        QDir().mkpath(QFileInfo(location).absolutePath());
    }
    QString error;
    const std::optional<DatabaseLocation> parsed = DatabaseLocation::parse(location, &error);
    if (!parsed)
        return fail(error);
    m_database = std::make_unique<Database>(*parsed);
    if (!m_database->open(&error) || !m_database->ensureSchema(&error) ||
        !ensureWriteLogTables(*m_database, &error) ||
        !seedIfEmpty(*m_database, m_options.seed, &error))
        return fail(u"Database (%1): %2"_s.arg(parsed->describe(), error));
    m_gatekeeper = std::make_unique<Gatekeeper>(*m_database, m_options.accessKey);
    m_rules = std::make_unique<AccessRules>();
    return true;
}

bool SchoolService::listen() {
    QTcpServer* listener = nullptr;
    if (!m_options.tlsCertificatePath.isEmpty()) {
        QString error;
        const std::optional<QSslConfiguration> configuration = tlsConfiguration(m_options, &error);
        if (!configuration)
            return fail(error);
        auto* sslServer = new QSslServer(this);
        sslServer->setSslConfiguration(*configuration);
        listener = sslServer;
    } else {
        listener = new QTcpServer(this);
    }
    if (!listener->listen(addressOf(m_options.host), m_options.port)) {
        const QString error = listener->errorString();
        delete listener;
        return fail(
            u"Cannot listen on %1:%2: %3"_s.arg(m_options.host).arg(m_options.port).arg(error));
    }
    m_listener = listener;
    m_frontend =
        new HttpFrontend([this](const ApiRequest& request) { return handle(request); }, this);
    m_frontend->bind(listener);
    return true;
}

quint16 SchoolService::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

QUrl SchoolService::baseUrl() const {
    QUrl url;
    url.setScheme(m_options.tlsCertificatePath.isEmpty() ? u"http"_s : u"https"_s);
    url.setHost(m_listener ? m_listener->serverAddress().toString() : m_options.host);
    url.setPort(port());
    return url;
}

ApiReply SchoolService::handle(const ApiRequest& request) {
    if (request.body.size() > kMaxBodyBytes)
        return ApiReply::error(413, u"payload_too_large"_s,
                               u"Request bodies are limited to 1 MiB"_s);
    if (Gatekeeper::needsNoUser(request))
        return withoutUser(*m_gatekeeper, *m_database, request);
    std::variant<AppUser, ApiReply> admitted = m_gatekeeper->admit(request);
    if (const ApiReply* refusal = std::get_if<ApiReply>(&admitted))
        return *refusal;
    return m_router.dispatch(request, std::get<AppUser>(admitted));
}

void SchoolService::addRoutes() {
    m_router.add(u"GET"_s, u"/api/session"_s, [this](const ApiRequest&, const AppUser& user) {
        return sessionReply(*m_database, user);
    });
    m_router.add(u"GET"_s, u"/api/bootstrap"_s, [this](const ApiRequest&, const AppUser& user) {
        return bootstrapReply(*m_database, user);
    });
    m_writes.add(assessmentLockWrite());
    m_writes.add(admissionWrite());
    m_writes.add(gradingWrite());
    m_writes.add(paymentWrite());
    m_writes.add(promiseWrite());
    m_router.add(
        u"POST"_s, u"/api/writes/{kind}"_s, [this](const ApiRequest& request, const AppUser& user) {
            return m_writes.dispatch(*m_database, request, user, pathSegment(request.path, -1));
        });
}

} // namespace kitabora
