#include "client/frame/signinpicker.h"

#include "client/frame/brandblock.h"
#include "client/frame/busyspinner.h"
#include "client/session/usercontext.h"
#include "client/widgets/avatar.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "core/access/access.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kContentWidth = 1040;
constexpr int kTwoColumnWidth = 860;
constexpr int kUserRowHeight = 60;
} // namespace

QString signInAlertHtml(const QString& message)
{
    return message.toHtmlEscaped()
        % u". The API must be running: <code style=\"font-family: monospace;\">make service</code>."_s;
}

bool SignInPicker::listsUser(const Stores& stores, const AppUser& user)
{
    return user.role != u"parent" || schoolSettings(stores, user.schoolId).parentPortalEnabled;
}

SignInPicker::SignInPicker(Stores& stores, UserContext& user, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_user(user)
{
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
    centring->addWidget(columnHost, 100);
    centring->addStretch(1);

    auto* brand = new BrandBlock(48, columnHost);
    column->addWidget(brand, 0, Qt::AlignHCenter);
    auto* intro = new QLabel(u"Mock sign-in: choose who you are. The sidebar, routes and permissions follow the "
                             "account's role and assignments."_s,
                             columnHost);
    intro->setObjectName(u"pickerIntro"_s);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);

    m_alert = buildAlert();
    column->addWidget(m_alert);

    m_cardsHost = new QWidget(columnHost);
    m_cards = new QGridLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 8, 0, 0);
    m_cards->setHorizontalSpacing(16);
    m_cards->setVerticalSpacing(16);
    column->addWidget(m_cardsHost);
    column->addStretch(1);

    connect(&m_user, &UserContext::changed, this, &SignInPicker::updateAlert);
    rebuild();
}

QFrame* SignInPicker::buildAlert()
{
    auto* alert = new QFrame(this);
    alert->setObjectName(u"signInAlert"_s);
    alert->setAccessibleDescription(u"Alert"_s);
    auto* row = new QHBoxLayout(alert);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(alert);
    icon->setPixmap(QIcon::fromTheme(u"dialog-error"_s).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(u"Could not sign in"_s, alert);
    title->setObjectName(u"signInAlertTitle"_s);
    texts->addWidget(title);
    m_alertText = new QLabel(alert);
    m_alertText->setObjectName(u"signInAlertText"_s);
    m_alertText->setTextFormat(Qt::RichText);
    m_alertText->setWordWrap(true);
    texts->addWidget(m_alertText);
    row->addLayout(texts, 1);
    alert->hide();
    return alert;
}

void SignInPicker::updateAlert()
{
    const auto& error = m_user.error();
    if (error)
        m_alertText->setText(signInAlertHtml(error->message));
    m_alert->setVisible(error.has_value());
}

void SignInPicker::rebuild()
{
    for (QWidget* card : std::as_const(m_cardWidgets))
        delete card;
    m_cardWidgets.clear();
    for (const School& school : schools(m_stores)) {
        auto* card = new Card(school.name, m_cardsHost);
        card->setObjectName(u"schoolCard-"_s % school.id);
        card->body()->setSpacing(8);
        for (const AppUser& u : usersOf(m_stores, school.id))
            if (listsUser(m_stores, u))
                card->body()->addWidget(userButton(u, card));
        card->body()->addStretch(1);
        m_cardWidgets.append(card);
    }
    m_columns = 0;
    layOutCards();
    updateAlert();
}

QWidget* SignInPicker::userButton(const AppUser& user, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(u"signInUser"_s);
    button->setProperty("userId", user.id);
    button->setAccessibleName(user.name);
    button->setAccessibleDescription(user.email % u", "_s % roleLabel(user.role));
    button->setMinimumHeight(kUserRowHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(m_pending.isEmpty());

    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new Avatar(initials(user.name), 36, button));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new QLabel(user.name, button);
    name->setObjectName(u"userName"_s);
    auto* email = new QLabel(user.email, button);
    email->setObjectName(u"userEmail"_s);
    texts->addStretch(1);
    texts->addWidget(name);
    texts->addWidget(email);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* spinner = new BusySpinner(16, button);
    spinner->setObjectName(u"signInPending"_s);
    spinner->setVisible(m_pending == user.id);
    row->addWidget(spinner);
    if (isClassTeacher(user))
        row->addWidget(new Badge(u"Class Teacher"_s, BadgeVariant::Outline, button));
    row->addWidget(new Badge(roleLabel(user.role), BadgeVariant::Neutral, button));

    // The row's parts are drawing only; the button takes every click.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this, id = user.id] { choose(id); });
    return button;
}

QList<QPushButton*> SignInPicker::userButtons() const
{
    QList<QPushButton*> out;
    for (QWidget* card : m_cardWidgets)
        for (QPushButton* b : card->findChildren<QPushButton*>(u"signInUser"_s))
            out.append(b);
    return out;
}

void SignInPicker::choose(const QString& userId)
{
    if (!m_pending.isEmpty())
        return;
    m_pending = userId;
    for (QPushButton* b : userButtons()) {
        b->setEnabled(false);
        if (b->property("userId").toString() == userId)
            if (auto* spinner = b->findChild<BusySpinner*>())
                spinner->show();
    }
    setCursor(Qt::BusyCursor);
    QPointer<SignInPicker> self(this);
    m_user.login(userId, [self](const std::optional<AppUser>&) {
        if (!self)
            return;
        self->m_pending.clear();
        self->unsetCursor();
        for (QPushButton* b : self->userButtons()) {
            b->setEnabled(true);
            if (auto* spinner = b->findChild<BusySpinner*>())
                spinner->hide();
        }
    });
}

void SignInPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutCards();
}

void SignInPicker::layOutCards()
{
    const int columns = width() >= kTwoColumnWidth ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* card : std::as_const(m_cardWidgets))
        m_cards->removeWidget(card);
    for (int i = 0; i < m_cardWidgets.size(); ++i)
        m_cards->addWidget(m_cardWidgets.at(i), i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < 2; ++c)
        m_cards->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace kitabora
