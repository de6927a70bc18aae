/*
 * Shows the accounts one can sign in with, grouped by school, and carries a choice through to
 * UserContext. The list on screen comes from the stores or from the service, and both go through
 * showAccounts(), which rebuilds the cards. A click runs choose(), then signInAs(), directly or by
 * way of the password prompt; while m_pending holds a user id, further choices are ignored.
 * updatePending() and updateAlert() derive what is visible from the stored state, so they can be
 * called again after any change to it.
 */
#include "client/frame/signinpicker.h"

#include "client/api/apiclient.h"
#include "client/frame/brandblock.h"
#include "client/frame/busyspinner.h"
#include "client/frame/connectiondialog.h"
#include "client/frame/passwordprompt.h"
#include "client/session/usercontext.h"
#include "client/widgets/alert.h"
#include "client/widgets/avatar.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "core/access/roles.h"
#include "core/util/format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kContentWidth = 1040;
// Compared with the width of the whole picker, margins included, not with that of the column of
// cards.
constexpr int kTwoColumnWidth = 860;
constexpr int kUserRowHeight = 52;

// For whoever looks after the service on this computer; a school secretary
// can skip it.
QString developerHint() {
    return u"For the technical team: start the school service with "
           u"<code style=\"font-family: monospace;\">make service</code>."_s;
}

// Closes a service message so that another sentence can follow it: "Access denied" becomes "Access
// denied.", while a text that already ends in a full stop stays as it is.
QString withFullStop(const QString& text) {
    return text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

// Being unreachable takes both status 0 and the code "unreachable"; another error with status 0
// falls through to the general text at the end. The hint for the technical team is added just for
// the unreachable case, where starting the service may help.
AlertContent signInFailure(const ApiError& error, const QString& serviceUrl) {
    if (error.status == 0 && error.code == u"unreachable")
        return {u"Could not sign in"_s,
                u"The school service at "_s % serviceUrl %
                    u" could not be reached. Check that it is running and that this computer can "
                    u"reach it, "
                    u"then try again."_s,
                developerHint()};
    if (error.status == 401 || error.status == 403)
        return {u"Could not sign in"_s,
                u"The school service did not accept this account: "_s % withFullStop(error.message),
                {}};
    return {u"Could not sign in"_s,
            u"The school service could not sign you in: "_s % withFullStop(error.message),
            {}};
}

// Unlike signInFailure(), this makes no separate case of 401 and 403: a refusal is worded like
// other failures. Both texts say that the list has shrunk to the known accounts, which holds
// because reloadAccounts() shows the stores' list when it fails.
AlertContent accountsFailure(const ApiError& error, const QString& serviceUrl) {
    if (error.status == 0 && error.code == u"unreachable")
        return {u"Cannot reach the school service"_s,
                u"The school service at "_s % serviceUrl %
                    u" could not be reached, so only the accounts this computer already knows are "
                    u"listed. "
                    u"Check that the service is running, then try again."_s,
                developerHint()};
    return {u"Cannot list the accounts"_s,
            u"The school service did not list its accounts: "_s % withFullStop(error.message) %
                u" Only the accounts this computer already knows are listed."_s,
            {}};
}

// Builds the widgets once and fills them from the stores. No request goes out from here; the
// service is first asked through rebuild() or after a saved connection.
SignInPicker::SignInPicker(Stores& stores, UserContext& user, ApiClient& api, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_user(user)
    , m_api(api) {
    setObjectName(u"signInPicker"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"pickerScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setObjectName(u"pickerContent"_s);
    scroll->setWidget(content);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 48, 24, 48);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    auto* columnHost = new QWidget(content);
    columnHost->setMaximumWidth(kContentWidth);
    columnHost->setLayout(column);
    centring->addStretch(1);
    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum; the rest is then shared by both sides, which centres it.
    centring->addWidget(columnHost, 100);
    centring->addStretch(1);

    auto* brand = new BrandBlock(48, columnHost);
    column->addWidget(brand, 0, Qt::AlignHCenter);
    m_intro = new QLabel(columnHost);
    m_intro->setObjectName(u"pickerIntro"_s);
    m_intro->setWordWrap(true);
    m_intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_intro);

    m_alert = new Alert(columnHost);
    m_alert->setObjectName(u"signInAlert"_s);
    m_alert->hide();
    connect(m_alert, &Alert::actionTriggered, this, &SignInPicker::retry);
    column->addWidget(m_alert);

    // While a sign-in is pending: who is being signed in, and a way out.
    m_pendingBar = new QFrame(columnHost);
    m_pendingBar->setObjectName(u"signInPendingBar"_s);
    m_pendingBar->setAttribute(Qt::WA_StyledBackground);
    auto* pendingRow = new QHBoxLayout(m_pendingBar);
    pendingRow->setContentsMargins(14, 8, 8, 8);
    pendingRow->setSpacing(12);
    pendingRow->addWidget(new BusySpinner(16, m_pendingBar));
    m_pendingText = new QLabel(m_pendingBar);
    m_pendingText->setObjectName(u"signInPendingText"_s);
    pendingRow->addWidget(m_pendingText, 1);
    m_cancel = new QPushButton(u"Cancel"_s, m_pendingBar);
    m_cancel->setObjectName(u"cancelSignIn"_s);
    m_cancel->setAccessibleName(u"Cancel"_s);
    m_cancel->setProperty("variant", u"outline"_s);
    m_cancel->setProperty("size", u"small"_s);
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &QPushButton::clicked, this, &SignInPicker::cancel);
    pendingRow->addWidget(m_cancel);
    m_pendingBar->hide();
    column->addWidget(m_pendingBar);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in the picker or one of its children. Without a pending
    // sign-in, cancel() does nothing.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &SignInPicker::cancel);

    m_cardsHost = new QWidget(columnHost);
    m_cards = new QGridLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 8, 0, 0);
    m_cards->setHorizontalSpacing(16);
    m_cards->setVerticalSpacing(16);
    column->addWidget(m_cardsHost);
    // Where the service is and its access key (shown once the window hands
    // the picker somewhere to keep them).
    m_connection = new QPushButton(u"Connection"_s, columnHost);
    m_connection->setObjectName(u"connectionButton"_s);
    m_connection->setAccessibleName(u"Connection"_s);
    m_connection->setProperty("variant", u"ghost"_s);
    m_connection->setCursor(Qt::PointingHandCursor);
    m_connection->hide();
    connect(m_connection, &QPushButton::clicked, this, [this] { (void)openConnection(); });
    column->addWidget(m_connection, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // A sign-in error is kept in UserContext, not here, so this signal is what brings it into the
    // alert and takes it out again.
    connect(&m_user, &UserContext::changed, this, [this] {
        updateAlert();
        updatePending();
    });
    // Has to come last: showAccounts() writes to the intro, the alert, the pending bar and the
    // card grid, all of which must exist by now.
    showAccounts(signInAccountsFromStores(m_stores));
}

