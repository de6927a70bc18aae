#pragma once

// The school service's "who am I" answer, built from a set of stores, and a
// fake service that gives it: enough service for client tests that only need
// someone signed in. Everything else the fake answers 404, so a bootstrap
// fails and the stores keep what they hold.

#include "core/access/users.h"
#include "core/store/stores.h"
#include "tests/support/fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace kitabora::testing {

// {user, school, settings, streams} of a user of `stores`; the user must exist.
inline QJsonObject sessionAnswer(const Stores& stores, const QString& userId) {
    const AppUser* user = userById(stores, userId);
    const QString schoolId = user->schoolId;
    QJsonArray streams;
    for (const Stream& s : streamsOf(stores, schoolId))
        streams.append(toJson(s));
    return {{QStringLiteral("user"), toJson(*user)},
            {QStringLiteral("school"), toJson(*schoolById(stores, schoolId))},
            {QStringLiteral("settings"), toJson(schoolSettings(stores, schoolId))},
            {QStringLiteral("streams"), streams}};
}

// A fake service that answers GET /api/session for every user of the
// demonstration directory.
inline std::unique_ptr<FakeService> sessionService() {
    auto service = std::make_unique<FakeService>();
    auto directory = std::make_shared<const Stores>(Stores::demonstration());
    service->setHandler(
        [directory](const FakeService::Request& r) -> std::optional<FakeService::Answer> {
            const QString userId = QString::fromUtf8(r.user());
            if (r.method != "GET" || r.path != "/api/session" || !userById(*directory, userId))
                return std::nullopt;
            return FakeService::Answer::json(sessionAnswer(*directory, userId));
        });
    return service;
}

} // namespace kitabora::testing
