#pragma once

#include "server/http/authorisation.h"
#include "server/http/deliveryreportendpoint.h"
#include "server/http/gatekeeper.h"
#include "server/http/serviceoptions.h"
#include "server/http/servicerouter.h"
#include "server/http/writedispatcher.h"
#include "server/storage/database.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QTcpServer;

namespace kitabora {

class HttpFrontend;

// The school service: storage, identity, authorisation and the endpoints,
// listening on one address. Tests and the client's end-to-end tests run it
// in-process with ServiceOptions{.port = 0, .database = ":memory:"}.
class SchoolService final : public QObject {
    Q_OBJECT

public:
    explicit SchoolService(ServiceOptions options, QObject* parent = nullptr);
    ~SchoolService() override;

    // Opens (and on first use creates and seeds) the database, then listens.
    // On failure nothing listens and errorString() says why.
    bool start();
    QString errorString() const { return m_error; }

    // The port actually listened on (the chosen one when 0 was asked for).
    quint16 port() const;
    // "http://127.0.0.1:<port>" (https when TLS is configured).
    QUrl baseUrl() const;
    const ServiceOptions& options() const { return m_options; }
    Database* database() const { return m_database.get(); }
    // Each school's records as stored, for endpoints that decide with core's rules.
    SchoolStates& states() { return m_states; }
    WriteDispatcher& writes() { return m_writes; }

    // Every request passes here: size, identity, then the endpoint.
    ApiReply handle(const ApiRequest& request);

    static QString defaultDatabasePath();

private:
    bool fail(const QString& error);
    bool openDatabase();
    bool listen();
    void addRoutes();

    ServiceOptions m_options;
    QString m_error;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Gatekeeper> m_gatekeeper;
    std::unique_ptr<AccessRules> m_rules;
    SchoolStates m_states;
    WriteDispatcher m_writes{m_states};
    DeliveryReportEndpoint m_deliveryReports{m_options.sms.callbackToken};
    ServiceRouter m_router;
    HttpFrontend* m_frontend = nullptr;
    QPointer<QTcpServer> m_listener;
};

} // namespace kitabora