void SignInPicker::rebuild() {
    // The last list the service gave is still the best guess; without one,
    // the stores' (which may have been replaced since the picker was built).
    if (!m_fromService)
        showAccounts(signInAccountsFromStores(m_stores));
    reloadAccounts();
}

void SignInPicker::reloadAccounts() {
    // Numbers the requests so that the latest one wins. If request 1 is still open when request 2
    // starts, the answer to 1 finds the counter at 2 and is dropped, and m_loading stays set until
    // the answer to 2 arrives. This also keeps a late answer from a former address off the screen.
    const quint64 request = ++m_accountsRequest;
    m_loading = true;
    ApiRequestOptions options;
    options.withoutUser = true;
    m_api.apiRequest(
        this, u"GET"_s, signInAccountsPath(), options, [this, request](const ApiResult& result) {
            if (request != m_accountsRequest)
                return; // a newer request is on its way
            m_loading = false;
            // Stays empty both when the request fails and when a successful answer can't be read
            // as accounts; the two are then handled alike.
            std::optional<SignInAccounts> listed;
            if (result.ok())
                listed = signInAccountsFromJson(result.value.toObject());
            if (listed) {
                m_fromService = true;
                m_accountsError.reset();
                showAccounts(*listed);
            } else {
                // A failed reload also gives up a list the service sent earlier, so that the cards
                // agree with the alert's words about known accounts.
                m_fromService = false;
                // Takes the service's own error if there is one, then the failure text, then a
                // fixed sentence for an unreadable answer. The code "error" keeps the last two
                // from being reported as an unreachable service.
                m_accountsError = result.error
                                      ? *result.error
                                      : ApiError{0, u"error"_s,
                                                 result.failure.value_or(
                                                     u"The answer is not a list of accounts"_s)};
                showAccounts(signInAccountsFromStores(m_stores));
            }
            updateAlert();
            // Sent after the list, the flags and the alert are in place, so a receiver can read
            // the new state straight away. Dropped answers don't send it.
            Q_EMIT accountsLoaded();
        });
}

