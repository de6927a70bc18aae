#pragma once

// The school service on a thread of its own, for benchmarks that talk to it
// over loopback sockets from their own threads.

#include "server/http/schoolservice.h"

#include <QSemaphore>
#include <QThread>
#include <QtDebug>

namespace kitabora::bench {

class ServiceThread final : public QThread {
public:
    explicit ServiceThread(ServiceOptions options)
        : m_options(std::move(options)) {
        start();
        m_ready.acquire();
    }
    ~ServiceThread() override {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    // Thread-safe calls only (invalidateSchool).
    SchoolService* service() const { return m_service; }

protected:
    void run() override {
        SchoolService service(m_options);
        // Timed against a running service: one done preparing its schools.
        if (service.start() && service.waitUntilPrepared(120000)) {
            m_port = service.port();
            m_service = &service;
        } else {
            qWarning().noquote() << service.errorString();
        }
        m_ready.release();
        exec();
        m_service = nullptr;
    }

private:
    ServiceOptions m_options;
    QSemaphore m_ready;
    quint16 m_port = 0;
    SchoolService* m_service = nullptr;
};

} // namespace kitabora::bench
