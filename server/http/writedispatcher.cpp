/*
 * Takes a write from its request to a committed transaction. dispatch() finds the kind, checks the
 * write id and parses the body; apply() then raises the school's version, runs the kind on a copy
 * of the school's stores and stores the difference between the two as rows. The audit row and the
 * remembered answer join the same transaction, so they exist only if the change does. The shared
 * school states are updated only after the commit.
 */
#include "server/http/writedispatcher.h"

#include "core/academics/marks.h"
#include "core/store/payload.h"
#include "server/http/endpoints.h"
#include "server/storage/tablerows.h"
#include "server/storage/writelog.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

ApiReply badRequest(const QString& message) {
    return ApiReply::error(400, u"bad_request"_s, message);
}

// A payload lacking the section or the member gives an undefined value here, not an error.
const QJsonValue memberOf(const QJsonObject& payload, const TableSpec& table) {
    const QString section = table.form == TableForm::Raw ? u"raw"_s : u"typed"_s;
    return payload.value(section).toObject().value(table.member);
}

} // namespace

// Without the header the result is nullopt and an empty writeId, which apply() takes as "do not
// remember this write". On a refusal *writeId is left untouched.
std::optional<ApiReply> writeIdOf(const ApiRequest& request, QString* writeId) {
    const QByteArray id = request.header("X-Kitabora-Write-Id");
    static const QRegularExpression shape(u"^[A-Za-z0-9{}_-]{1,80}$"_s);
    if (!id.isEmpty() && !shape.match(QString::fromLatin1(id)).hasMatch())
        return badRequest(u"The write id must be 1 to 80 letters, digits, dashes or braces"_s);
    *writeId = QString::fromLatin1(id);
    return std::nullopt;
}

void WriteDispatcher::add(WriteKind kind) {
    m_kinds.append(std::move(kind));
}

// The pointer leads into m_kinds, so a later add() may invalidate it. If two kinds share a name,
// the one added first is found.
const WriteKind* WriteDispatcher::kind(const QString& name) const {
    for (const WriteKind& k : m_kinds)
        if (k.name == name)
            return &k;
    return nullptr;
}

ApiReply WriteDispatcher::dispatch(Database& database, const ApiRequest& request,
                                   const AppUser& user, const QString& name) {
    const WriteKind* found = kind(name);
    if (!found)
        return ApiReply::error(404, u"not_found"_s, u"No such kind of write: "_s + name);
    QString writeId;
    if (const std::optional<ApiReply> refusal = writeIdOf(request, &writeId))
        return *refusal;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return badRequest(u"The body is not valid JSON: "_s + parseError.errorString());
    if (!doc.isObject())
        return badRequest(u"The body must be a JSON object"_s);
    return apply(database, *found, user, doc.object(), writeId);
}

ApiReply WriteDispatcher::apply(Database& database, const WriteKind& kind, const AppUser& user,
                                const QJsonObject& body, const QString& writeId) {
    const QString what = u"Storing the write "_s + kind.name;
    QString error;
    // Every return before the commit rolls back, including the raised version, so a refused write
    // leaves no gap in the version numbers.
    Transaction transaction(database, Transaction::Kind::Write);
    if (!transaction.isActive())
        return storageFailure(what, u"no write transaction"_s);

    if (!writeId.isEmpty()) {
        // The lookup is per user and write id. An empty result means "not applied yet" only while
        // error is empty too; otherwise the read itself failed.
        if (const auto applied = appliedWrite(database, user.id, writeId, &error))
            return ApiReply::json(applied->answer, applied->status);
        if (!error.isEmpty())
            return storageFailure(what, error);
    }

    // Raising the version first takes the school's write lock on every
    // database; the stored rows are then those of the version before it.
    const std::optional<qint64> version = raiseSchoolVersion(database, user.schoolId, &error);
    if (!version)
        return storageFailure(what, error);
    // If the version was just raised from 7 to 8, the state asked for is 7, the one the stored
    // rows still match.
    const std::optional<SchoolState> state =
        m_states.at(database, user.schoolId, *version - 1, &error);
    if (!state)
        return storageFailure(what, error);

    // The kind works on a copy, because the state from m_states may be in use by other threads and
    // is also the "before" side of the comparison below.
    auto stores = std::make_shared<Stores>(*state->stores);
    WriteRequest write{user, body, *stores, database, {}, {}, {}, {}, {}};
    if (std::optional<ApiReply> refusal = kind.apply(write))
        return *refusal;

    AuditEntry audit{user.schoolId, user.id,      kind.name,  writeId,
                     write.records, write.before, write.after};
    // Only the tables the kind lists are compared. A change the kind makes to another table would
    // reach the kept stores but not the database, so its list must be complete.
    const QJsonObject before = bootstrapPayloadOf(*state->stores, user.schoolId, kind.tables);
    const QJsonObject after = bootstrapPayloadOf(*stores, user.schoolId, kind.tables);
    for (const QString& tableName : kind.tables) {
        const TableSpec* table = database.table(tableName);
        if (!table)
            return storageFailure(what, u"unknown table "_s + tableName);
        MemberChanges changes;
        if (!storeMemberChanges(database, *table, user.schoolId, memberOf(before, *table),
                                memberOf(after, *table), &changes, &error))
            return storageFailure(what, error);
        // Added to what the kind itself reported in write.records, so the audit row covers both
        // ways of writing.
        audit.records += changes.records;
        if (!changes.before.isEmpty())
            audit.before.insert(tableName, changes.before);
        if (!changes.after.isEmpty())
            audit.after.insert(tableName, changes.after);
    }

    // This is the answer stored for retries; the shownOnce members are left out of it and join the
    // reply only after the commit.
    const QJsonObject answer = write.answer.isEmpty() ? QJsonObject{{u"ok"_s, true}} : write.answer;
    if (!recordAudit(database, audit, &error) ||
        (!writeId.isEmpty() &&
         !recordAppliedWrite(database, user.id, writeId, kind.name, {200, answer}, &error)) ||
        !transaction.commit(&error)) {
        // After a failure this late the school's state is dropped, so the next use has to obtain
        // it afresh.
        m_states.forget(user.schoolId);
        return storageFailure(what, error);
    }
    // Shared from here on by threads that only read it.
    prepareMarksForReaders(*stores);
    // Kept only after the commit, so no reader sees a state the database lacks. The move empties
    // stores, so it must not be used below.
    m_states.keep(user.schoolId, {*version, std::move(stores)});
    if (m_committed)
        m_committed(user.schoolId);
    QJsonObject reply = answer;
    for (auto it = write.shownOnce.constBegin(); it != write.shownOnce.constEnd(); ++it)
        reply.insert(it.key(), it.value());
    return ApiReply::json(reply);
}

} // namespace kitabora
