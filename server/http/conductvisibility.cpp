/*
 * Decides by role who may read conduct records, and empties them in a finished bootstrap answer
 * for users who may not.
 */
#include "server/http/conductvisibility.h"

#include "core/access/roles.h"
#include "server/storage/tablerows.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

bool readsConductRecords(const AppUser& user) {
    // Opening the register depends on the role alone.
    return roleGrants(user.role, u"nav:conduct");
}

QByteArray withoutConductRecords(const Database& database, const QByteArray& payload) {
    const TableSpec* table = database.table(u"conduct_records"_s);
    if (!table)
        return payload;
    QJsonObject answer = QJsonDocument::fromJson(payload).object();
    // The table's form tells which half of the answer holds its member.
    const QString section = table->form == TableForm::Raw ? u"raw"_s : u"typed"_s;
    QJsonObject members = answer.value(section).toObject();
    members.insert(table->member, emptyMember(*table));
    // toObject() gave a copy, so the changed section has to be put back into the answer.
    answer.insert(section, members);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace kitabora
