/*
 * Runs the school's HTTP service, from opening and seeding the database to answering each request.
 * start() checks the options, opens the database and then listens, and the later steps rely on
 * what the earlier ones set up. A request is judged by screen() on its head alone, then dispatch()
 * picks a thread by its route, and handle() admits the user and runs the route's handler with that
 * thread's connection. Answers kept per school are shared by the threads and dropped through
 * invalidateSchool() when a write commits or a school-changing route succeeds.
 */
#include "server/http/schoolservice.h"

#include "server/auth/credentials.h"
#include "server/http/communicationwrites.h"
#include "server/http/endpoints.h"
#include "server/http/httpserver.h"
#include "server/http/markendpoints.h"
#include "server/http/mpesawrites.h"
#include "server/http/requestscreen.h"
#include "server/http/resultsendpoints.h"
#include "server/http/warmup.h"
#include "server/http/workerpool.h"
#include "server/http/writekinds.h"
#include "server/seed/seeder.h"
#include "server/storage/writelog.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The limit is 1048576 bytes, given to the HTTP layer in listen() and tested again in handle().
// The 413 text there says 1 MiB in words, so the two must change together.
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

// Shared by screen(), which tests the raw target, and handle(), which tests the body and the path,
// so that both give the same 400.
ApiReply nulRefusal() {
    return ApiReply::error(400, u"bad_request"_s, u"Text may not hold a NUL character"_s);
}

// No name is looked up: text that is neither "localhost" nor an IP address gives a null address,
// which start() turns into an error before anything is opened. "localhost" becomes the IPv4
// address 127.0.0.1.
QHostAddress addressOf(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(host);
}

// An empty file gives an empty array and not nullopt; only a failure to open sets the error.
std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// Reads the PEM chain and private key that the service presents to its clients. Every nullopt
// comes with a text in error, which listen() passes on as the reason the start failed.
std::optional<QSslConfiguration> tlsConfiguration(const ServiceOptions& options, QString* error) {
    if (!QSslSocket::supportsSsl()) {
        *error = u"TLS is not available on this system"_s;
        return std::nullopt;
    }
    const auto certificateText = readFile(options.tlsCertificatePath, error);
    // The key file is read only after the certificate file was, so the error about the certificate
    // is not overwritten by a second one.
    const auto keyText = certificateText ? readFile(options.tlsKeyPath, error) : std::nullopt;
    if (!keyText)
        return std::nullopt;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificateText, QSsl::Pem);
    // QSslKey must be told the algorithm and gives a null key when the text does not match it, so
    // RSA is tried first and elliptic curve second. A key of another kind stays null and is
    // refused below.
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
    // On the server side this means that clients are not asked for a certificate; they are told
    // apart by access key and sign-in instead.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

// Zero or less means automatic, and the result is at least 1. With 8 cores, asked 0 gives 8 and
// asked 3 gives 3.
int threadsOr(int asked, int automatic) {
    return asked > 0 ? asked : qMax(1, automatic);
}

// The one endpoint that names no user: the access key is all it asks for.
ApiReply withoutUser(const Gatekeeper& gatekeeper, const Database& database,
                     const ApiRequest& request) {
    if (std::optional<ApiReply> refusal = gatekeeper.refuseWithoutAccessKey(request))
        return *std::move(refusal);
    if (request.method != u"GET") {
        // The access key is tested before the method, so a caller without it gets that refusal
        // whatever the method. The method is the client's own text, so at most 20 characters of it
        // are repeated in the message.
        ApiReply reply =
            ApiReply::error(405, u"method_not_allowed"_s,
                            u"%1 does not accept %2"_s.arg(request.path, request.method.left(20)));
        reply.allow = "GET";
        return reply;
    }
    return signInAccountsReply(database, gatekeeper.mode());
}

} // namespace

// m_options is declared before the two token endpoints, whose initialisers read it, so it must
// stay the first member. Routes are added here, before start() makes any thread, because the
// threads later look them up without a lock in this class.
SchoolService::SchoolService(ServiceOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    addRoutes();
}