void SignInPicker::showAccounts(const SignInAccounts& accounts) {
    m_accounts = accounts;
    m_intro->setText(accounts.passwordRequired
                         ? u"Choose your account, then enter its password. The sidebar, routes "
                           u"and permissions follow the account's role and assignments."_s
                         : u"Mock sign-in: choose who you are. The sidebar, routes and "
                           u"permissions follow the account's role and assignments."_s);
    // Cards go later, not at once: one of their buttons may be mid-click.
    for (QWidget* card : std::as_const(m_cardWidgets)) {
        m_cards->removeWidget(card);
        // deleteLater() leaves the card in place until control returns to the event loop, so it is
        // hidden to keep it from showing among the new ones.
        card->hide();
        card->deleteLater();
    }
    m_cardWidgets.clear();
    for (const SignInSchool& school : m_accounts.schools) {
        auto* card = new Card(school.name, m_cardsHost);
        card->setObjectName(u"schoolCard-"_s % school.id);
        card->body()->setSpacing(8);
        for (const SignInAccount& account : m_accounts.accountsOf(school.id))
            card->body()->addWidget(userButton(account, card));
        card->body()->addStretch(1);
        m_cardWidgets.append(card);
    }
    // Zero is never a column count that layOutCards() works out, so its early return can't apply
    // and the new cards do get placed.
    m_columns = 0;
    layOutCards();
    updateAlert();
    // The buttons are new, so a sign-in that is still pending has to disable them and show its
    // spinner again.
    updatePending();
}

// Makes one account row. The "userId" property and the object names set here are what
// userButtons() and updatePending() search for, so they must change together.
QPushButton* SignInPicker::userButton(const SignInAccount& account, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(u"signInUser"_s);
    button->setProperty("userId", account.id);
    button->setAccessibleName(account.name);
    button->setAccessibleDescription(account.isClassTeacher
                                         ? roleLabel(account.role) % u", Class Teacher"_s
                                         : roleLabel(account.role));
    // A push button works out its size from its own text and icon, not from a layout put inside
    // it, so the row needs its height set here.
    button->setMinimumHeight(kUserRowHeight);
    button->setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new Avatar(initials(account.name), 36, button));
    auto* name = new QLabel(account.name, button);
    name->setObjectName(u"userName"_s);
    row->addWidget(name, 1);

    auto* spinner = new BusySpinner(16, button);
    spinner->setObjectName(u"signInPending"_s);
    spinner->hide();
    row->addWidget(spinner);
    if (account.isClassTeacher)
        row->addWidget(new Badge(u"Class Teacher"_s, BadgeVariant::Outline, button));
    row->addWidget(new Badge(roleLabel(account.role), BadgeVariant::Neutral, button));

    // The row's parts are drawing only; the button takes every click.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this, id = account.id] { choose(id); });
    return button;
}

QList<QPushButton*> SignInPicker::userButtons() const {
    QList<QPushButton*> out;
    // Goes through the current cards rather than all children of the host, where cards waiting to
    // be deleted would still be found.
    for (QWidget* card : m_cardWidgets)
        for (QPushButton* b : card->findChildren<QPushButton*>(u"signInUser"_s))
            out.append(b);
    return out;
}

QString SignInPicker::accountName(const QString& userId) const {
    for (const SignInAccount& a : m_accounts.accounts)
        if (a.id == userId)
            return a.name;
    // The id stands in for the name when the account is not in the present list, for instance
    // after a reload during a pending sign-in.
    return userId;
}

void SignInPicker::choose(const QString& userId) {
    if (!m_pending.isEmpty())
        return;
    if (!m_accounts.passwordRequired) {
        signInAs(userId, std::nullopt);
        return;
    }
    // At most one prompt exists. The pointer is a QPointer, so it is already null if the earlier
    // prompt closed and deleted itself, and deleting null does nothing.
    delete m_prompt;
    m_prompt = new PasswordPrompt(accountName(userId), this);
    m_prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_prompt, &PasswordPrompt::passwordEntered, this,
            [this, userId](const QString& password) { signInAs(userId, password); });
    // open() returns at once; the sign-in goes on when passwordEntered arrives. Until then
    // m_pending stays empty, so closing the prompt leaves nothing to undo.
    m_prompt->open();
}

// The picker keeps both pointers without owning them, so they must stay valid for as long as the
// dialog can be opened. If either is null, the button stays hidden and openConnection() returns
// null.
void SignInPicker::setConnectionSetup(QSettings* settings, AccessKeyStore* keys,
                                      const QString& builtInAddress) {
    m_settings = settings;
    m_keys = keys;
    m_builtInAddress = builtInAddress;
    m_connection->setVisible(settings && keys);
}

