#pragma once

#include "client/api/apiresult.h"

#include <QString>

namespace kitabora {

// How a failure is shown to users: a title and a description.
struct ErrorPresentation {
    QString title;
    QString description;
    friend bool operator==(const ErrorPresentation&, const ErrorPresentation&) = default;
};

// The last failure of a load: an ApiError, or the message of a plain failure.
struct LoadError {
    std::optional<ApiError> api;
    QString message;
};

ErrorPresentation errorPresentation(const ApiError& error);
ErrorPresentation errorPresentation(const LoadError& error);
ErrorPresentation errorPresentation(const ApiResult& result);

} // namespace kitabora
