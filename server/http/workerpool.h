#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kitabora {

class Database;
class WorkerThread;

// The threads that do the heavy work of requests (a whole school's
// bootstrap, term results, writes), so that the request threads stay free
// to answer everything else. Each worker has its own database connection,
// handed to every job it runs.
class WorkerPool {
public:
    using Job = std::function<void(Database&)>;

    WorkerPool(const Database& origin, int threads);
    ~WorkerPool(); // jobs not yet started are dropped; running ones finish

    // Opens each worker's connection and starts the workers.
    bool start(QString* error);
    // Queues a job; the first free worker runs it.
    void post(Job job);
    int size() const { return int(m_threads.size()); }

private:
    friend class WorkerThread;
    bool take(Job& job); // false when the pool is stopping

    const Database& m_origin;
    int m_count;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::vector<std::unique_ptr<WorkerThread>> m_threads;
};

} // namespace kitabora
