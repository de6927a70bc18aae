/*
 * Decides who may read or change a mark sheet, from the user's permissions and teaching
 * allocations. Whoever may enter marks on a sheet may also read it.
 */
#include "core/academics/markaccess.h"

#include "core/access/access.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

bool canReadAllMarkSheets(const Stores& stores, const AppUser* user) {
    // Assessment oversight is the principal's and the deputy's.
    return can(stores, user, u"nav:assessments");
}

bool canEnterMarks(const Stores& stores, const AppUser* user, const QString& subjectId,
                   const QString& streamId) {
    // The order of the tests matters: user and staffId are both dereferenced further on. A user
    // without a staff id has nothing to match against an allocation.
    if (!user || !user->staffId || !can(stores, user, u"nav:mark-entry"))
        return false;
    for (const TeachingAllocation& a : teachingAllocations(stores, user->schoolId))
        if (a.staffId == *user->staffId && a.subjectId == subjectId && a.streamId == streamId)
            return true;
    return false;
}

bool canReadMarkSheet(const Stores& stores, const AppUser* user, const QString& subjectId,
                      const QString& streamId) {
    return canReadAllMarkSheets(stores, user) || canEnterMarks(stores, user, subjectId, streamId);
}

} // namespace kitabora
