#include "server/storage/schema.h"

#include "core/store/payload.h"
#include "core/util/wire.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

ColumnType typeFromLetter(QStringView letter)
{
    if (letter == u"i")
        return ColumnType::Integer;
    if (letter == u"n")
        return ColumnType::Number;
    if (letter == u"b")
        return ColumnType::Bool;
    if (letter == u"j")
        return ColumnType::Json;
    return ColumnType::Text;
}

// Columns written compactly: "name[=jsonKey][:type]" separated by spaces,
// type one of t (text, the default), i (integer), n (number), b (yes/no),
// j (nested list or record kept as JSON text). The key is the camelCase of
// the column unless one is given.
QList<ColumnSpec> columns(QStringView definition)
{
    QList<ColumnSpec> result;
    for (QStringView token : definition.split(u' ', Qt::SkipEmptyParts)) {
        ColumnSpec c;
        const qsizetype colon = token.indexOf(u':');
        if (colon >= 0) {
            c.type = typeFromLetter(token.mid(colon + 1));
            token = token.left(colon);
        }
        const qsizetype equals = token.indexOf(u'=');
        c.name = (equals >= 0 ? token.left(equals) : token).toString();
        if (equals >= 0)
            c.key = token.mid(equals + 1).toString();
        else
            c.key = toCamelKey(c.name);
        result.append(c);
    }
    return result;
}

TableSpec typed(QString name, QString member, ParentScope scope, QStringView definition,
                TableForm form = TableForm::TypedList)
{
    TableSpec t;
    t.name = std::move(name);
    t.member = std::move(member);
    t.form = form;
    t.parentScope = scope;
    t.columns = columns(definition);
    return t;
}

// Raw columns that are not text. Money columns (ending in _kes) are numbers.
ColumnType rawColumnType(const QString& column)
{
    static constexpr std::array numbers{u"days", u"submitted", u"total", u"term_number", u"year",
                                        u"present", u"absent", u"late", u"capacity",
                                        u"bed_number", u"columns_per_row", u"recipients",
                                        u"segments", u"copies", u"available", u"quantity",
                                        u"reorder_level", u"position", u"term"};
    static constexpr std::array flags{u"notify_parent", u"pinned"};
    if (column.endsWith(u"_kes") || std::find(numbers.begin(), numbers.end(), column) != numbers.end())
        return ColumnType::Number;
    if (std::find(flags.begin(), flags.end(), column) != flags.end())
        return ColumnType::Bool;
    return ColumnType::Text;
}

TableSpec raw(const RawTableColumns& wire)
{
    TableSpec t;
    t.name = wire.table;
    t.member = wire.table;
    t.form = TableForm::Raw;
    if (wire.table == u"announcements") {
        t.parentScope = ParentScope::Shared;
    } else if (wire.table == u"app_users") {
        t.parentScope = ParentScope::OwnUser;
        t.ownUserColumn = u"id"_s;
    } else if (wire.table == u"user_assignments") {
        t.parentScope = ParentScope::OwnUser;
        t.ownUserColumn = u"user_id"_s;
    }
    for (const QString& column : wire.columns)
        t.columns.append({column, column, rawColumnType(column)});
    return t;
}

QList<TableSpec> typedTables()
{
    const auto shared = ParentScope::Shared;
    const auto hidden = ParentScope::Hidden;
    return {
        typed(u"schools"_s, u"schools"_s, shared,
              u"id name code type motto county address phone email"),
        typed(u"academic_years"_s, u"academicYears"_s, shared,
              u"id school_id year:i is_current:b"),
        typed(u"terms"_s, u"terms"_s, shared,
              u"id school_id year:i number:i start_date end_date is_current:b"),
        typed(u"campuses"_s, u"campuses"_s, shared, u"id school_id name address is_main:b"),
        typed(u"departments"_s, u"departments"_s, shared,
              u"id school_id name head staff_count:i"),
        typed(u"classes"_s, u"classes"_s, shared,
              u"id school_id name level class_teacher students:i"),
        typed(u"streams"_s, u"streams"_s, shared,
              u"id school_id class_id name class_teacher students:i"),
        typed(u"school_settings"_s, u"settings"_s, shared,
              u"school_id expected_start_time parent_portal_enabled:b notifications:j "
              u"exam_clearance:j boarding_enabled:b",
              TableForm::TypedBySchool),
        typed(u"grading_scales"_s, u"grading"_s, shared, u"school_id system bands:j",
              TableForm::TypedBySchool),
        typed(u"staff"_s, u"staff"_s, hidden,
              u"id school_id staff_no name role department position phone email "
              u"employment_type tsc_number subjects:j join_date status"),
        typed(u"students"_s, u"students"_s, hidden,
              u"id school_id admission_no name gender class_name stream date_of_birth "
              u"admission_date status county guardians:j medical:j residence "
              u"fee_balance_kes=feeBalance:n"),
        typed(u"subjects"_s, u"subjects"_s, hidden,
              u"id school_id name code department level teacher papers:j"),
        typed(u"allocations"_s, u"allocations"_s, hidden,
              u"id school_id staff_id subject_id class_id stream_id"),
        typed(u"assessments"_s, u"assessments"_s, hidden,
              u"id school_id term_id name type weight:n max_score:n is_locked:b date "
              u"subject_id stream_id created_by practice_only:b topic"),
    };
}

} // namespace

const ColumnSpec* TableSpec::column(const QString& columnName) const
{
    for (const ColumnSpec& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QList<TableSpec> schemaTables()
{
    QList<TableSpec> tables = typedTables();
    // The raw tables are exactly the wire tables core writes and reads.
    for (const RawTableColumns& wire : rawTableColumns())
        tables.append(raw(wire));
    return tables;
}

} // namespace kitabora
