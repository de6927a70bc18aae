/*
 * Writes changes to the school's settings and profile into the local stores, then sends them to
 * the service. Both functions keep the same order: copy the store member, write the new value,
 * refresh the school context, send. The copy has to come before the write, or a refusal would put
 * back the new value. The reply handlers run later, after the function has returned.
 */
#include "client/screens/settings/settingsactions.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/school/settingsrules.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void changeSchoolSettings(AppContext& context, const SchoolSettings& updated,
                          const QJsonObject& payload, const QString& failureTitle,
                          std::function<void()> saved) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = StoreUndo::of(stores.structure.settings);
    setSchoolSettings(stores, schoolId, updated);
    context.school.refresh();

    // The handler captures the stores and the school context by reference, so both must outlive
    // the request. The school id is copied, so the answer is written to the school that was
    // current when the change was sent.
    SchoolContext& school = context.school;
    context.changes.send({u"school-settings"_s,
                          payload,
                          std::move(undo),
                          failureTitle,
                          [&stores, &school, schoolId, saved](const QJsonObject& answer) {
                              // The service's record: another user's change to
                              // other members arrives with it.
                              const QJsonValue stored = answer.value(u"settings"_s);
                              // An answer without a settings object leaves the locally written
                              // settings standing.
                              if (stored.isObject())
                                  setSchoolSettings(stores, schoolId,
                                                    fromJson<SchoolSettings>(stored.toObject()));
                              school.refresh();
                              // Calling an empty std::function throws, so a caller with nothing to
                              // run may pass none.
                              if (saved)
                                  saved();
                          },
                          {}});
}

void saveSchoolProfile(AppContext& context, const School& profile, std::function<void()> saved) {
    Stores& stores = context.stores;
    // A full copy for the failure handler: the undo covers the schools store but not the school
    // held by the user session.
    const School before = context.school.school();
    StoreUndo undo = StoreUndo::of(stores.structure.schools);
    const School trimmed = trimmedProfile(profile);
    setSchoolProfile(stores, trimmed);
    // Reads the school back from the store, and falls back to the trimmed profile when the id is
    // not found there.
    context.user.updateSessionSchool(schoolById(stores, trimmed.id).value_or(trimmed));
    context.school.refresh();

    const QJsonObject payload{{u"name"_s, trimmed.name},       {u"code"_s, trimmed.code},
                              {u"motto"_s, trimmed.motto},     {u"county"_s, trimmed.county},
                              {u"address"_s, trimmed.address}, {u"phone"_s, trimmed.phone},
                              {u"email"_s, trimmed.email}};
    SchoolContext& school = context.school;
    UserContext& user = context.user;
    context.changes.send({u"school-profile"_s, payload, std::move(undo),
                          u"Could not save the school profile"_s,
                          [&school, saved](const QJsonObject&) {
                              school.refresh();
                              if (saved)
                                  saved();
                          },
                          [&user, &school, before](const ApiError&) {
                              // Put back by hand, and before the refresh, so that screens redraw
                              // with the old school in the session too.
                              user.updateSessionSchool(before);
                              school.refresh();
                          }});
}

} // namespace kitabora
