#pragma once

#include "server/http/apimessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kitabora {

// Reads the fields of a write's body and remembers the first field that is
// missing or wrong, so a write kind checks its whole payload in a few lines
// and answers one clear 400 that names the field. Readers after a failure
// return empty values; nothing is stored when refusal() is set.
class PayloadReader {
public:
    // `prefix` names a nested object in messages: "bands[2]." gives "bands[2].grade".
    explicit PayloadReader(const QJsonObject& body, QString prefix = {})
        : m_body(body)
        , m_prefix(std::move(prefix)) {}

    // A text of 1..maxLength characters after trimming.
    QString text(const QString& field, int maxLength = 200);
    // Absent, null or blank reads as nothing; otherwise as text().
    std::optional<QString> optionalText(const QString& field, int maxLength = 2000);
    // One of the allowed texts exactly.
    QString oneOf(const QString& field, const QStringList& allowed);
    bool flag(const QString& field);
    // A whole number in min..max.
    qint64 whole(const QString& field, qint64 min, qint64 max);
    // A finite number in min..max.
    double number(const QString& field, double min, double max);
    // A YYYY-MM-DD date that exists.
    QString date(const QString& field);
    QJsonArray list(const QString& field, int maxItems = 10000);
    QJsonObject object(const QString& field);

    // Marks a field wrong from the kind's own checks.
    void refuse(const QString& field, const QString& problem);
    bool ok() const { return !m_refusal; }
    std::optional<ApiReply> refusal() const { return m_refusal; }

private:
    const QJsonValue* present(const QString& field, bool required);

    QJsonObject m_body;
    QString m_prefix;
    QJsonValue m_current;
    std::optional<ApiReply> m_refusal;
};

} // namespace kitabora
