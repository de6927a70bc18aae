/*
 * Keeps each school's marks and mark submissions in two tables and loads them back into its
 * stores. A seed goes through appendStoredMarks(), loadStoredMarks() reads everything back, and
 * later changes go through storeMarkRows() and storeSubmission(), which try an UPDATE first and
 * INSERT when no row matched. A mark is found by school and position, a submission by school and
 * id. The functions open no transaction themselves, so the caller's transaction is what makes
 * several statements one change.
 */
#include "server/storage/marktables.h"

#include "core/academics/marks.h"
#include "core/store/stores.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Columns after school_id and position, in the order of the statements below.
constexpr qsizetype kMarkValues = 9;
// The id plus the eight values of bindSubmission(). With school_id and row_order an inserted row
// has 11 placeholders.
constexpr qsizetype kSubmissionValues = 9;
// Rows per INSERT while seeding: few statements, and well inside every
// database's limit on bound values.
constexpr qsizetype kRowsPerInsert = 50;

// An absent text becomes a null variant of string type, which is bound as SQL NULL; optionalOf()
// turns it back into an absent value on reading.
QVariant nullable(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

std::optional<QString> optionalOf(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// For 2 rows of 3 values this gives "(?, ?, ?), (?, ?, ?)". rows must be at least 1, since an
// empty VALUES list is not valid SQL.
QString placeholders(qsizetype rows, qsizetype values) {
    QStringList one(values, u"?"_s);
    const QString row = u'(' + one.join(u", "_s) + u')';
    return QStringList(rows, row).join(u", "_s);
}

// Binds the first eight columns of insertMarks() in order; bindMarkStamps() must follow at once
// for the last three. Binding is by position, so a changed column order has to change in both
// places.
void bindMark(QSqlQuery& query, const QString& schoolId, qsizetype position, const Mark& m) {
    query.addBindValue(schoolId);
    query.addBindValue(position);
    query.addBindValue(m.id);
    query.addBindValue(m.assessmentId);
    query.addBindValue(m.subjectId);
    query.addBindValue(m.studentId);
    query.addBindValue(nullable(m.paperCode));
    query.addBindValue(m.score);
}

// Kept apart from bindMark() because the UPDATE in storeMarkRows() rewrites these three columns
// but not the ones that identify the mark.
void bindMarkStamps(QSqlQuery& query, const Mark& m) {
    query.addBindValue(m.enteredBy);
    query.addBindValue(m.enteredAt);
    query.addBindValue(nullable(m.editedAt));
}

// The order fits both the SET list of the UPDATE and the INSERT columns after id. The school and
// the id are left to the caller, as they come last in the one and first in the other.
void bindSubmission(QSqlQuery& query, const MarkSubmission& s) {
    query.addBindValue(s.assessmentId);
    query.addBindValue(s.subjectId);
    query.addBindValue(s.streamId);
    query.addBindValue(s.staffId);
    query.addBindValue(s.submittedAt);
    query.addBindValue(s.status);
    query.addBindValue(nullable(s.unlockedBy));
    query.addBindValue(nullable(s.unlockedAt));
}

// With no rows MAX is NULL and COALESCE gives 0; with positions 0 to 4 the answer is 5. The table
// name is joined into the SQL text, so it must be a fixed name from the code. The number is only
// reserved once its row is written, so the read and the insert belong in one write transaction.
std::optional<qint64> nextPosition(const Database& database, const QString& table,
                                   const QString& schoolId, QString* error) {
    QSqlQuery query(database.connection());
    query.prepare(u"SELECT COALESCE(MAX(row_order) + 1, 0) FROM "_s + table +
                  u" WHERE school_id = ?"_s);
    query.addBindValue(schoolId);
    if (!database.exec(query, error) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

QString insertMarks() {
    return u"INSERT INTO marks (school_id, row_order, id, assessment_id, "
           u"subject_id, student_id, paper_code, score, entered_by, entered_at, "
           u"edited_at) VALUES "_s;
}
QString insertSubmission() {
    return u"INSERT INTO mark_submissions (school_id, row_order, id, assessment_id, subject_id, "
           u"stream_id, staff_id, submitted_at, status, unlocked_by, unlocked_at) VALUES "_s;
}

} // namespace

bool ensureMarkTables(Database& database, QString* error) {
    // Only the score's type differs by dialect; the other columns are spelled out the same for
    // both databases.
    const QString number = database.dialect().columnType(ColumnType::Number);
    const QStringList statements{
        u"CREATE TABLE IF NOT EXISTS marks (school_id TEXT NOT NULL, row_order INTEGER NOT NULL, "
        u"id TEXT NOT NULL, assessment_id TEXT NOT NULL, subject_id TEXT NOT NULL, student_id "
        u"TEXT NOT NULL, paper_code TEXT, score %1 NOT NULL, entered_by TEXT NOT NULL, "
        u"entered_at TEXT NOT NULL, edited_at TEXT, PRIMARY KEY (school_id, row_order))"_s.arg(
            number),
        u"CREATE INDEX IF NOT EXISTS marks_by_sheet ON marks (school_id, assessment_id, "
        u"subject_id)"_s,
        u"CREATE TABLE IF NOT EXISTS mark_submissions (school_id TEXT NOT NULL, row_order INTEGER "
        u"NOT NULL, id TEXT NOT NULL, assessment_id TEXT NOT NULL, subject_id TEXT NOT NULL, "
        u"stream_id TEXT NOT NULL, staff_id TEXT NOT NULL, submitted_at TEXT NOT NULL, status "
        u"TEXT NOT NULL, unlocked_by TEXT, unlocked_at TEXT, PRIMARY KEY (school_id, id))"_s,
    };
    for (const QString& statement : statements)
        if (!database.exec(statement, error))
            return false;
    return true;
}

bool appendStoredMarks(Database& database, const QString& schoolId, const QList<Mark>& marks,
                       const QList<MarkSubmission>& submissions, QString* error) {
    // Positions continue from the school's highest. With 3 marks stored and 120 given, first is 3,
    // the batches hold 50, 50 and 20 rows, and the new positions run from 3 to 122.
    const std::optional<qint64> first = nextPosition(database, u"marks"_s, schoolId, error);
    if (!first)
        return false;
    for (qsizetype from = 0; from < marks.size(); from += kRowsPerInsert) {
        const qsizetype count = std::min(kRowsPerInsert, marks.size() - from);
        QSqlQuery query(database.connection());
        // Prepared again for each batch because the last may be shorter. A full batch binds 50 *
        // 11 = 550 values.
        query.prepare(insertMarks() + placeholders(count, 2 + kMarkValues));
        for (qsizetype i = from; i < from + count; ++i) {
            // i counts through the whole list, not the batch, so positions run on across
            // statements.
            bindMark(query, schoolId, *first + i, marks.at(i));
            bindMarkStamps(query, marks.at(i));
        }
        if (!database.exec(query, error))
            return false;
    }
    // Each submission is stored under its own schoolId, not the parameter, and one whose id is
    // already stored is updated in place.
    for (const MarkSubmission& s : submissions)
        if (!storeSubmission(database, s, error))
            return false;
    return true;
}

bool loadStoredMarks(const Database& database, const QString& schoolId, Stores& stores,
                     QString* error) {
    // Both lists are read in full before loadMarks() is called, so a failed query returns with the
    // stores untouched.
    QList<Mark> marks;
    {
        QSqlQuery query(database.connection());
        query.setForwardOnly(true);
        // The order matters beyond display: storeMarkRows() uses an index in the store as
        // row_order, so the list has to come back in position order, counted from 0 without gaps.
        query.prepare(u"SELECT id, assessment_id, subject_id, student_id, paper_code, score, "
                      u"entered_by, entered_at, edited_at FROM marks WHERE school_id = ? ORDER "
                      u"BY row_order"_s);
        query.addBindValue(schoolId);
        if (!database.exec(query, error))
            return false;
        while (query.next()) {
            Mark m;
            m.id = query.value(0).toString();
            m.schoolId = schoolId;
            m.assessmentId = query.value(1).toString();
            m.subjectId = query.value(2).toString();
            m.studentId = query.value(3).toString();
            m.paperCode = optionalOf(query.value(4));
            m.score = query.value(5).toDouble();
            m.enteredBy = query.value(6).toString();
            m.enteredAt = query.value(7).toString();
            m.editedAt = optionalOf(query.value(8));
            marks.append(std::move(m));
        }
    }
    QList<MarkSubmission> submissions;
    {
        QSqlQuery query(database.connection());
        query.setForwardOnly(true);
        query.prepare(u"SELECT id, assessment_id, subject_id, stream_id, staff_id, submitted_at, "
                      u"status, unlocked_by, unlocked_at FROM mark_submissions WHERE school_id = ? "
                      u"ORDER BY row_order"_s);
        query.addBindValue(schoolId);
        if (!database.exec(query, error))
            return false;
        // The braces fill MarkSubmission by member order, with schoolId second, so the column
        // numbers lag one behind the members after it.
        while (query.next())
            submissions.append({query.value(0).toString(), schoolId, query.value(1).toString(),
                                query.value(2).toString(), query.value(3).toString(),
                                query.value(4).toString(), query.value(5).toString(),
                                query.value(6).toString(), optionalOf(query.value(7)),
                                optionalOf(query.value(8))});
    }
    loadMarks(stores, marks, submissions);
    return true;
}

// Each position is both an index into store.rows and the row_order in the table, so it must be a
// valid index. A position listed twice just updates the same row again, and an empty list succeeds
// without a statement.
bool storeMarkRows(Database& database, const QString& schoolId, const MarkStore& store,
                   const QList<qsizetype>& positions, QString* error) {
    for (const qsizetype position : positions) {
        const Mark m = markFromRow(store, store.rows.at(position));
        QSqlQuery update(database.connection());
        update.prepare(u"UPDATE marks SET score = ?, entered_by = ?, entered_at = ?, edited_at = ? "
                       u"WHERE school_id = ? AND row_order = ?"_s);
        update.addBindValue(m.score);
        // The score, then the three stamps, then the two WHERE values: the order of the question
        // marks above.
        bindMarkStamps(update, m);
        update.addBindValue(schoolId);
        update.addBindValue(position);
        if (!database.exec(update, error))
            return false;
        // SQLite and PostgreSQL count matched rows even when the values do not change, so zero
        // means the mark is not stored yet and has to be inserted.
        if (update.numRowsAffected() > 0)
            continue;
        QSqlQuery insert(database.connection());
        insert.prepare(insertMarks() + placeholders(1, 2 + kMarkValues));
        bindMark(insert, schoolId, position, m);
        bindMarkStamps(insert, m);
        if (!database.exec(insert, error))
            return false;
    }
    return true;
}

bool storeSubmission(Database& database, const MarkSubmission& s, QString* error) {
    QSqlQuery update(database.connection());
    update.prepare(u"UPDATE mark_submissions SET assessment_id = ?, subject_id = ?, stream_id = ?, "
                   u"staff_id = ?, submitted_at = ?, status = ?, unlocked_by = ?, unlocked_at = ? "
                   u"WHERE school_id = ? AND id = ?"_s);
    bindSubmission(update, s);
    update.addBindValue(s.schoolId);
    update.addBindValue(s.id);
    if (!database.exec(update, error))
        return false;
    // An updated submission keeps its row_order, and so its place when loaded.
    if (update.numRowsAffected() > 0)
        return true;
    // Only a new submission needs a position: the school's first gets 0, later ones the highest
    // plus one.
    const std::optional<qint64> position =
        nextPosition(database, u"mark_submissions"_s, s.schoolId, error);
    if (!position)
        return false;
    QSqlQuery insert(database.connection());
    insert.prepare(insertSubmission() + placeholders(1, 2 + kSubmissionValues));
    insert.addBindValue(s.schoolId);
    insert.addBindValue(*position);
    insert.addBindValue(s.id);
    bindSubmission(insert, s);
    return database.exec(insert, error);
}

} // namespace kitabora
