/*
 * Applies conduct changes to the local store and reports them to the service. Logging, resolving
 * and marking a notice sent share one path: take an undo copy, change the store, refresh the
 * screens, then send the change with that undo and a handler that swaps in the service's record.
 * Sending an SMS differs, as it leaves the store alone until the answer arrives. An empty result
 * from the first three means nothing was sent.
 */
#include "client/screens/welfare/conductactions.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/communication/communicationactions.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The service's copy of the record (its id may differ from the provisional
// one) replaces the record the client made.
void takeStored(Stores& stores, const QString& schoolId, const QString& provisionalId,
                const QJsonObject& answer) {
    // An answer whose record has no id leaves the client's record in place.
    const ConductRecord stored = fromJson<ConductRecord>(answer.value(u"record"_s).toObject());
    if (stored.id.isEmpty())
        return;
    // Both school and id must match; if the record is no longer in the store, nothing is added.
    for (ConductRecord& r : stores.conduct.records)
        if (r.schoolId == schoolId && r.id == provisionalId) {
            // The whole record is replaced, id included, so from here on the provisional id may no
            // longer find it.
            r = stored;
            return;
        }
}

StoreUndo conductUndo(Stores& stores) {
    // Built before the copy is taken, so the copy is of the register as shown.
    allConductRecords(stores);
    // The counter is saved along with the records so that an undo puts the two back together.
    return StoreUndo::of(stores.conduct.records, stores.conduct.logCounter);
}

} // namespace

// An empty staff id counts as none, so callers have one case to test.
std::optional<QString> actingStaffId(const AppContext& context) {
    const std::optional<AppUser> user = context.user.user();
    if (!user || !user->staffId || user->staffId->isEmpty())
        return std::nullopt;
    return user->staffId;
}

// Takes the input by value because reportedBy is overwritten with the acting user's staff id,
// whatever the caller put there. The returned record carries the provisional id, which the
// service's answer may replace.
std::optional<ConductRecord> logConduct(AppContext& context, ConductInput input) {
    const std::optional<QString> staffId = actingStaffId(context);
    if (!staffId)
        return std::nullopt;
    input.reportedBy = *staffId;
    Stores& stores = context.stores;
    // Must come before logConductRecord; taken later, the copy would already contain the new
    // record and undo nothing.
    StoreUndo undo = conductUndo(stores);
    const std::optional<ConductRecord> logged = logConductRecord(stores, input);
    if (!logged)
        return std::nullopt;
    // Shows the new record at once, before the service has answered.
    context.school.refresh();

    // The date is taken from the logged record and the other fields from the input, so the service
    // gets the date the store settled on.
    const QJsonObject payload{{u"studentId"_s, input.studentId},
                              {u"kind"_s, input.kind},
                              {u"date"_s, logged->date},
                              {u"category"_s, input.category},
                              {u"description"_s, input.description},
                              {u"action"_s, input.action},
                              {u"notifyParent"_s, input.notifyParent}};
    // The answer handler outlives this function. It holds references to the context's own objects,
    // which must exist until the answer comes, and a copy of the record, since logged is a local.
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    const ConductRecord record = *logged;
    context.changes.send(
        {u"conduct-log"_s,
         payload,
         std::move(undo),
         u"Could not log the record"_s,
         [&stores, &school, &toasts, record](const QJsonObject& answer) {
             // Swapped in before the refresh, so the screens redraw with the service's id.
             takeStored(stores, record.schoolId, record.id, answer);
             school.refresh();
             toasts.success(record.kind == u"merit" ? u"Merit recorded"_s : u"Incident logged"_s,
                            record.notifyParent
                                ? u"Flagged for guardian notification — send it from the "
                                  u"register."_s
                                : u"Recorded against this student."_s);
         },
         {}});
    return logged;
}

