#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

namespace kitabora {

// Which gateway the service hands SMS messages to, and how it reaches it.
// The credentials come from the service's configuration file or its
// environment, never from a client, and are never written to a log.
struct SmsGatewaySettings {
    enum class Kind { Simulator, Http };
    Kind kind = Kind::Simulator;
    QUrl url;                 // the bulk-SMS endpoint
    QString username;         // the gateway account
    QByteArray apiKey;        // secret
    QString senderId;         // empty: the gateway's default sender
    QByteArray callbackToken; // secret; the delivery-report path carries it
    int timeoutMs = 30000;

    // Every field but the secrets, for the start-up line.
    QString describe() const;
};

// Settings from an INI file (section [sms]: gateway = simulator | http, url,
// username, api_key, sender_id, callback_token, timeout_seconds) and the
// environment (KITABORA_SMS_GATEWAY, KITABORA_SMS_URL, KITABORA_SMS_USERNAME,
// KITABORA_SMS_API_KEY, KITABORA_SMS_SENDER_ID, KITABORA_SMS_CALLBACK_TOKEN),
// the environment winning. No file and no variable: the simulator. The HTTP
// gateway needs an address, a username and a key, and an https address
// unless it is on this machine: the key must not cross a network in clear.
std::optional<SmsGatewaySettings> smsGatewaySettings(const QString& configPath,
                                                     const QProcessEnvironment& environment,
                                                     QString* error);

} // namespace kitabora
