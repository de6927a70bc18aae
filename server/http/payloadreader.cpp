/*
 * Turns the fields of a JSON body into checked values and keeps the first problem found as a ready
 * 400 reply. The readers reach the body through present(), which yields nothing once a refusal is
 * stored, and report trouble through refuse(). A failed read hands back an empty value that can
 * look like real data, such as 0 or false, so callers test ok() or refusal() before using what
 * they read.
 */
#include "server/http/payloadreader.h"

#include <QDate>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

// The pointer returned aims at m_current, which the next read overwrites, so a reader has to
// finish with it before calling another. Null stands for an earlier refusal, a missing field or a
// JSON null; only a required field turns the last two into a refusal.
const QJsonValue* PayloadReader::present(const QString& field, bool required) {
    if (m_refusal)
        return nullptr;
    m_current = m_body.value(field);
    if (m_current.isUndefined() || m_current.isNull()) {
        if (required)
            refuse(field, u"is required"_s);
        return nullptr;
    }
    return &m_current;
}

void PayloadReader::refuse(const QString& field, const QString& problem) {
    // The first problem wins: a later call changes nothing, so the reply names the earliest bad
    // field.
    if (!m_refusal)
        m_refusal =
            ApiReply::error(400, u"bad_request"_s, u"\"%1\" %2"_s.arg(m_prefix + field, problem));
}

QString PayloadReader::text(const QString& field, int maxLength) {
    const QJsonValue* value = present(field, true);
    if (!value)
        return {};
    if (!value->isString()) {
        refuse(field, u"must be text"_s);
        return {};
    }
    // Trimming comes before both checks, so blanks around the text don't count towards maxLength
    // and a text of blanks alone is refused.
    const QString text = value->toString().trimmed();
    if (text.isEmpty())
        refuse(field, u"must not be empty"_s);
    else if (text.size() > maxLength)
        refuse(field, u"must be at most %1 characters"_s.arg(maxLength));
    return m_refusal ? QString() : text;
}

std::optional<QString> PayloadReader::optionalText(const QString& field, int maxLength) {
    const QJsonValue* value = present(field, false);
    if (!value)
        return std::nullopt;
    // A wrong type returns nothing, just as an absent field does; only ok() tells the two apart.
    if (!value->isString()) {
        refuse(field, u"must be text"_s);
        return std::nullopt;
    }
    const QString text = value->toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > maxLength) {
        refuse(field, u"must be at most %1 characters"_s.arg(maxLength));
        return std::nullopt;
    }
    return text;
}

QString PayloadReader::oneOf(const QString& field, const QStringList& allowed) {
    const QString value = text(field);
    if (m_refusal)
        return {};
    if (!allowed.contains(value)) {
        refuse(field, u"must be one of: "_s + allowed.join(u", "_s));
        return {};
    }
    return value;
}

bool PayloadReader::flag(const QString& field) {
    const QJsonValue* value = present(field, true);
    if (!value)
        return false;
    if (!value->isBool()) {
        refuse(field, u"must be true or false"_s);
        return false;
    }
    return value->toBool();
}

qint64 PayloadReader::whole(const QString& field, qint64 min, qint64 max) {
    const double value = number(field, double(min), double(max));
    if (m_refusal)
        return 0;
    // number() has already checked the type and the range, so 2.5 in 1..5 gets this far and is
    // refused here, while 3.0 passes as 3.
    if (value != std::floor(value)) {
        refuse(field, u"must be a whole number"_s);
        return 0;
    }
    return qint64(value);
}

double PayloadReader::number(const QString& field, double min, double max) {
    const QJsonValue* value = present(field, true);
    if (!value)
        return 0;
    const double number = value->toDouble(std::nan(""));
    if (!value->isDouble() || !std::isfinite(number)) {
        refuse(field, u"must be a number"_s);
        return 0;
    }
    if (number < min || number > max) {
        refuse(field, u"must be between %1 and %2"_s.arg(min, 0, 'f', 0).arg(max, 0, 'f', 0));
        return 0;
    }
    return number;
}

QString PayloadReader::date(const QString& field) {
    const QString value = text(field, 10);
    if (m_refusal)
        return {};
    // "2023-02-29" has the right length but is no calendar day; "2023-2-9" is too short.
    if (value.size() != 10 || !QDate::fromString(value, Qt::ISODate).isValid()) {
        refuse(field, u"must be a date written YYYY-MM-DD"_s);
        return {};
    }
    return value;
}

QJsonArray PayloadReader::list(const QString& field, int maxItems) {
    const QJsonValue* value = present(field, true);
    if (!value)
        return {};
    if (!value->isArray()) {
        refuse(field, u"must be a list"_s);
        return {};
    }
    const QJsonArray array = value->toArray();
    // Only the number of entries is checked; their types are left to the caller.
    if (array.size() > maxItems) {
        refuse(field, u"must have at most %1 entries"_s.arg(maxItems));
        return {};
    }
    return array;
}

QJsonObject PayloadReader::object(const QString& field) {
    const QJsonValue* value = present(field, true);
    if (!value)
        return {};
    if (!value->isObject()) {
        refuse(field, u"must be an object"_s);
        return {};
    }
    return value->toObject();
}

} // namespace kitabora