SchoolService::~SchoolService() {
    // Nothing new comes in; workers finish what they run (their answers go to
    // request threads that are still there); then the request threads end,
    // and last the database they all read from.
    if (m_listener)
        m_listener->close();
    // Left to themselves the members would be destroyed in reverse order of declaration, the
    // listener before the workers, and a worker could then finish with no request thread left to
    // take its answer. Before a successful start both pointers are null and nothing happens.
    m_workers.reset();
    m_listener.reset();
}

QString SchoolService::defaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           u"/kitabora.sqlite"_s;
}

// Returns false so that a failing step can keep its reason and leave with one statement.
bool SchoolService::fail(const QString& error) {
    m_error = error;
    return false;
}

// The options are checked before the database is touched, so a refused host creates no file and
// seeds nothing. listen() runs only after openDatabase() has made the gatekeeper and the rules,
// which screen() and handle() use without a null test.
bool SchoolService::start() {
    // m_listener is set at the very end of listen() and stop() does not clear it, so a failed
    // start may be tried again but a stopped service may not.
    if (m_listener)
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
        // SQLite creates a missing file but not the folder it lies in.
        QDir().mkpath(QFileInfo(location).absolutePath());
    }
    QString error;
    std::optional<DatabaseLocation> parsed = DatabaseLocation::parse(location, &error);
    if (!parsed)
        return fail(error);
    // Every thread has a connection of its own, and each connection to a
    // database in memory would be a database of its own: "in memory" is a
    // scratch file instead, gone with the service.
    if (parsed->kind == DatabaseLocation::Kind::SqliteMemory) {
        // The folder is removed when m_scratch is destroyed. It is declared before m_database, so
        // it outlives the connection to the file inside it.
        m_scratch = std::make_unique<QTemporaryDir>();
        if (!m_scratch->isValid())
            return fail(u"Cannot make a scratch folder: "_s + m_scratch->errorString());
        parsed->kind = DatabaseLocation::Kind::SqliteFile;
        parsed->path = m_scratch->filePath(u"kitabora.sqlite"_s);
    }
    // A password given in the location itself wins over the one from the options.
    if (parsed->kind == DatabaseLocation::Kind::Postgres && parsed->password.isEmpty())
        parsed->password = m_options.databasePassword;
    m_database = std::make_unique<Database>(*parsed);
    // The order matters: the tables must exist before the seeding fills them. The first step that
    // fails ends the chain, so error holds that step's reason.
    if (!m_database->open(&error) || !m_database->ensureSchema(&error) ||
        !ensureWriteLogTables(*m_database, &error) ||
        !ensureCredentialTables(*m_database, &error) ||
        !seedIfEmpty(*m_database, m_options.seed, &error, m_options.largeSchoolStudents))
        return fail(u"Database (%1): %2"_s.arg(parsed->describe(), error));
    // How accounts sign in is read from the database, not from the options, so it can be known
    // only once the database is open and seeded.
    const std::optional<SignInMode> mode = readSignInMode(*m_database, &error);
    if (!mode)
        return fail(u"Database (%1): %2"_s.arg(parsed->describe(), error));
    // Choosing an account proves nothing: such a database stays on this computer.
    if (*mode == SignInMode::Picker && !isLoopbackHost(m_options.host))
        return fail(u"Refusing to serve %1 on %2: its accounts sign in without a password, so it "
                    u"is served on the loopback interface only. Create a school database with "
                    u"`kitabora-service init` to serve it on the network."_s.arg(parsed->describe(),
                                                                                 m_options.host));
    m_gatekeeper = std::make_unique<Gatekeeper>(m_options.accessKey, *mode, &m_users);
    m_rules = std::make_unique<AccessRules>();
    return true;
}

