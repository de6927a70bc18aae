/*
 * Sends the user's changes to the service one at a time and turns each answer into callbacks, a
 * rollback or a toast. send() queues a change, attempt() posts it and handles the answer, and
 * finished() drops the front entry and starts the next. The front of m_queue is therefore the
 * write in flight, and it stays there through a retry.
 */
#include "client/frame/changes.h"

#include "client/api/apiclient.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"

#include <QScopeGuard>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace kitabora {

Changes::Changes(ApiClient& api, SchoolContext& school, Toasts& toasts, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_school(school)
    , m_toasts(toasts) {}

void Changes::send(Change change) {
    ++m_pending;
    m_queue.push_back({std::make_shared<Change>(std::move(change)),
                       QUuid::createUuid().toString(QUuid::WithoutBraces)});
    // A size of 1 means nothing was in flight. A change sent from inside a callback still finds
    // the answered one at the front, so it waits for finished().
    if (m_queue.size() == 1)
        attempt(m_queue.front().change, m_queue.front().writeId, 1);
}

void Changes::finished() {
    m_queue.pop_front();
    if (!m_queue.empty())
        attempt(m_queue.front().change, m_queue.front().writeId, 1);
}

void Changes::attempt(std::shared_ptr<Change> change, const QString& writeId, int attempt) {
    m_api.postWrite(this, change->kind, change->payload, writeId,
                    [this, change, writeId, attempt](const ApiResult& result) {
                        const bool unreachable = result.error && result.error->status == 0;
                        // The retry returns before m_pending drops, so the change still counts
                        // once. If attempt 2 is unreachable too, it falls through to the refusal
                        // path below.
                        if (unreachable && attempt == 1) {
                            this->attempt(change, writeId, 2);
                            return;
                        }
                        --m_pending;
                        // The next write goes once this one's callbacks ran.
                        const auto next = qScopeGuard([this] { finished(); });
                        if (result.ok()) {
                            if (change->accepted)
                                change->accepted(result.value.toObject());
                            Q_EMIT settled(change->kind, true);
                            return;
                        }
                        const ApiError error =
                            result.error.value_or(ApiError{0, u"error"_s, result.errorMessage()});
                        change->undo.restore();
                        m_school.refresh();
                        m_toasts.error(change->failureTitle, error.message);
                        if (change->refused)
                            change->refused(error);
                        Q_EMIT settled(change->kind, false);
                    });
}

} // namespace kitabora
