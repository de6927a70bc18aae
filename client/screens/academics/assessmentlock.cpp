#include "client/screens/academics/assessmentlock.h"

#include "client/api/apiclient.h"
#include "client/frame/appcontext.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

bool setAssessmentLock(AppContext& context, const QString& id, bool locked) {
    if (!setAssessmentLock(context.stores, id, locked))
        return false;
    // Fire and forget: a failed mirror is swallowed by postWrite, never shown.
    context.api.postWrite(u"assessments"_s, QJsonObject{{u"id"_s, id}, {u"isLocked"_s, locked}});
    return true;
}

} // namespace kitabora
