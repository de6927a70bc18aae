/*
 * Changes the lock flag of one assessment after checking that the school has it and that it was
 * not made by a teacher. Both statements run in one transaction, and each early return leaves it
 * uncommitted.
 */
#include "server/storage/assessmentlocks.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kitabora {

LockOutcome storeAssessmentLock(Database& database, const QString& schoolId,
                                const QString& assessmentId, bool locked, QString* error) {
    Transaction transaction(database);
    if (!transaction.isActive()) {
        if (error)
            *error = u"Cannot start a transaction"_s;
        return LockOutcome::Failed;
    }
    QSqlQuery find(database.connection());
    find.prepare(u"SELECT created_by FROM assessments "
                 u"WHERE owner_school_id = ? AND school_id = ? AND id = ?"_s);
    // The school is bound twice, as owner and as school, so an assessment stored under another
    // school is not found and counts as unknown.
    find.addBindValue(schoolId);
    find.addBindValue(schoolId);
    find.addBindValue(assessmentId);
    if (!database.exec(find, error))
        return LockOutcome::Failed;
    if (!find.next())
        return LockOutcome::UnknownAssessment;
    // NULL and an empty text both mean that no teacher created it; any other value, such as a
    // user's id, refuses the lock.
    if (!find.isNull(0) && !find.value(0).toString().isEmpty())
        return LockOutcome::TeacherCreated;
    // Closes the SELECT before the same connection updates the table, since an open result can get
    // in the way of the update or the commit on some databases.
    find.finish();

    QSqlQuery update(database.connection());
    update.prepare(u"UPDATE assessments SET is_locked = ? "
                   u"WHERE owner_school_id = ? AND school_id = ? AND id = ?"_s);
    update.addBindValue(locked);
    update.addBindValue(schoolId);
    update.addBindValue(schoolId);
    update.addBindValue(assessmentId);
    if (!database.exec(update, error) || !transaction.commit(error))
        return LockOutcome::Failed;
    return LockOutcome::Stored;
}

} // namespace kitabora
