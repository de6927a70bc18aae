#pragma once

#include <QObject>

class QSocketNotifier;

namespace kitabora {

// Turns SIGTERM and SIGINT into a signal on the event loop, so that the
// service can stop as it chooses (finish the requests in flight, close the
// database) instead of dying where it stands. Construct it first thing in
// main(), before any thread starts: the signals are blocked in the calling
// thread and in every thread started after it, and read from a signalfd.
class SignalStop final : public QObject {
    Q_OBJECT

public:
    explicit SignalStop(QObject* parent = nullptr);
    ~SignalStop() override;

    bool isActive() const { return m_descriptor >= 0; }

Q_SIGNALS:
    // signalNumber: SIGTERM or SIGINT.
    void requested(int signalNumber);

private:
    void readSignal();

    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kitabora
