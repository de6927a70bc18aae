#pragma once

#include "client/api/apierror.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kitabora {

class ApiClient;
class SchoolContext;
class Toasts;

// What a change replaced in the stores, to put back when the school service
// refuses it: copies of whole store members, taken before the change. Qt's
// lists are shared until written, so a copy costs little until it is needed.
class StoreUndo {
public:
    template <typename... Members> static StoreUndo of(Members&... members) {
        StoreUndo undo;
        (undo.keep(members), ...);
        return undo;
    }
    template <typename Member> void keep(Member& member) {
        m_restores.push_back([&member, copy = member]() mutable { member = std::move(copy); });
    }
    void restore() {
        for (const auto& r : m_restores)
            r();
    }

private:
    std::vector<std::function<void()>> m_restores;
};

// One change a user made, already applied to the stores by the screen.
struct Change {
    QString kind;        // POST /api/writes/<kind>
    QJsonObject payload; // the write's body
    StoreUndo undo;      // what to put back when it is refused
    QString failureTitle = QStringLiteral("Could not save the change");
    // After the service has stored it: numbers the service allocated are in
    // the answer; this is where a screen says "saved".
    std::function<void(const QJsonObject& answer)> accepted;
    // After the stores were put back and the error was shown.
    std::function<void(const ApiError& error)> refused;
};

// Every change a user makes goes to the school service through here, and
// is never silent: an accepted write calls `accepted`; a refused write, or
// one that cannot reach the service, puts the stores back as they were,
// redraws every screen and shows an error toast with the service's message.
// A write that could not reach the service is sent once more with the same
// write id, which the service applies only once. Writes go one after another,
// in the order they were made: the service runs requests side by side, and a
// later change (an edit of a record just admitted) must not overtake an
// earlier one.
class Changes : public QObject {
    Q_OBJECT
public:
    Changes(ApiClient& api, SchoolContext& school, Toasts& toasts, QObject* parent = nullptr);

    void send(Change change);
    // Writes sent and not yet answered.
    int pending() const { return m_pending; }

Q_SIGNALS:
    // Once per change, after its callbacks ran.
    void settled(const QString& kind, bool accepted);

private:
    struct Queued {
        std::shared_ptr<Change> change;
        QString writeId;
    };
    void attempt(std::shared_ptr<Change> change, const QString& writeId, int attempt);
    void finished();

    ApiClient& m_api;
    SchoolContext& m_school;
    Toasts& m_toasts;
    int m_pending = 0;
    std::deque<Queued> m_queue; // the first is on its way
};

} // namespace kitabora
