#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace kitabora {

// The paybills whose confirmations the service takes in: each school's
// secret token (the operator's confirmation address carries it) and, when
// given, the paybill number the confirmations must name. Tokens come from
// the service's configuration file or its environment, never from a client,
// and are never written to a log.
struct MpesaPaybill {
    QString schoolId;
    QByteArray token; // secret
    QString shortCode;
};

struct MpesaSettings {
    QList<MpesaPaybill> paybills;

    // The schools and paybill numbers, without the tokens, for the start-up line.
    QString describe() const;
};

// Settings from an INI file, one section per school ([sch-nhh] token,
// short_code), and the environment (KITABORA_MPESA_TOKENS as
// "sch-nhh=token;sch-mpa=token"), the environment winning for the schools it
// names. No file and no variable: no confirmations are taken. A token
// shorter than 16 characters is refused.
std::optional<MpesaSettings> mpesaSettings(const QString& configPath,
                                           const QProcessEnvironment& environment, QString* error);

} // namespace kitabora