// Needs an acting staff id, which is stored as the resolver. The incident is looked up in the
// school that is current at the time of the call.
std::optional<ConductRecord> resolveConduct(AppContext& context, const QString& recordId) {
    const std::optional<QString> staffId = actingStaffId(context);
    if (!staffId)
        return std::nullopt;
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = conductUndo(stores);
    const std::optional<ConductRecord> resolved =
        resolveConductRecord(stores, schoolId, recordId, *staffId);
    if (!resolved)
        return std::nullopt;
    context.school.refresh();

    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send({u"conduct-resolve"_s,
                          {{u"id"_s, recordId}},
                          std::move(undo),
                          u"Could not resolve the incident"_s,
                          [&stores, &school, &toasts, resolved](const QJsonObject& answer) {
                              // Uses the school noted in the record, so the answer reaches the
                              // right one even if the user has switched schools meanwhile.
                              takeStored(stores, resolved->schoolId, resolved->id, answer);
                              school.refresh();
                              toasts.success(u"Incident resolved"_s,
                                             resolved->category + u" closed."_s);
                          },
                          {}});
    return resolved;
}

// Does not ask for an acting staff id, unlike logging and resolving. The caller words the second
// line of the toast, which appears once the service has answered.
std::optional<ConductRecord> markConductSent(AppContext& context, const QString& recordId,
                                             const QString& toastDescription) {
    Stores& stores = context.stores;
    const QString schoolId = context.school.school().id;
    StoreUndo undo = conductUndo(stores);
    const std::optional<ConductRecord> sent = markGuardianNotified(stores, schoolId, recordId);
    if (!sent)
        return std::nullopt;
    context.school.refresh();

    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send(
        {u"conduct-notice"_s,
         {{u"id"_s, recordId}},
         std::move(undo),
         u"Could not mark the notice sent"_s,
         [&stores, &school, &toasts, sent, toastDescription](const QJsonObject& answer) {
             takeStored(stores, sent->schoolId, sent->id, answer);
             school.refresh();
             toasts.success(u"Guardian notified"_s, toastDescription);
         },
         {}});
    return sent;
}

// settled runs after the answer has been handled or the request has failed, and may be left empty.
// It suits a caller that must know when the attempt is over, whatever its outcome.
void sendConductSms(AppContext& context, const QString& recordId, std::function<void()> settled) {
    Stores& stores = context.stores;
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    // Read at sending time, so a later switch of school does not misdirect the answer.
    const QString schoolId = school.school().id;
    context.changes.send(
        {u"conduct-notice-sms"_s,
         {{u"id"_s, recordId}},
         StoreUndo{},
         u"SMS not sent"_s,
         [&stores, &school, &toasts, schoolId, recordId, settled](const QJsonObject& answer) {
             // Taken in before notified is looked at, so the campaign is handled for a failed SMS
             // as well.
             const SmsCampaign campaign = takeSentCampaign(stores, answer);
             const bool notified = answer.value(u"notified"_s).toBool();
             if (notified)
                 takeStored(stores, schoolId, recordId, answer);
             school.refresh();
             // first() must not be called on an empty list, hence the test.
             const QString to = campaign.recipients.isEmpty()
                                    ? QString()
                                    : campaign.recipients.first().guardianName + u" ("_s +
                                          campaign.recipients.first().phone + u')';
             // The request can succeed while the SMS fails: with notified false the conduct record
             // stays as it was and the toast gives the service's reason.
             if (notified)
                 toasts.success(u"Guardian notified"_s, u"SMS sent to "_s + to +
                                                            u" and the notice "
                                                            u"marked sent."_s);
             else
                 toasts.error(u"SMS not sent"_s, answer.value(u"failure"_s).toString() +
                                                     u" The notice is still pending."_s);
             if (settled)
                 settled();
         },
         [settled](const ApiError&) {
             // The error itself is not used here; the caller is just told that the attempt has
             // ended.
             if (settled)
                 settled();
         }});
}

} // namespace kitabora
