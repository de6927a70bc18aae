#pragma once

#include "server/http/mpesasettings.h"
#include "server/http/smsgatewaysettings.h"
#include "server/seed/seeder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct ServiceOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8787; // 0 picks a free port
    // ":memory:", a SQLite file, or postgres://user:password@host:port/database;
    // empty means the SQLite file in the user's data folder.
    QString database;
    SeedKind seed = SeedKind::Demo;
    int largeSchoolStudents = 2000; // the size of the large school of --seed large
    QString tlsCertificatePath;     // PEM
    QString tlsKeyPath;             // PEM
    QByteArray accessKey;           // required on every request when set
    SmsGatewaySettings sms;         // --sms-config and KITABORA_SMS_* (the simulator without them)
    MpesaSettings mpesa;            // --mpesa-config and KITABORA_MPESA_TOKENS (none without them)
    // Threads that read and answer requests, and workers for the heavy
    // ones; 0 sizes them from the machine's cores.
    int requestThreads = 0;
    int workerThreads = 0;
};

struct ParsedOptions {
    std::optional<ServiceOptions> options;
    QString error;
    bool helpRequested = false;
    QString helpText;
};

// The command line of kitabora-service (arguments[0] is the program).
// The access key comes from --access-key-file or KITABORA_ACCESS_KEY, never
// from the command line, where other users of the machine could read it.
ParsedOptions parseServiceOptions(const QStringList& arguments,
                                  const QProcessEnvironment& environment);

// Why the service must not listen as configured, or nothing when it may.
// Off the loopback interface every request crosses a network: the service
// then insists on TLS and an access key.
std::optional<QString> listenRefusal(const ServiceOptions& options);

bool isLoopbackHost(const QString& host);

} // namespace kitabora
