#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/access/access.h"
#include "core/school/settingsrules.h"
#include "core/store/stores.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

std::optional<ApiReply> refuseWithoutSettingsRight(const WriteRequest& w, const QString& what) {
    if (can(w.stores, &w.user, u"action:edit-school-settings"))
        return std::nullopt;
    return ApiReply::error(403, u"forbidden"_s,
                           what + u" needs the right to edit school settings"_s);
}

ApiReply badRequest(const QString& message) {
    return ApiReply::error(400, u"bad_request"_s, message);
}

} // namespace

WriteKind schoolSettingsWrite() {
    return {u"school-settings"_s,
            {u"school_settings"_s},
            [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseWithoutSettingsRight(w, u"Changing the preferences"_s))
                    return refusal;
                // Only the members the body names change, so two people
                // changing different preferences at once both keep theirs.
                const QJsonObject& b = w.body;
                SchoolSettings settings = schoolSettings(w.stores, w.user.schoolId);
                PayloadReader body(b);
                bool any = false;
                if (b.contains(u"expectedStartTime"_s)) {
                    any = true;
                    settings.expectedStartTime = body.text(u"expectedStartTime"_s, 5);
                    if (body.ok() && !isTwentyFourHourTime(settings.expectedStartTime))
                        body.refuse(u"expectedStartTime"_s, u"must be a 24-hour time HH:MM"_s);
                }
                if (b.contains(u"parentPortalEnabled"_s)) {
                    any = true;
                    settings.parentPortalEnabled = body.flag(u"parentPortalEnabled"_s);
                }
                if (b.contains(u"boardingEnabled"_s)) {
                    any = true;
                    settings.boardingEnabled = body.flag(u"boardingEnabled"_s);
                }
                if (b.contains(u"examClearance"_s)) {
                    any = true;
                    const QJsonObject clearance = body.object(u"examClearance"_s);
                    PayloadReader part(clearance, u"examClearance."_s);
                    if (clearance.contains(u"enabled"_s))
                        settings.examClearance.enabled = part.flag(u"enabled"_s);
                    if (clearance.contains(u"thresholdKES"_s)) {
                        const double amount =
                            part.number(u"thresholdKES"_s, 0, std::numeric_limits<double>::max());
                        if (part.ok() && !isValidClearanceThreshold(amount))
                            part.refuse(u"thresholdKES"_s,
                                        u"must be an amount above zero, in KES"_s);
                        settings.examClearance.thresholdKES = amount;
                    }
                    if (!part.ok())
                        return part.refusal();
                }
                if (b.contains(u"notifications"_s)) {
                    any = true;
                    PayloadReader part(body.object(u"notifications"_s), u"notifications."_s);
                    NotificationPrefs& n = settings.notifications;
                    n.absenceSms = part.flag(u"absenceSms"_s);
                    n.feeReminders = part.flag(u"feeReminders"_s);
                    n.resultsRelease = part.flag(u"resultsRelease"_s);
                    n.adminDigest = part.flag(u"adminDigest"_s);
                    if (!part.ok())
                        return part.refusal();
                }
                if (!body.ok())
                    return body.refusal();
                if (!any)
                    return badRequest(u"Name at least one setting to change"_s);
                setSchoolSettings(w.stores, w.user.schoolId, settings);
                w.answer = {{u"ok"_s, true}, {u"settings"_s, toJson(settings)}};
                return std::nullopt;
            }};
}

WriteKind schoolProfileWrite() {
    return {u"school-profile"_s, {u"schools"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (auto refusal = refuseWithoutSettingsRight(w, u"Changing the school profile"_s))
                    return refusal;
                const std::optional<School> stored = schoolById(w.stores, w.user.schoolId);
                if (!stored)
                    return ApiReply::error(404, u"not_found"_s, u"The school is not stored"_s);
                PayloadReader body(w.body);
                School profile = *stored;
                // Lengths are checked by the profile's own rules below.
                const auto field = [&](const QString& name) {
                    return body.optionalText(name, 400).value_or(QString());
                };
                profile.name = field(u"name"_s);
                profile.code = field(u"code"_s);
                profile.motto = field(u"motto"_s);
                profile.county = field(u"county"_s);
                profile.address = field(u"address"_s);
                profile.phone = field(u"phone"_s);
                profile.email = field(u"email"_s);
                if (!body.ok())
                    return body.refusal();
                const QString problem = schoolProfileProblem(profile);
                if (!problem.isEmpty())
                    return badRequest(problem);
                setSchoolProfile(w.stores, profile);
                w.answer = {{u"ok"_s, true},
                            {u"school"_s, toJson(*schoolById(w.stores, w.user.schoolId))}};
                return std::nullopt;
            }};
}

} // namespace kitabora