bool SchoolService::listen() {
    const int cores = QThread::idealThreadCount();
    HttpServer::Options http;
    // Request threads read, dispatch and write, and answer the light requests
    // (sessions, from kept answers) themselves: one per core, so that light
    // requests on many connections use every core.
    http.requestThreads = threadsOr(m_options.requestThreads, cores);
    http.maxBodyBytes = kMaxBodyBytes;
    http.maxConnections = m_options.maxConnections;
    http.maxConnectionsPerClient = m_options.maxConnectionsPerClient;
    http.headerTimeoutMs = m_options.headerTimeoutMs;
    http.bodyTimeoutMs = m_options.bodyTimeoutMs;
    http.idleTimeoutMs = m_options.idleTimeoutMs;
    m_hostCheck = HostCheck(m_options.host, m_options.allowedHosts);
    // The certificate path alone switches TLS on, and baseUrl() uses the same test for its scheme.
    // A certificate without a readable key fails the start; it does not fall back to plain HTTP.
    if (!m_options.tlsCertificatePath.isEmpty()) {
        QString error;
        const std::optional<QSslConfiguration> configuration = tlsConfiguration(m_options, &error);
        if (!configuration)
            return fail(error);
        http.tls = *configuration;
    }
    // The pool and the server stay in local pointers until all has succeeded, so each early return
    // below destroys them and leaves the service as not started.
    auto workers =
        std::make_unique<WorkerPool>(*m_database, threadsOr(m_options.workerThreads, cores));
    // Both callbacks hold this and run on the server's request threads, so the server must end
    // before the members they use.
    auto listener = std::make_unique<HttpServer>(
        *m_database, http, [this](const HttpHead& head) { return screen(head); },
        [this](ApiRequest request, Database& here, Respond respond, GoneFlag gone) {
            dispatch(std::move(request), here, respond, gone);
        });
    QString error;
    if (!workers->start(&error) || !listener->startThreads(&error))
        return fail(u"Cannot start the service's threads: "_s + error);
    // Threads are started before the port is opened, so they are ready for the first connection.
    // With port 0 the system picks a free one, which port() then reports.
    if (!listener->listen(addressOf(m_options.host), m_options.port)) {
        return fail(u"Cannot listen on %1:%2: %3"_s.arg(m_options.host)
                        .arg(m_options.port)
                        .arg(listener->errorString()));
    }
    m_workers = std::move(workers);
    m_listener = std::move(listener);
    // One worker reads every school once while the others serve.
    auto prepared = std::make_shared<std::promise<void>>();
    // The promise gives its future only once, so a shared one is kept, on which
    // waitUntilPrepared() can wait any number of times.
    m_prepared = prepared->get_future().share();
    m_workers->post([this, prepared](Database& database) {
        warmUpSchools(database, m_states, m_answers);
        prepared->set_value();
    });
    return true;
}

