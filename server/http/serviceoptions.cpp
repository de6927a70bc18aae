#include "server/http/serviceoptions.h"

#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// "HOST:PORT", "[v6]:PORT"
bool parseListen(const QString& text, ServiceOptions& options) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535 || host.isEmpty())
        return false;
    options.host = host;
    options.port = quint16(port);
    return true;
}

std::optional<QByteArray> readAccessKey(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read the access key file %1: %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray key = file.readAll().trimmed();
    if (key.isEmpty()) {
        *error = u"The access key file %1 is empty"_s.arg(path);
        return std::nullopt;
    }
    return key;
}

} // namespace

ParsedOptions parseServiceOptions(const QStringList& arguments,
                                  const QProcessEnvironment& environment) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Kitabora school service"_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption listen(
        u"listen"_s, u"Address and port to listen on (default 127.0.0.1:8787)."_s, u"host:port"_s);
    const QCommandLineOption database(
        u"database"_s,
        u"SQLite file, :memory:, or postgres://user:password@host:port/database "
        u"(default: a SQLite file in the user's data folder)."_s,
        u"location"_s);
    const QCommandLineOption seed(
        u"seed"_s, u"Data for a new database: demo or large (default demo)."_s, u"kind"_s);
    const QCommandLineOption largeStudents(
        u"large-students"_s, u"Students of the large school of --seed large (default 2000)."_s,
        u"count"_s);
    const QCommandLineOption tlsCert(u"tls-cert"_s, u"PEM certificate for HTTPS."_s, u"file"_s);
    const QCommandLineOption tlsKey(u"tls-key"_s, u"PEM private key for HTTPS."_s, u"file"_s);
    const QCommandLineOption keyFile(
        u"access-key-file"_s,
        u"File holding the access key every request must carry (or set KITABORA_ACCESS_KEY)."_s,
        u"file"_s);
    const QCommandLineOption smsConfig(
        u"sms-config"_s,
        u"INI file of the SMS gateway ([sms] gateway, url, username, api_key, sender_id, "
        u"callback_token); KITABORA_SMS_* variables override it. Default: the built-in "
        u"simulator."_s,
        u"file"_s);
    const QCommandLineOption mpesaConfig(
        u"mpesa-config"_s,
        u"INI file of the paybills whose M-Pesa confirmations are taken in, one section per "
        u"school ([sch-nhh] token, short_code); KITABORA_MPESA_TOKENS "
        u"(\"school=token;…\") overrides the tokens. Default: none."_s,
        u"file"_s);
    parser.addOptions(
        {listen, database, seed, largeStudents, tlsCert, tlsKey, keyFile, smsConfig, mpesaConfig});

    ParsedOptions result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.helpRequested = true;
        result.helpText = parser.helpText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = u"Unexpected argument: "_s + parser.positionalArguments().first();
        return result;
    }
    ServiceOptions options;
    if (parser.isSet(listen) && !parseListen(parser.value(listen), options)) {
        result.error = u"--listen expects host:port, e.g. 127.0.0.1:8787"_s;
        return result;
    }
    options.database = parser.value(database);
    if (parser.isSet(seed)) {
        const std::optional<SeedKind> kind = seedKindFromText(parser.value(seed));
        if (!kind) {
            result.error = u"--seed expects demo or large"_s;
            return result;
        }
        options.seed = *kind;
    }
    if (parser.isSet(largeStudents)) {
        bool ok = false;
        const int count = parser.value(largeStudents).toInt(&ok);
        if (!ok || count < 1 || count > 100000) {
            result.error = u"--large-students expects a count from 1 to 100000"_s;
            return result;
        }
        options.largeSchoolStudents = count;
    }
    options.tlsCertificatePath = parser.value(tlsCert);
    options.tlsKeyPath = parser.value(tlsKey);
    if (parser.isSet(keyFile)) {
        const std::optional<QByteArray> key = readAccessKey(parser.value(keyFile), &result.error);
        if (!key)
            return result;
        options.accessKey = *key;
    } else {
        options.accessKey = environment.value(u"KITABORA_ACCESS_KEY"_s).toUtf8().trimmed();
    }
    const std::optional<SmsGatewaySettings> sms =
        smsGatewaySettings(parser.value(smsConfig), environment, &result.error);
    if (!sms)
        return result;
    options.sms = *sms;
    const std::optional<MpesaSettings> mpesa =
        mpesaSettings(parser.value(mpesaConfig), environment, &result.error);
    if (!mpesa)
        return result;
    options.mpesa = *mpesa;
    result.options = options;
    return result;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> listenRefusal(const ServiceOptions& options) {
    if (options.tlsCertificatePath.isEmpty() != options.tlsKeyPath.isEmpty())
        return u"HTTPS needs both --tls-cert and --tls-key"_s;
    if (isLoopbackHost(options.host))
        return std::nullopt;
    if (options.tlsCertificatePath.isEmpty() || options.accessKey.isEmpty()) {
        return u"Refusing to listen on %1: off the loopback interface the service needs HTTPS "
               u"(--tls-cert, --tls-key) and an access key (--access-key-file or "
               u"KITABORA_ACCESS_KEY)"_s.arg(options.host);
    }
    return std::nullopt;
}

} // namespace kitabora
