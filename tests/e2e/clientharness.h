#pragma once

// Shared by the client tests that need a signed-in window: the real service
// on a free loopback port with an in-memory database, and the real client
// window pointed at it, remembering its sign-in in a temporary settings file.

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/gate.h"
#include "client/frame/mainwindow.h"
#include "client/frame/signinpicker.h"
#include "client/frame/toasts.h"
#include "client/session/usercontext.h"
#include "server/http/schoolservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kitabora::testing {

class ClientHarness {
public:
    // Starts the service; false (with a warning saying why) when it cannot.
    bool startService() {
        ServiceOptions options;
        options.port = m_port; // 0 the first time; the same port again after a stop
        options.database = m_databaseFile.isEmpty() ? QStringLiteral(":memory:") : m_databaseFile;
        options.mpesa = m_mpesa;
        m_service = std::make_unique<SchoolService>(options);
        if (!m_service->start()) {
            qWarning("service did not start: %s", qPrintable(m_service->errorString()));
            return false;
        }
        m_port = m_service->port();
        m_baseUrl = m_service->baseUrl().toString();
        return true;
    }

    // The service keeps its data in this file from the next start on, so a
    // stop and a start are a restart that keeps every stored change.
    void useDatabaseFile(const QString& path) { m_databaseFile = path; }
    // The paybills whose confirmations the service takes in from the next start on.
    void useMpesaPaybills(const MpesaSettings& settings) { m_mpesa = settings; }
    // Leaves the address in place with nothing listening on it.
    void stopService() { m_service.reset(); }

    ~ClientHarness() {
        m_window.reset();
        stopService();
    }

    QString baseUrl() const { return m_baseUrl; }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("client.ini")); }

    std::optional<QString> storedActingUser() const {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        const QVariant v = settings.value(QStringLiteral("kitabora.actingUser"));
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }

    void storeActingUser(const QString& userId) {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("kitabora.actingUser"), userId);
    }

    // The window, pointed at the service (or at `baseUrl` when given).
    MainWindow& openWindow(const QString& baseUrl = {}) {
        m_window = std::make_unique<MainWindow>(
            baseUrl.isEmpty() ? m_baseUrl : baseUrl,
            std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat));
        m_window->show();
        return *m_window;
    }

    // Closes the window, as the user quitting the program.
    void closeWindow() { m_window.reset(); }
    SignInPicker* picker() const { return m_window->gate().picker(); }

    // Waits until the picker has its list from the service, or has given up
    // asking for it.
    bool accountsListed() const {
        return QTest::qWaitFor([this] { return !picker()->loadingAccounts(); }, 20000);
    }

    MainWindow& window() const { return *m_window; }
    GateState state() const { return m_window->gate().state(); }

    QPushButton* userButton(const QString& userId) const {
        for (QPushButton* b : m_window->gate().picker()->userButtons())
            if (b->property("userId").toString() == userId)
                return b;
        return nullptr;
    }

    // Clicks the account on the picker and waits for the frame with data.
    bool signIn(const QString& userId) {
        if (!accountsListed())
            return false;
        QPushButton* button = userButton(userId);
        if (!button)
            return false;
        button->click();
        return QTest::qWaitFor([this] { return state() == GateState::Frame; }, 10000);
    }

private:
    QString m_databaseFile;
    MpesaSettings m_mpesa;
    QTemporaryDir m_dir;
    std::unique_ptr<SchoolService> m_service;
    quint16 m_port = 0;
    QString m_baseUrl;
    std::unique_ptr<MainWindow> m_window;
};

// The titles of the toasts the window shows, oldest first.
inline QStringList toastTitles(const MainWindow& window) {
    QStringList out;
    for (QFrame* t : window.toasts().visibleToasts())
        if (const auto* title = t->findChild<QLabel*>(QStringLiteral("toastTitle")))
            out << title->text();
    return out;
}

// Waits for every change sent so far to be settled by the service.
inline bool settled(AppContext& context) {
    return QTest::qWaitFor([&] { return context.changes.pending() == 0; }, 20000);
}

} // namespace kitabora::testing
