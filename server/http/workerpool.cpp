/*
 * Runs queued jobs on a fixed set of threads, each with a database connection of its own. start()
 * brings the threads up one by one, waiting for each connection before the next; from then on
 * post() appends to the queue and the threads loop on take() until it returns false. The queue and
 * the stopping flag are shared, so both are touched only under m_mutex.
 */
#include "server/http/workerpool.h"

#include "server/storage/database.h"

#include <QSemaphore>
#include <QThread>
#include <QtDebug>

using namespace Qt::StringLiterals;

namespace kitabora {

class WorkerThread final : public QThread {
public:
    explicit WorkerThread(WorkerPool& pool)
        : m_pool(pool) {}
    // Waits here, while m_ready and m_error still exist, because run() uses them.
    ~WorkerThread() override { wait(); }

    bool startAndOpen(QString* error) {
        start();
        // run() releases m_ready after setting m_error and m_opened, so neither is read before it
        // is final.
        m_ready.acquire();
        if (!m_opened) {
            *error = m_error;
            wait();
        }
        return m_opened;
    }

protected:
    void run() override {
        // Opened inside run() because Qt ties an SQL connection to the thread that created it.
        std::unique_ptr<Database> database = m_pool.m_origin.peer(&m_error);
        m_opened = database != nullptr;
        m_ready.release();
        if (!database)
            return;
        WorkerPool::Job job;
        while (m_pool.take(job)) {
            // Nothing a request carries may take the service down.
            try {
                job(*database);
            } catch (const std::exception& e) {
                qWarning().noquote() << u"A request failed:"_s << QString::fromUtf8(e.what());
            } catch (...) {
                qWarning().noquote() << u"A request failed"_s;
            }
            // Frees what the job captured now, instead of holding it while take() waits for the
            // next one.
            job = nullptr;
        }
    }

private:
    WorkerPool& m_pool;
    QSemaphore m_ready;
    QString m_error;
    bool m_opened = false;
};

WorkerPool::WorkerPool(const Database& origin, int threads)
    : m_origin(origin)
    , m_count(qMax(1, threads)) {}

WorkerPool::~WorkerPool() {
    {
        const QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.wakeAll();
    // Must happen outside the lock: each thread's destructor waits for run() to end, and run()
    // needs m_mutex in take() to see the flag.
    m_threads.clear();
}

bool WorkerPool::start(QString* error) {
    for (int i = 0; i < m_count; ++i) {
        auto thread = std::make_unique<WorkerThread>(*this);
        thread->setObjectName(u"kitabora-worker-%1"_s.arg(i + 1));
        if (!thread->startAndOpen(error))
            return false;
        m_threads.push_back(std::move(thread));
    }
    return true;
}

void WorkerPool::post(Job job) {
    {
        const QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.wakeOne();
}

bool WorkerPool::take(Job& job) {
    QMutexLocker lock(&m_mutex);
    // Rechecked after every wake-up, since a wait can end without cause or after another worker
    // has taken the job.
    while (!m_stopping && m_jobs.empty())
        m_wake.wait(&m_mutex);
    if (m_stopping)
        return false;
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return true;
}

} // namespace kitabora