// Before a start there is nothing to wait for and the answer is true. With ms 0 it only asks
// whether the preparing is done.
bool SchoolService::waitUntilPrepared(int ms) const {
    return !m_prepared.valid() ||
           m_prepared.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

quint16 SchoolService::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

// Once listening, host and port come from the listener, so a port chosen by the system is shown.
// Before that the configured host is given with port 0.
QUrl SchoolService::baseUrl() const {
    QUrl url;
    url.setScheme(m_options.tlsCertificatePath.isEmpty() ? u"http"_s : u"https"_s);
    url.setHost(m_listener ? m_listener->serverAddress().toString() : m_options.host);
    url.setPort(port());
    return url;
}

// A service that never started has nothing to finish and counts as stopped in time.
bool SchoolService::stop(int graceMs) {
    if (!m_listener)
        return true;
    return m_listener->drain(QDeadlineTimer(graceMs));
}

// Returns the refusal to send, or nothing to let the request go on to its body. It reads members
// that do not change while the service listens, so request threads may run it side by side.
std::optional<ApiReply> SchoolService::screen(const HttpHead& head) const {
    // Size is checked by the HTTP layer. The rest that the head alone
    // decides is decided here, before a byte of the body is read.
    const QByteArray hostHeader = head.header("Host");
    if (hostHeader.isEmpty()) {
        // HTTP/1.1 demands a Host header, while HTTP/1.0 does not know it; a 1.0 request without
        // one passes with no name to check.
        if (head.minorVersion >= 1)
            return ApiReply::error(400, u"bad_request"_s, u"A Host header is required"_s);
    } else {
        const std::optional<QString> host = hostOfHeader(hostHeader);
        if (!host || !m_hostCheck.allows(*host))
            return ApiReply::error(421, u"wrong_host"_s,
                                   u"This service does not answer to that host name; start it with "
                                   u"--allowed-host to add one"_s);
    }
    if (targetHoldsNul(head.target))
        return nulRefusal();
    if (m_options.accessKey.isEmpty())
        return std::nullopt;
    // The query is cut off before decoding, so an encoded question mark stays part of the path:
    // "/a%3Fb?c=1" gives "/a?b". The endpoint tests below compare decoded paths without a query.
    const qsizetype query = head.target.indexOf('?');
    const QString path = QString::fromUtf8(
        QByteArray::fromPercentEncoding(query < 0 ? head.target : head.target.first(query)));
    // The gateway's delivery reports and the operator's payment
    // confirmations carry tokens of their own instead.
    if (!DeliveryReportEndpoint::isDeliveryReportPath(path) &&
        !MpesaConfirmationEndpoint::isConfirmationPath(path)) {
        // The gatekeeper's check takes a whole request, which does not exist yet, so a stand-alone
        // one is built with just the header it needs.
        ApiRequest keyOnly;
        keyOnly.headers = {
            {QByteArray("X-Kitabora-Access-Key"), head.header("X-Kitabora-Access-Key")}};
        if (std::optional<ApiReply> refusal = m_gatekeeper->refuseWithoutAccessKey(keyOnly))
            return refusal;
    }
    return std::nullopt;
}

// A request thread calls this with its own connection as here. A database connection may be used
// only on the thread that made it, so work handed to the pool takes the worker's connection and
// leaves here alone.
void SchoolService::dispatch(ApiRequest request, Database& here, const Respond& respond,
                             const GoneFlag& gone) {
    // A request that matches no route, such as a payment confirmation or an unknown path, gets
    // null and is answered on the request thread by handle().
    const ServiceRouter::Route* route = m_router.find(request.method, request.path);
    if (route && route->runs == ServiceRouter::Runs::OnWorker) {
        // The callback copies respond and gone, since this call returns before a worker runs it.
        // The flag is read once, before the work: a queued write whose client has left is not
        // carried out, but one that has begun runs to its end.
        m_workers->post([this, request = std::move(request), respond, gone](Database& database) {
            // A client that has gone needs no answer.
            if (!gone->load())
                respond(handle(request, database));
        });
        return;
    }
    respond(handle(request, here));
}

// The order of the tests is the rule here: the token endpoints and password sign-in must come
// before admit(), because their callers have no signed-in user yet. Everything below admit() may
// rely on a known user and school.
ApiReply SchoolService::handle(const ApiRequest& request, Database& database) {
    // Tested again because this method is public and can be called without the HTTP layer. A body
    // of exactly 1048576 bytes still passes.
    if (request.body.size() > kMaxBodyBytes)
        return ApiReply::error(413, u"payload_too_large"_s,
                               u"Request bodies are limited to 1 MiB"_s);
    if (jsonHoldsNul(request.body) || request.path.contains(QChar(0)))
        return nulRefusal();
    if (DeliveryReportEndpoint::isDeliveryReportPath(request.path))
        return m_deliveryReports.handle(database, m_writes, request);
    // The operator's payment confirmations carry their own per-school token.
    if (MpesaConfirmationEndpoint::isConfirmationPath(request.path))
        return m_mpesaConfirmations.handle(database, m_writes, request);
    if (request.path == Gatekeeper::passwordSignInPath()) {
        // The access key is tested before the password, so a caller without the key does not reach
        // the password check or the limiter.
        if (std::optional<ApiReply> refusal = m_gatekeeper->refuseWithoutAccessKey(request))
            return *std::move(refusal);
        return passwordSignInReply(database, request, m_gatekeeper->mode(), m_signInLimiter);
    }
    if (Gatekeeper::needsNoUser(request))
        return withoutUser(*m_gatekeeper, database, request);
    std::variant<AppUser, ApiReply> admitted = m_gatekeeper->admit(request, database);
    if (const ApiReply* refusal = std::get_if<ApiReply>(&admitted))
        return *refusal;
    // The reference points into admitted, which must live until the method returns.
    const AppUser& user = std::get<AppUser>(admitted);
    // While a school's parent portal is off, its parents reach nothing.
    if (user.role == u"parent" && !m_rules->can(database, user, u"nav:my-children"))
        return ApiReply::error(403, u"portal_closed"_s,
                               u"The parent portal of this school is closed"_s);
    // Looked up only now, so a caller who was not admitted gets that refusal whether or not the
    // path exists.
    const ServiceRouter::Route* route = m_router.find(request.method, request.path);
    if (!route)
        return m_router.refuse(request);
    ApiReply reply = route->handler(request, user, database);
    // Only a 2xx answer drops the school's kept answers: a 200 does, a 400 changed nothing and
    // leaves them. It comes after the handler, since answers dropped earlier could be rebuilt from
    // the old data while it ran.
    if (route->effect == ServiceRouter::Effect::ChangesSchool && reply.status >= 200 &&
        reply.status < 300)
        invalidateSchool(user.schoolId);
    return reply;
}

// Routes tie a method and path to a handler, and write kinds are reached through the one route
// /api/writes/{kind}. The handlers capture this or its members, so the router must not outlive the
// service.
void SchoolService::addRoutes() {
    using Runs = ServiceRouter::Runs;
    // A few indexed rows: answered on the request thread.
    m_router.add(
        u"GET"_s, u"/api/session"_s,
        [this](const ApiRequest&, const AppUser& user, Database& database) {
            // Session answers are kept in m_sessions and bootstrap answers in m_answers;
            // invalidateSchool() clears both.
            return sessionReply(database, user, m_sessions);
        },
        Runs::OnRequestThread);
    // The sign-in itself is answered before any user is admitted (see
    // handle()); the route only sends its slow password check to a worker.
    m_router.add(u"POST"_s, Gatekeeper::passwordSignInPath(),
                 [](const ApiRequest&, const AppUser&, Database&) {
                     // Not reached through handle(), which answers this path before it looks up a
                     // route.
                     return ApiReply::error(404, u"not_found"_s, u"Not found"_s);
                 });
    m_router.add(
        u"POST"_s, u"/api/session/sign-out"_s,
        [](const ApiRequest& request, const AppUser& user, Database& database) {
            return signOutReply(database, request, user);
        },
        Runs::OnRequestThread);
    m_router.add(u"GET"_s, u"/api/bootstrap"_s,
                 [this](const ApiRequest&, const AppUser& user, Database& database) {
                     return bootstrapReply(database, user, m_answers);
                 });
    m_writes.add(assessmentLockWrite());
    m_writes.add(admissionWrite());
    m_writes.add(gradingWrite());
    // The elements of a braced list are const, so each kind is copied into the loop variable and
    // that copy is moved into the dispatcher. A reference here could not be moved from.
    for (WriteKind kind : {conductLogWrite(), conductResolveWrite(), conductNoticeWrite(),
                           dormitoryStaffWrite(), boarderMoveWrite(), signOutWrite(), signInWrite(),
                           schoolSettingsWrite(), schoolProfileWrite()})
        m_writes.add(std::move(kind));
    m_writes.add(composeMessageWrite());
    m_writes.add(smsCampaignWrite(smsGatewayFactory(m_options.sms)));
    m_writes.add(conductSmsWrite(smsGatewayFactory(m_options.sms)));
    m_writes.add(smsTopUpWrite());
    m_writes.add(paymentWrite());
    m_writes.add(promiseWrite());
    for (WriteKind kind : accountWrites())
        m_writes.add(std::move(kind));
    // mpesaConfirmationWrite() is not in this list: it belongs to the endpoint that has checked
    // the school's token, not to users who post to /api/writes.
    for (WriteKind kind : {mpesaMatchWrite(), mpesaAutoMatchWrite(), mpesaImportWrite()})
        m_writes.add(std::move(kind));
    // A committed write makes the school's kept answers out of date.
    m_writes.setCommittedHook([this](const QString& schoolId) { invalidateSchool(schoolId); });
    m_router.add(u"POST"_s, u"/api/writes/{kind}"_s,
                 [this](const ApiRequest& request, const AppUser& user, Database& database) {
                     // The last path segment names the kind, so POST /api/writes/mpesa-match runs
                     // the write "mpesa-match".
                     return m_writes.dispatch(database, request, user,
                                              pathSegment(request.path, -1));
                 });
    // These helpers keep references to the service's own router, stores and caches, so marks and
    // results work on the same school states as the writes above.
    addMarkRoutes(m_router, m_writes, m_states);
    m_writes.add(reportCommentWrite());
    addResultsRoutes(m_router, m_states, m_answers);
}

} // namespace kitabora
