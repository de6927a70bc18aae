/*
 * Turns the service's JSON answer into a Session, checking the user and the school before anything
 * is built. Settings and streams are optional.
 */
#include "client/session/session.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kitabora {

std::optional<Session> sessionFromJson(const QJsonObject& o, QString* error) {
    // Gives each early return its message; the caller may pass a null pointer when it does not
    // want the text.
    auto fail = [error](const QString& message) -> std::optional<Session> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QJsonValue user = o.value(u"user");
    // An id that is not a JSON string, such as 7, reads as empty and is refused like a missing
    // one.
    if (!user.isObject() || user.toObject().value(u"id").toString().isEmpty())
        return fail(u"The session answer names no user"_s);
    const QJsonValue school = o.value(u"school");
    if (!school.isObject() || school.toObject().value(u"id").toString().isEmpty())
        return fail(u"The session answer names no school"_s);

    Session s;
    s.user = fromJson<AppUser>(user.toObject());
    s.school = fromJson<School>(school.toObject());
    // A session without settings means the school runs on the defaults.
    s.settings = o.value(u"settings").isObject()
                     ? fromJson<SchoolSettings>(o.value(u"settings").toObject())
                     : SchoolSettings{};
    // A missing or mistyped streams value reads as an empty array, so the session simply has no
    // streams.
    const QJsonArray streams = o.value(u"streams").toArray();
    s.streams.reserve(streams.size());
    for (const QJsonValue& v : streams)
        s.streams.append(fromJson<Stream>(v.toObject()));
    return s;
}

} // namespace kitabora
