#include "server/storage/bootstraprepository.h"

#include "server/storage/tablerows.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString sectionOf(const TableSpec& table) {
    return table.form == TableForm::Raw ? u"raw"_s : u"typed"_s;
}

} // namespace

bool writeBootstrap(Database& database, const QString& schoolId, const QJsonObject& payload,
                    QString* error) {
    for (const TableSpec& table : database.tables()) {
        const QJsonValue member = payload.value(sectionOf(table)).toObject().value(table.member);
        if (!insertMember(database, table, schoolId, member, error))
            return false;
    }
    return true;
}

std::optional<QJsonObject> readBootstrap(const Database& database, const BootstrapScope& scope,
                                         QString* error) {
    QJsonObject typed;
    QJsonObject raw;
    for (const TableSpec& table : database.tables()) {
        QJsonObject& section = table.form == TableForm::Raw ? raw : typed;
        std::optional<RowFilter> filter;
        if (scope.parentUserId) {
            if (table.parentScope == ParentScope::Hidden) {
                section.insert(table.member, emptyMember(table));
                continue;
            }
            if (table.parentScope == ParentScope::OwnUser)
                filter = RowFilter{table.ownUserColumn, *scope.parentUserId};
        }
        const std::optional<QJsonValue> member =
            readMember(database, table, scope.schoolId, filter, error);
        if (!member)
            return std::nullopt;
        section.insert(table.member, *member);
    }
    return QJsonObject{{u"typed"_s, typed}, {u"raw"_s, raw}};
}

} // namespace kitabora
