/*
 * Decides whether a user has a capability from what the database holds at that moment. The
 * school's settings and allocations are written as a small bootstrap payload, the load steps read
 * it into fresh stores, and the shared rules are then asked.
 */
#include "server/http/authorisation.h"

#include "core/access/access.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"
#include "server/storage/tabletext.h"

using namespace Qt::StringLiterals;

namespace kitabora {

bool AccessRules::loadSchool(const Database& database, const AppUser& user, Stores& stores) {
    JsonText payload(8192);
    payload.raw("{\"typed\":{");
    bool first = true;
    for (const QString& table : {u"school_settings"_s, u"allocations"_s}) {
        const TableSpec* described = database.table(table);
        if (!first)
            payload.raw(',');
        first = false;
        // Each table goes under its member name, giving {"typed":{"<member>":...,"<member>":...}},
        // the form handed to the load steps.
        payload.string(described->member.toUtf8());
        payload.raw(':');
        if (!writeMember(payload, database, *described, user.schoolId,
                         RowFilter{u"school_id"_s, user.schoolId}, nullptr))
            return false;
    }
    payload.raw("}}");
    BootstrapLoad load(stores, payload.take());
    if (!settingsStep().load(load) || !allocationsStep().load(load))
        return false;
    // The acting user becomes the only account in the stores, so the userById call in can finds
    // this one.
    stores.users.users = {user};
    return true;
}

bool AccessRules::can(const Database& database, const AppUser& user, QStringView capability) const {
    Stores stores;
    return loadSchool(database, user, stores) &&
           kitabora::can(stores, userById(stores, user.id), capability);
}

} // namespace kitabora
