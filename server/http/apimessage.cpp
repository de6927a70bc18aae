/*
 * Finds request headers by name without regard to case and builds replies as compact JSON, with
 * errors wrapped in their envelope and sent through the same path as other objects.
 */
#include "server/http/apimessage.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kitabora {

QByteArray ApiRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ApiReply ApiReply::json(const QJsonObject& object, int status) {
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

ApiReply ApiReply::error(int status, const QString& code, const QString& message) {
    return json({{u"error"_s, QJsonObject{{u"code"_s, code}, {u"message"_s, message}}}}, status);
}

} // namespace kitabora
