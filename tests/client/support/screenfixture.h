#pragma once

// What a screen is built with, offscreen: default (demonstration) stores,
// the real contexts and a service address nobody listens on.

#include "client/api/apiclient.h"
#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/router.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/store/stores.h"

#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace kitabora::testing {

struct ScreenFixture {
    explicit ScreenFixture(const QString& serviceUrl = QStringLiteral("http://127.0.0.1:9"))
        : settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        , user(stores, settings)
        , api(serviceUrl, user)
        , school(stores, user)
        , toasts(&host)
        , changes(api, school, toasts)
        , context{stores, api, user, school, router, toasts, changes} {
        host.resize(1200, 800);
        user.start(api);
    }

    // Signs in through the service at the fixture's address and waits until
    // the user's data has been loaded (or has failed to load).
    bool signIn(const QString& userId) {
        user.login(userId);
        // Signed in to someone else before: their data is ready until the new session starts.
        return QTest::qWaitFor(
            [this, &userId] {
                return user.dataReady() && user.user() && user.user()->id == userId;
            },
            20000);
    }

    // Title and description of every toast on show, oldest first.
    QList<QPair<QString, QString>> toastTexts() const {
        QList<QPair<QString, QString>> out;
        for (QFrame* t : toasts.visibleToasts()) {
            const auto* title = t->findChild<QLabel*>(QStringLiteral("toastTitle"));
            const auto* description = t->findChild<QLabel*>(QStringLiteral("toastDescription"));
            out.append(
                {title ? title->text() : QString(), description ? description->text() : QString()});
        }
        return out;
    }

    QTemporaryDir dir;
    QSettings settings;
    Stores stores = Stores::demonstration();
    UserContext user;
    ApiClient api;
    SchoolContext school;
    Router router;
    QWidget host;
    Toasts toasts;
    Changes changes;
    AppContext context;
};

// Texts of the labels below `root`, in creation order.
inline QStringList labelTexts(const QWidget* root) {
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        out.append(label->text());
    return out;
}

} // namespace kitabora::testing
