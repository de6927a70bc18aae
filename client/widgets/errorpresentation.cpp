/*
 * Chooses the title and description shown for a failure. The ApiError overload holds the mapping
 * by status; the other two pass their ApiError to it when they have one, and otherwise put their
 * plain message under the generic title.
 */
#include "client/widgets/errorpresentation.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

ErrorPresentation otherFailure(const QString& message) {
    return {u"Something went wrong"_s, message};
}

} // namespace

ErrorPresentation errorPresentation(const ApiError& error) {
    switch (error.status) {
    // Zero is no HTTP status; it is presented as no answer from the server, with fixed text
    // instead of the error's message.
    case 0:
        return {u"Cannot reach the server"_s,
                u"The API is not responding. Check that the Worker is running, then try again."_s};
    case 401:
        return {u"Signed out"_s, u"Sign in again to continue."_s};
    case 403:
        return {u"Not permitted"_s, error.message};
    case 404:
        return {u"Not found"_s, error.message};
    default:
        return otherFailure(error.message);
    }
}

ErrorPresentation errorPresentation(const LoadError& error) {
    return error.api ? errorPresentation(*error.api) : otherFailure(error.message);
}

ErrorPresentation errorPresentation(const ApiResult& result) {
    return result.error ? errorPresentation(*result.error) : otherFailure(result.errorMessage());
}

} // namespace kitabora
