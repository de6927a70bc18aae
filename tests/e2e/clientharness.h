#pragma once

// Shared by the client tests that need a signed-in window: the real service
// on a free loopback port with an in-memory database, and the real client
// window pointed at it, remembering its sign-in in a temporary settings file.
//
// The service runs as the built kitabora-service program next to the tests:
// its endpoint table and the client's navigation router share a class name,
// so the two cannot yet be compiled into one translation unit.

#include "client/frame/gate.h"
#include "client/frame/mainwindow.h"
#include "client/session/signinpicker.h"
#include "client/session/usercontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kitabora::testing {

class ClientHarness {
public:
    // Starts the service; false (with QTest already told why) when it cannot.
    bool startService()
    {
        const QString program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../server/kitabora-service"));
        m_service = std::make_unique<QProcess>();
        m_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service->start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                   QStringLiteral("--database"), QStringLiteral(":memory:")});
        if (!m_service->waitForStarted(10000)) {
            qWarning("service did not start: %s", qPrintable(m_service->errorString()));
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        QByteArray said;
        while (!said.contains('\n') && m_service->waitForReadyRead(20000))
            said += m_service->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(said));
        if (!match.hasMatch()) {
            qWarning("service did not say where it listens: %s", said.constData());
            return false;
        }
        m_baseUrl = match.captured(1);
        return true;
    }

    // Leaves the address in place with nothing listening on it.
    void stopService()
    {
        if (!m_service)
            return;
        m_service->kill();
        m_service->waitForFinished(5000);
        m_service.reset();
    }

    ~ClientHarness()
    {
        m_window.reset();
        stopService();
    }

    QString baseUrl() const { return m_baseUrl; }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("client.ini")); }

    std::optional<QString> storedActingUser() const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const QVariant v = settings.value(QStringLiteral("kitabora.actingUser"));
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }

    void storeActingUser(const QString& userId)
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("kitabora.actingUser"), userId);
    }

    MainWindow& openWindow()
    {
        m_window = std::make_unique<MainWindow>(
            m_baseUrl, std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat));
        m_window->show();
        return *m_window;
    }

    MainWindow& window() const { return *m_window; }
    GateState state() const { return m_window->gate().state(); }

    QPushButton* userButton(const QString& userId) const
    {
        for (QPushButton* b : m_window->gate().picker()->userButtons())
            if (b->property("userId").toString() == userId)
                return b;
        return nullptr;
    }

    // Clicks the account on the picker and waits for the frame with data.
    bool signIn(const QString& userId)
    {
        QPushButton* button = userButton(userId);
        if (!button)
            return false;
        button->click();
        return QTest::qWaitFor([this] { return state() == GateState::Frame; }, 10000);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_service;
    QString m_baseUrl;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace kitabora::testing