QDialog* SignInPicker::openConnection() {
    if (!m_settings || !m_keys)
        return nullptr;
    auto* dialog = new ConnectionDialog(m_api, *m_settings, *m_keys, m_builtInAddress, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The accounts come from wherever the client now points.
    connect(dialog, &ConnectionDialog::connectionSaved, this, &SignInPicker::reloadAccounts);
    dialog->open();
    return dialog;
}

void SignInPicker::signInAs(const QString& userId, const std::optional<QString>& password) {
    // Checked here as well as in choose(), because a password arrives some time after the account
    // was chosen.
    if (!m_pending.isEmpty())
        return;
    // Set before the login call: if the callback ran at once, setting it afterwards would leave
    // the picker pending for good.
    m_pending = userId;
    m_lastChosen = userId;
    updatePending();
    // The callback may come after the picker is gone, so it holds a guarded pointer instead of a
    // bare one.
    QPointer<SignInPicker> self(this);
    // The result is not looked at, as success, refusal and cancelling all end the pending state;
    // an error reaches the alert through UserContext::changed.
    const auto finished = [self](const std::optional<AppUser>&) {
        if (!self)
            return;
        self->m_pending.clear();
        self->updatePending();
    };
    if (password)
        m_user.loginWithPassword(userId, *password, finished);
    else
        m_user.login(userId, finished);
}

void SignInPicker::cancel() {
    if (!m_pending.isEmpty())
        m_user.cancelLogin(); // its callback clears the pending state
}

void SignInPicker::retry() {
    // Follows the same order as updateAlert(), so the button repeats what the alert reports: the
    // sign-in if that failed, otherwise the account list. Going through choose() asks for the
    // password again where one is required.
    if (m_user.error() && !m_lastChosen.isEmpty()) {
        choose(m_lastChosen);
        return;
    }
    reloadAccounts();
}

// Brings the buttons, spinners, pending bar and cursor in line with m_pending. It must run after
// each change of m_pending and after the cards are rebuilt.
void SignInPicker::updatePending() {
    const bool pending = !m_pending.isEmpty();
    for (QPushButton* b : userButtons()) {
        b->setEnabled(!pending);
        if (auto* spinner = b->findChild<BusySpinner*>(u"signInPending"_s))
            spinner->setVisible(pending && b->property("userId").toString() == m_pending);
    }
    if (pending)
        m_pendingText->setText(u"Signing in as "_s % accountName(m_pending) % u"…"_s);
    m_pendingBar->setVisible(pending);
    if (pending)
        m_cardsHost->setCursor(Qt::BusyCursor);
    else
        m_cardsHost->unsetCursor();
    // Moves the keyboard focus to Cancel if it is still among the cards, whose account buttons
    // have just been disabled. A focus elsewhere is left alone.
    if (pending && !m_cancel->hasFocus() && m_cardsHost->isAncestorOf(focusWidget()))
        m_cancel->setFocus();
}

void SignInPicker::updateAlert() {
    const QString url = m_api.baseUrl();
    std::optional<AlertContent> content;
    bool retries = true;
    // A sign-in error hides an account list error, as there is one alert for both. With neither,
    // the alert is hidden.
    if (const auto& error = m_user.error()) {
        content = signInFailure(*error, url);
        // If no account was chosen in this picker there is no sign-in to repeat, and retry() would
        // merely reload the list, so the action gets no label.
        retries = !m_lastChosen.isEmpty();
    } else if (m_accountsError) {
        content = accountsFailure(*m_accountsError, url);
    }
    if (content)
        m_alert->setContent(content->title, content->text, content->detailHtml,
                            retries ? u"Try again"_s : QString());
    m_alert->setVisible(content.has_value());
}

void SignInPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutCards();
}

void SignInPicker::layOutCards() {
    // A width of 860 gives two columns and 859 gives one. Resize events that leave the number
    // unchanged return early without touching the grid.
    const int columns = width() >= kTwoColumnWidth ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* card : std::as_const(m_cardWidgets))
        m_cards->removeWidget(card);
    for (int i = 0; i < m_cardWidgets.size(); ++i)
        m_cards->addWidget(m_cardWidgets.at(i), i / columns, i % columns, Qt::AlignTop);
    // The grid remembers stretches, so on going from two columns to one the second must be set
    // back to 0, or the empty column would go on taking its share of the width.
    for (int c = 0; c < 2; ++c)
        m_cards->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace kitabora
