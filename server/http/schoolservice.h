#pragma once

#include "server/auth/signinlimiter.h"
#include "server/http/answercache.h"
#include "server/http/authorisation.h"
#include "server/http/deliveryreportendpoint.h"
#include "server/http/gatekeeper.h"
#include "server/http/httpserver.h"
#include "server/http/mpesaconfirmationendpoint.h"
#include "server/http/requestscreen.h"
#include "server/http/serviceoptions.h"
#include "server/http/servicerouter.h"
#include "server/http/writedispatcher.h"
#include "server/storage/database.h"

#include <QObject>
#include <QUrl>
#include <future>
#include <memory>

class QTemporaryDir;

namespace kitabora {

class HttpServer;
class WorkerPool;

// The school service: storage, identity, authorisation and the endpoints,
// listening on one address. Tests and the client's end-to-end tests run it
// in-process with ServiceOptions{.port = 0, .database = ":memory:"}.
//
// Threads: the service's own thread accepts connections; a few request
// threads read requests and answer the light endpoints; a pool of workers
// runs the heavy ones. Every thread has its own database connection, and
// an endpoint gets the one of the thread it runs on (see ServiceRouter).
class SchoolService final : public QObject {
    Q_OBJECT

public:
    explicit SchoolService(ServiceOptions options, QObject* parent = nullptr);
    ~SchoolService() override;

    // Opens (and on first use creates and seeds) the database, then listens.
    // On failure nothing listens and errorString() says why.
    bool start();
    QString errorString() const { return m_error; }
    // Stops listening and lets the requests in flight finish and be
    // answered, for at most graceMs; true when every connection closed in
    // time. The service can then be destroyed.
    bool stop(int graceMs = 15000);

    // The port actually listened on (the chosen one when 0 was asked for).
    quint16 port() const;
    // "http://127.0.0.1:<port>" (https when TLS is configured).
    QUrl baseUrl() const;
    const ServiceOptions& options() const { return m_options; }
    // The connection of the service's own thread (seeding, tests).
    Database* database() const { return m_database.get(); }
    // Each school's records as stored, for endpoints that decide with core's rules.
    SchoolStates& states() { return m_states; }
    WriteDispatcher& writes() { return m_writes; }

    // Every request passes here, on whichever thread runs it, with that
    // thread's connection: size, identity, then the endpoint.
    ApiReply handle(const ApiRequest& request, Database& database);

    // Waits, for at most ms, until the start's preparing of every school
    // (read once in the background, see warmUpSchools) is done; true when
    // it is.
    bool waitUntilPrepared(int ms) const;

    // Drops every answer kept for the school; endpoints that change a school
    // need not call it (see ServiceRouter::Effect). Any thread.
    void invalidateSchool(const QString& schoolId) {
        m_answers.invalidateSchool(schoolId);
        m_sessions.invalidateSchool(schoolId);
    }

    static QString defaultDatabasePath();

private:
    bool fail(const QString& error);
    bool openDatabase();
    bool listen();
    void addRoutes();
    void dispatch(ApiRequest request, Database& here, const Respond& respond, const GoneFlag& gone);
    std::optional<ApiReply> screen(const HttpHead& head) const;

    ServiceOptions m_options;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_scratch; // the database of ":memory:"
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Gatekeeper> m_gatekeeper;
    std::unique_ptr<AccessRules> m_rules;
    HostCheck m_hostCheck;
    SchoolStates m_states;
    WriteDispatcher m_writes{m_states};
    DeliveryReportEndpoint m_deliveryReports{m_options.sms.callbackToken};
    MpesaConfirmationEndpoint m_mpesaConfirmations{m_options.mpesa};
    ServiceRouter m_router;
    AnswerCache m_answers;
    AnswerCache m_sessions; // by user, apart from the bootstrap answers
    ActiveUsers m_users;
    SignInLimiter m_signInLimiter;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<HttpServer> m_listener;
    std::shared_future<void> m_prepared;
};

} // namespace kitabora
