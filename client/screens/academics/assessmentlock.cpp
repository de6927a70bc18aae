/*
 * Changes the lock in the local store first and then queues the same change for the service, so
 * callers see the new state without waiting for an answer.
 */
#include "client/screens/academics/assessmentlock.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/session/schoolcontext.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

bool setAssessmentLock(AppContext& context, const QString& id, bool locked,
                       std::function<void()> accepted) {
    // Taken before the store is touched, so that it captures the earlier lock state.
    StoreUndo undo = StoreUndo::of(context.stores.assessments.formal);
    // This is the overload that takes the stores, not a recursive call.
    if (!setAssessmentLock(context.stores, id, locked))
        return false;
    context.changes.send(
        {u"assessments"_s,
         QJsonObject{{u"id"_s, id}, {u"isLocked"_s, locked}},
         std::move(undo),
         locked ? u"Could not lock the assessment"_s : u"Could not unlock the assessment"_s,
         [accepted = std::move(accepted)](const QJsonObject&) {
             if (accepted)
                 accepted();
         },
         {}});
    return true;
}

} // namespace kitabora
