/*
 * Builds request paths with query strings and picks the text that describes a failed result.
 * withQuery first turns values into text and settles duplicates on the raw names, then encodes
 * names and values, so that the "=" and "&" it adds stay the only separators.
 */
#include "client/api/apiresult.h"

#include "core/util/wire.h"

#include <QMetaType>

using namespace Qt::StringLiterals;

namespace kitabora {

QString ApiResult::errorMessage() const {
    if (error)
        return error->message;
    return failure.value_or(QString());
}

namespace {

// Text form of a query value: booleans as true/false, numbers in plain decimal.
QString queryText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    default:
        return value.toString();
    }
}

// application/x-www-form-urlencoded: only ALPHA / DIGIT / "*-._" stay as they
// are, a space becomes "+", every other UTF-8 byte is percent-encoded.
QString formEncode(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Made unsigned because char may be signed: a byte such as 0xC3 would otherwise be
        // negative and index hex out of range.
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || b == '*' || b == '-' || b == '.' || b == '_';
        if (plain) {
            out += QLatin1Char(c);
        } else if (b == ' ') {
            out += u'+';
        } else {
            // Two hex digits follow, high half first: "é" is C3 A9 in UTF-8 and becomes %C3%A9.
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace

QString withQuery(const QString& path, const std::optional<QueryParams>& params) {
    if (!params)
        return path;
    QList<std::pair<QString, QString>> entries;
    for (const auto& [name, value] : *params) {
        if (!value.isValid() || value.isNull())
            continue;
        const QString text = queryText(value);
        // Only empty text is dropped; false and an integer 0 are sent as "false" and "0".
        if (text.isEmpty())
            continue;
        // The entries a=1, b=2, a=3 end as a=3&b=2. An empty later entry was skipped above, so it
        // does not remove an earlier value.
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const auto& e) { return e.first == name; });
        if (same != entries.end())
            same->second = text;
        else
            entries.append({name, text});
    }
    if (entries.isEmpty())
        return path;
    QStringList pairs;
    pairs.reserve(entries.size());
    for (const auto& [name, text] : entries)
        pairs.append(formEncode(name) + u'=' + formEncode(text));
    return path + u'?' + pairs.join(u'&');
}

} // namespace kitabora
