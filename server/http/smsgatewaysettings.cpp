#include "server/http/smsgatewaysettings.h"

#include "server/http/serviceoptions.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr qsizetype kMinCallbackTokenLength = 16;

struct Source {
    const QSettings* file;
    const QProcessEnvironment& environment;

    QString value(const QString& key, const QString& variable) const {
        if (environment.contains(variable))
            return environment.value(variable).trimmed();
        if (!file)
            return {};
        // An INI value holding a comma reads as a list.
        const QVariant value = file->value(u"sms/"_s + key);
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(u',').trimmed();
        return value.toString().trimmed();
    }
};

} // namespace

QString SmsGatewaySettings::describe() const {
    if (kind == Kind::Simulator)
        return u"built-in SMS simulator"_s;
    QString text = u"SMS gateway "_s + url.toString(QUrl::RemoveUserInfo) + u" as "_s + username;
    if (!senderId.isEmpty())
        text += u", sender "_s + senderId;
    text += callbackToken.isEmpty() ? u", no delivery reports"_s : u", delivery reports on"_s;
    return text;
}

std::optional<SmsGatewaySettings> smsGatewaySettings(const QString& configPath,
                                                     const QProcessEnvironment& environment,
                                                     QString* error) {
    std::optional<QSettings> file;
    if (!configPath.isEmpty()) {
        if (!QFileInfo(configPath).isReadable()) {
            *error = u"Cannot read the SMS configuration file "_s + configPath;
            return std::nullopt;
        }
        file.emplace(configPath, QSettings::IniFormat);
        if (file->status() != QSettings::NoError) {
            *error = u"The SMS configuration file "_s + configPath + u" is not a valid INI file"_s;
            return std::nullopt;
        }
    }
    const Source source{file ? &*file : nullptr, environment};

    SmsGatewaySettings settings;
    const QString kind = source.value(u"gateway"_s, u"KITABORA_SMS_GATEWAY"_s).toLower();
    if (kind == u"http")
        settings.kind = SmsGatewaySettings::Kind::Http;
    else if (!kind.isEmpty() && kind != u"simulator") {
        *error = u"The SMS gateway must be simulator or http"_s;
        return std::nullopt;
    }
    settings.callbackToken =
        source.value(u"callback_token"_s, u"KITABORA_SMS_CALLBACK_TOKEN"_s).toUtf8();
    if (!settings.callbackToken.isEmpty() &&
        settings.callbackToken.size() < kMinCallbackTokenLength) {
        *error = u"The SMS callback token must have at least 16 characters"_s;
        return std::nullopt;
    }
    if (settings.kind == SmsGatewaySettings::Kind::Simulator)
        return settings;

    settings.url = QUrl(source.value(u"url"_s, u"KITABORA_SMS_URL"_s), QUrl::StrictMode);
    settings.username = source.value(u"username"_s, u"KITABORA_SMS_USERNAME"_s);
    settings.apiKey = source.value(u"api_key"_s, u"KITABORA_SMS_API_KEY"_s).toUtf8();
    settings.senderId = source.value(u"sender_id"_s, u"KITABORA_SMS_SENDER_ID"_s);
    const QString timeout = source.value(u"timeout_seconds"_s, u"KITABORA_SMS_TIMEOUT_SECONDS"_s);
    if (!timeout.isEmpty()) {
        bool ok = false;
        const int seconds = timeout.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 600) {
            *error = u"The SMS gateway timeout must be 1 to 600 seconds"_s;
            return std::nullopt;
        }
        settings.timeoutMs = seconds * 1000;
    }
    const QString scheme = settings.url.scheme();
    if (!settings.url.isValid() || settings.url.host().isEmpty() ||
        (scheme != u"https" && scheme != u"http")) {
        *error = u"The SMS gateway needs an http(s) address"_s;
        return std::nullopt;
    }
    if (scheme == u"http" && !isLoopbackHost(settings.url.host())) {
        *error = u"The SMS gateway address must use https: the API key would cross the network "
                 u"in clear"_s;
        return std::nullopt;
    }
    if (settings.username.isEmpty() || settings.apiKey.isEmpty()) {
        *error = u"The SMS gateway needs a username and an API key"_s;
        return std::nullopt;
    }
    return settings;
}

} // namespace kitabora
