#pragma once

#include "client/api/apierror.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kitabora {

// The outcome of one request.
struct ApiResult {
    QJsonValue value{QJsonValue::Undefined}; // the parsed answer; Undefined for a 204
    QByteArray text; // the answer's JSON text, for a request that asked for it unparsed
    std::optional<ApiError> error;  // set when the failure is an ApiError
    std::optional<QString> failure; // a plain failure, e.g. the JSON parser's message
    bool ok() const { return !error && !failure; }
    QString errorMessage() const; // error->message or *failure; empty when ok
};

// The result is the callback's own: an answer's text can be moved on.
using ApiCallback = std::function<void(ApiResult)>;

// Ordered query entries; a QVariant() or "" value is left out.
using QueryParams = QList<std::pair<QString, QVariant>>;

// path + "?" + form-encoded entries (space as "+", reserved characters
// percent-encoded); a later entry of a name replaces the earlier one in its
// place. No "?" when nothing is added; params absent → path unchanged.
QString withQuery(const QString& path, const std::optional<QueryParams>& params);

} // namespace kitabora
