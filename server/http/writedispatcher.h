#pragma once

#include "core/access/users.h"
#include "server/http/apimessage.h"
#include "server/storage/database.h"
#include "server/storage/schoolstates.h"

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace kitabora {

// What a write kind works with: the acting user, the body, and the user's
// school as the database holds it, in core's stores. The kind changes those
// stores with core's own mutators (the same code the client ran); the
// dispatcher then stores exactly the rows that changed.
struct WriteRequest {
    const AppUser& user;
    const QJsonObject& body;
    Stores& stores;
    // The open write transaction, for records kept beside the bootstrap
    // tables; a kind that writes here names what it changed in `records`.
    Database& database;
    // The answer the client receives; {"ok": true} when left empty. Numbers
    // the service allocated (receipt numbers, ids) go here.
    QJsonObject answer;
    QStringList records;
    // For those records: table -> rows as they were and as they are now,
    // for the audit trail.
    QJsonObject before;
    QJsonObject after;
    // Members of the answer given to this request only: never kept for a
    // retried write id (a one-time password is shown once, stored nowhere).
    QJsonObject shownOnce;
};

// One kind of write, POST /api/writes/<name>: `apply` checks the body
// (PayloadReader), decides whether this user may make the change (403, or
// 404 for another school's record, as if it did not exist), and makes it.
// A returned reply refuses the write and nothing is stored.
struct WriteKind {
    QString name;
    QStringList tables; // the bootstrap tables whose rows it may change
    std::function<std::optional<ApiReply>(WriteRequest&)> apply;
};

// Runs every accepted write the same way: in one write transaction, once
// per write id ("X-Kitabora-Write-Id"; a retry gets the first answer and
// changes nothing), on a copy of the school's stores, storing the rows that
// changed, raising the school's version and adding one audit row.
class WriteDispatcher {
public:
    explicit WriteDispatcher(SchoolStates& states)
        : m_states(states) {}

    void add(WriteKind kind);
    const WriteKind* kind(const QString& name) const;

    // POST /api/writes/<name>.
    ApiReply dispatch(Database& database, const ApiRequest& request, const AppUser& user,
                      const QString& name);
    // The same for endpoints of their own (marks) with an already parsed body.
    ApiReply apply(Database& database, const WriteKind& kind, const AppUser& user,
                   const QJsonObject& body, const QString& writeId);

    // Called after a write to a school commits (the bootstrap answers of
    // that school are out of date from then on).
    void setCommittedHook(std::function<void(const QString& schoolId)> hook) {
        m_committed = std::move(hook);
    }

private:
    SchoolStates& m_states;
    QList<WriteKind> m_kinds;
    std::function<void(const QString&)> m_committed;
};

// The write id a request carries, or an empty text; a malformed id is a 400.
std::optional<ApiReply> writeIdOf(const ApiRequest& request, QString* writeId);

} // namespace kitabora
