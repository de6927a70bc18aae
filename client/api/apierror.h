#pragma once

#include <QString>

namespace kitabora {

// How every failed service call reaches a screen: the HTTP status (0 when the
// service could not be reached, 401 when nobody is signed in), a short
// machine code and a message shown to users unchanged.
struct ApiError {
    int status = 0;
    QString code;
    QString message;

    QString name() const { return QStringLiteral("ApiError"); }
    bool isAuthProblem() const { return status == 401; }

    friend bool operator==(const ApiError&, const ApiError&) = default;
};

} // namespace kitabora
