/*
 * Builds a bar of three account buttons and carries out what they ask for. Adding and suspending
 * change the users store first, refresh the school context and then send a Change that carries the
 * undo taken beforehand; a password reset changes nothing locally. The success callbacks show the
 * toast and, for a new or reset account, the one-time password. The callbacks hold the AppContext
 * by reference, so it must outlive the bar and the pending changes.
 */
#include "client/screens/settings/accountactions.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/screens/settings/adduserdialog.h"
#include "client/screens/settings/onetimepassworddialog.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/access/access.h"
#include "core/access/accounts.h"
#include "core/store/stores.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QPushButton* actionButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("variant", u"outline"_s);
    button->setProperty("size", u"small"_s);
    return button;
}

// With nobody signed in the answer is no, without asking can(). The pointer passed on refers to
// the local copy of the user and is valid for this call only.
bool mayManageAccounts(const AppContext& context) {
    const std::optional<AppUser> user = context.user.user();
    return user && can(context.stores, &*user, u"action:edit-school-settings");
}

// The account the buttons act on, or none with an error toast.
const AppUser* chosenAccount(AppContext& context, const QString& userId) {
    // An empty id means no selection and skips the lookup; an id that is not found ends in the
    // same toast. Callers must handle null and should copy what they need before they change the
    // users store.
    const AppUser* account = userId.isEmpty() ? nullptr : userById(context.stores, userId);
    if (!account)
        context.toasts.error(u"No user selected"_s, u"Select a user in the table first."_s);
    return account;
}

// Does nothing when the host widget has gone or the answer holds no password: a missing JSON field
// reads as an empty string, so no blank dialog appears.
void showOneTimePassword(QWidget* host, const QString& name, const QJsonObject& answer) {
    const QString password = answer.value(u"oneTimePassword"_s).toString();
    if (!host || password.isEmpty())
        return;
    auto* dialog = new OneTimePasswordDialog(name, password, host);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void addUser(AppContext& context, QWidget* host) {
    const QString schoolId = context.school.school().id;
    auto* dialog = new AddUserDialog(context.stores, schoolId, host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The host is the connection's context object, so the handler cannot run after the bar is
    // destroyed. The account arrives by value because the id and status are filled in here.
    QObject::connect(
        dialog, &AddUserDialog::accountEntered, host, [&context, host](AppUser account) {
            // Shown at once under a provisional id; the service's id replaces it.
            const QString provisional =
                u"usr-new-"_s + QString::number(context.stores.users.users.size());
            // The number is the count of users before the new one is added: with 12 in the store
            // the id is "usr-new-12". The callback keeps the same text to find the account again.
            account.id = provisional;
            account.status = u"active"_s;
            // Must be taken before addAccount, so that undoing leads back to the list without the
            // new user.
            StoreUndo undo = StoreUndo::of(context.stores.users.users);
            addAccount(context.stores, account);
            context.school.refresh();
            // The answer may come after the bar is destroyed; the guard then reads as null and
            // showOneTimePassword returns.
            QPointer<QWidget> guard(host);
            context.changes.send(Change{
                u"account-add"_s,
                QJsonObject{{u"name"_s, account.name},
                            {u"email"_s, account.email},
                            {u"phone"_s, account.phone},
                            {u"role"_s, account.role},
                            {u"assignments"_s, toJson(account)[u"assignments"_s]}},
                std::move(undo),
                u"Could not add the user"_s,
                [&context, guard, provisional, name = account.name](const QJsonObject& answer) {
                    // The id is replaced before the refresh, so whatever reads the store as a
                    // result already sees the id from the service.
                    renameAccount(context.stores, provisional,
                                  answer[u"user"_s][u"id"_s].toString());
                    context.school.refresh();
                    context.toasts.success(u"User added"_s, name + u" can now sign in."_s);
                    showOneTimePassword(guard, name, answer);
                },
                {}});
        });
    dialog->open();
}

void resetPassword(AppContext& context, QWidget* host, const QString& userId) {
    const AppUser* account = chosenAccount(context, userId);
    if (!account)
        return;
    // Copied now because the callback runs later, when the account pointer may no longer be valid.
    const QString name = account->name;
    QPointer<QWidget> guard(host);
    // The StoreUndo is empty since no store was touched: a refusal has nothing to put back.
    context.changes.send(Change{u"account-reset-password"_s,
                                QJsonObject{{u"userId"_s, userId}},
                                StoreUndo{},
                                u"Could not reset the password"_s,
                                [&context, guard, name](const QJsonObject& answer) {
                                    context.toasts.success(u"Password reset"_s,
                                                           name + u" is signed out everywhere."_s);
                                    showOneTimePassword(guard, name, answer);
                                },
                                {}});
}

void toggleSuspension(AppContext& context, const QString& userId) {
    const AppUser* account = chosenAccount(context, userId);
    if (!account)
        return;
    // Any status other than "active" counts as suspended here, so the button turns it into
    // "active". The flag is kept for the callback because the stored status has changed by then.
    const bool suspending = account->status == u"active";
    const QString status = suspending ? u"suspended"_s : u"active"_s;
    const QString name = account->name;
    // Taken before setAccountStatus, so it still describes the old status.
    StoreUndo undo = StoreUndo::of(context.stores.users.users);
    setAccountStatus(context.stores, userId, status);
    context.school.refresh();
    context.changes.send(Change{
        u"account-status"_s,
        QJsonObject{{u"userId"_s, userId}, {u"status"_s, status}},
        std::move(undo),
        suspending ? u"Could not suspend the user"_s : u"Could not reactivate the user"_s,
        [&context, suspending, name](const QJsonObject&) {
            if (suspending)
                context.toasts.success(u"User suspended"_s, name + u" can no longer sign in."_s);
            else
                context.toasts.success(u"User reactivated"_s, name + u" can sign in again."_s);
        },
        {}});
}

} // namespace

QWidget* createAccountActions(AppContext& context, std::function<QString()> selectedUserId,
                              QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"accountActions"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* add = actionButton(u"Add user"_s, u"addUser"_s, bar);
    auto* reset = actionButton(u"Reset password"_s, u"resetPassword"_s, bar);
    auto* suspend = actionButton(u"Suspend / Reactivate"_s, u"suspendUser"_s, bar);
    row->addWidget(add);
    row->addWidget(reset);
    row->addWidget(suspend);
    row->addStretch(1);
    QObject::connect(add, &QPushButton::clicked, bar, [&context, bar] { addUser(context, bar); });
    // selectedUserId is called at the moment of the click, so the action applies to the row
    // selected then and not to the one selected when the bar was built.
    QObject::connect(reset, &QPushButton::clicked, bar, [&context, bar, selectedUserId] {
        resetPassword(context, bar, selectedUserId());
    });
    QObject::connect(suspend, &QPushButton::clicked, bar,
                     [&context, selectedUserId] { toggleSuspension(context, selectedUserId()); });
    const auto updateVisibility = [&context, bar] { bar->setVisible(mayManageAccounts(context)); };
    // Run once by hand, since the signals connected below report later changes only. With the bar
    // as their context, those connections end when it is destroyed.
    updateVisibility();
    QObject::connect(&context.school, &SchoolContext::dataVersionChanged, bar, updateVisibility);
    QObject::connect(&context.user, &UserContext::sessionChanged, bar, updateVisibility);
    return bar;
}

} // namespace kitabora
