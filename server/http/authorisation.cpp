#include "server/http/authorisation.h"

#include "core/access/access.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"
#include "server/storage/tablerows.h"

using namespace Qt::StringLiterals;

namespace kitabora {

bool AccessRules::loadSchool(const Database& database, const AppUser& user, Stores& stores) {
    QJsonObject typed;
    for (const QString& table : {u"school_settings"_s, u"allocations"_s}) {
        const TableSpec* spec = database.table(table);
        const auto member = readMember(database, *spec, user.schoolId,
                                       RowFilter{u"school_id"_s, user.schoolId}, nullptr);
        if (!member)
            return false;
        typed.insert(spec->member, *member);
    }
    BootstrapLoad load(stores, QJsonObject{{u"typed"_s, typed}});
    if (!settingsStep().load(load) || !allocationsStep().load(load))
        return false;
    stores.users.users = {user};
    return true;
}

bool AccessRules::can(const Database& database, const AppUser& user, QStringView capability) const {
    Stores stores;
    return loadSchool(database, user, stores) &&
           kitabora::can(stores, userById(stores, user.id), capability);
}

} // namespace kitabora
