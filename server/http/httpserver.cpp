#include "server/http/httpserver.h"

#include "server/http/httpconnection.h"
#include "server/storage/database.h"

#include <QSemaphore>
#include <QSslSocket>
#include <QThread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kitabora {

// A request thread: its own event loop, database connection and the
// connections handed to it.
class IoThread final : public QThread {
public:
    IoThread(const Database& origin, const HttpServer::Options& options,
             const HttpServer::Screen& screen, const HttpServer::Dispatch& dispatch)
        : m_origin(origin)
        , m_options(options)
        , m_screen(screen)
        , m_dispatch(dispatch) {}

    ~IoThread() override {
        quit();
        wait();
    }

    bool startAndOpen(QString* error) {
        start();
        m_ready.acquire();
        if (!m_hub.load()) {
            *error = m_error;
            wait();
            return false;
        }
        return true;
    }

    // Takes a freshly accepted socket; closed at once if the thread has stopped.
    void adopt(qintptr descriptor) {
        QObject* hub = m_hub.load();
        const bool queued =
            hub && QMetaObject::invokeMethod(
                       hub, [this, descriptor] { open(descriptor); }, Qt::QueuedConnection);
        if (!queued)
            ::close(int(descriptor));
    }

protected:
    void run() override {
        std::unique_ptr<Database> database = m_origin.peer(&m_error);
        if (!database) {
            m_ready.release();
            return;
        }
        m_database = database.get();
        QObject hub;
        m_hub = &hub;
        m_ready.release();
        exec();
        // Connections (children of the hub) close before the database goes.
        m_hub = nullptr;
        qDeleteAll(hub.children());
    }

private:
    void open(qintptr descriptor) {
        QTcpSocket* socket = m_options.tls ? new QSslSocket : new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
            ssl->setSslConfiguration(*m_options.tls);
            ssl->startServerEncryption();
        }
        new HttpConnection(socket, *m_database, m_options, m_screen, m_dispatch, m_hub.load());
    }

    const Database& m_origin;
    const HttpServer::Options& m_options;
    const HttpServer::Screen& m_screen;
    const HttpServer::Dispatch& m_dispatch;
    QSemaphore m_ready;
    QString m_error;
    Database* m_database = nullptr;
    std::atomic<QObject*> m_hub = nullptr;
};

HttpServer::HttpServer(const Database& origin, Options options, Screen screen, Dispatch dispatch,
                       QObject* parent)
    : QTcpServer(parent)
    , m_origin(origin)
    , m_options(std::move(options))
    , m_screen(std::move(screen))
    , m_dispatch(std::move(dispatch)) {}

HttpServer::~HttpServer() {
    close();
    stopThreads();
}

bool HttpServer::startThreads(QString* error) {
    for (int i = 0; i < qMax(1, m_options.requestThreads); ++i) {
        auto thread = std::make_unique<IoThread>(m_origin, m_options, m_screen, m_dispatch);
        thread->setObjectName(u"kitabora-request-%1"_s.arg(i + 1));
        if (!thread->startAndOpen(error)) {
            stopThreads();
            return false;
        }
        m_threads.push_back(std::move(thread));
    }
    return true;
}

void HttpServer::stopThreads() {
    m_threads.clear();
}

void HttpServer::incomingConnection(qintptr descriptor) {
    if (m_threads.empty()) {
        ::close(int(descriptor));
        return;
    }
    // Connections go round the request threads in turn.
    IoThread& thread = *m_threads[m_nextThread++ % m_threads.size()];
    thread.adopt(descriptor);
}

} // namespace kitabora
