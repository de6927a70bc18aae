/*
 * Moves a school's whole bootstrap between its JSON form and the database, with the table specs
 * deciding which section and member each table fills. Writing takes the payload apart table by
 * table. Reading comes in two forms, one that builds a JSON object and one that writes the text
 * directly without the object in between. Both apply the same parent rules, so a change to those
 * rules has to be made in both.
 */
#include "server/storage/bootstraprepository.h"

#include "server/storage/tablerows.h"
#include "server/storage/tabletext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString sectionOf(const TableSpec& table) {
    return table.form == TableForm::Raw ? u"raw"_s : u"typed"_s;
}

} // namespace

// Stops at the first table that fails, with the earlier ones already inserted. It opens no
// transaction itself, so the caller must hold one, as seedIfEmpty() does, to undo a partial write.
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
        // Without a parent id the tables are read unfiltered. For a parent, a hidden table is not
        // queried but still appears as an empty member, so the payload keeps its shape; an
        // own-user table is limited to the parent's rows, and other tables are read as for staff.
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
        // One failed table fails the whole read, so a partial bootstrap is never returned as
        // complete.
        if (!member)
            return std::nullopt;
        section.insert(table.member, *member);
    }
    return QJsonObject{{u"typed"_s, typed}, {u"raw"_s, raw}};
}

std::optional<QByteArray> readBootstrapText(const Database& database, const BootstrapScope& scope,
                                            qsizetype expectedBytes, QString* error) {
    // Members in key order within each section, as a parsed object keeps them.
    QList<const TableSpec*> typed, raw;
    for (const TableSpec& table : database.tables())
        (table.form == TableForm::Raw ? raw : typed).append(&table);
    const auto byMember = [](const TableSpec* a, const TableSpec* b) {
        return a->member < b->member;
    };
    std::stable_sort(typed.begin(), typed.end(), byMember);
    std::stable_sort(raw.begin(), raw.end(), byMember);

    // Asks for an eighth more than expected plus 4096 bytes: for 800000 that is 800000 + 100000 +
    // 4096 = 904096, which leaves room for a school that has grown since the size was taken.
    JsonText out(expectedBytes + expectedBytes / 8 + 4096);
    // Taken before the first table and held until the function returns, so both sections are read
    // under the same snapshot.
    const ReadSnapshot snapshot(database);
    const auto section = [&](const QList<const TableSpec*>& tables) {
        out.raw('{');
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const TableSpec& table = *tables[i];
            // The comma is written ahead of each member but the first, so the `continue` for a
            // hidden table cannot leave a stray or missing one.
            if (i > 0)
                out.raw(',');
            out.string(table.member.toUtf8());
            out.raw(':');
            std::optional<RowFilter> filter;
            if (scope.parentUserId) {
                if (table.parentScope == ParentScope::Hidden) {
                    // Tables kept by school are objects and the others arrays, so the empty form
                    // has to match what a client expects of that member.
                    out.raw(table.form == TableForm::TypedBySchool ? "{}" : "[]");
                    continue;
                }
                if (table.parentScope == ParentScope::OwnUser)
                    filter = RowFilter{table.ownUserColumn, *scope.parentUserId};
            }
            if (!writeMember(out, database, table, scope.schoolId, filter, error))
                return false;
        }
        out.raw('}');
        return true;
    };
    // "raw" goes before "typed" to follow the same key order as the members. If a section fails,
    // the text written so far is dropped with `out`.
    out.raw("{\"raw\":");
    if (!section(raw))
        return std::nullopt;
    out.raw(",\"typed\":");
    if (!section(typed))
        return std::nullopt;
    out.raw('}');
    return out.take();
}

} // namespace kitabora
