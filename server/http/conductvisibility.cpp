#include "server/http/conductvisibility.h"

#include "server/http/authorisation.h"
#include "server/storage/tablerows.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void withholdConductRecords(const Database& database, const AppUser& user, QJsonObject& payload) {
    if (AccessRules().can(database, user, u"nav:conduct"))
        return;
    const TableSpec* table = database.table(u"conduct_records"_s);
    if (!table)
        return;
    const QString section = table->form == TableForm::Raw ? u"raw"_s : u"typed"_s;
    QJsonObject members = payload.value(section).toObject();
    if (!members.contains(table->member))
        return;
    members.insert(table->member, emptyMember(*table));
    payload.insert(section, members);
}

} // namespace kitabora
