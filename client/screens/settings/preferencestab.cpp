/*
 * Builds the preferences page and writes its changes to the current school's settings. The portal,
 * boarding and clearance switches store as soon as they are flipped, while the start time, the
 * threshold and the notification switches wait for their Save buttons. Each store starts from a
 * fresh stored() copy, changes one part, and hands changeSchoolSettings() both the whole settings
 * and a payload with that part alone. In the other direction recompute() fills the widgets from
 * the settings, and the edited flags keep it from overwriting unsaved input.
 */
#include "client/screens/settings/preferencestab.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/settings/settingsactions.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/card.h"
#include "client/widgets/switch.h"
#include "core/access/access.h"
#include "core/school/settingsrules.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QDoubleValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Ties one notification switch to its flag. The member name ends up in the switch's object name,
// and the pointer to member lets the same code read and write whichever flag the row stands for.
struct NotificationRow {
    const char16_t* member;
    const char16_t* label;
    const char16_t* description;
    bool NotificationPrefs::*field;
};

// notificationsCard() creates the switches in this order and recompute() pairs them with the rows
// by index. The member names are repeated by hand in the payload of saveNotifications(), so a new
// row needs an entry there too.
constexpr NotificationRow kNotificationRows[] = {
    {u"absenceSms", u"SMS alerts for absent students",
     u"Notify guardians by SMS when a learner is marked absent.", &NotificationPrefs::absenceSms},
    {u"feeReminders", u"Weekly fee balance reminders",
     u"Send M-Pesa payment reminders to parents with outstanding balances.",
     &NotificationPrefs::feeReminders},
    {u"resultsRelease", u"Results release notifications",
     u"Message parents when report cards are released.", &NotificationPrefs::resultsRelease},
    {u"adminDigest", u"Daily admin digest",
     u"Email the head teacher a summary of attendance and collections.",
     &NotificationPrefs::adminDigest},
};

QLabel* muted(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

QLabel* strong(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The label's font can't be changed in place, so a copy gets the weight and is set back.
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A label and its description on the left, the switch on the right.
QWidget* switchRow(const QString& label, const QString& description, Switch* toggle) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(strong(label));
    texts->addWidget(muted(description));
    // The stretch of 1 gives the texts all the spare width, so long descriptions wrap beside the
    // switch, which keeps its own size.
    line->addLayout(texts, 1);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Two buttons on this page read just "Save", so the accessible name, such as "Save threshold", is
// passed apart from the visible text.
QPushButton* button(const QString& text, const QString& objectName, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAccessibleName(name);
    return b;
}

// "2,500.5": thousands separated, the amount as typed.
QString amountText(double amount) {
    // The shortest form adds no padding zeros: 2500 gives "2,500", not "2,500.000000". It is meant
    // for messages only; the threshold field itself is written in the C locale.
    return QLocale(QLocale::English).toString(amount, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// The widgets are created without a parent in the initialiser list, because the card builders
// called below place them. They get their parents once the cards are added to the layouts and the
// content to the outer layout.
PreferencesTab::PreferencesTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_startTime(new QLineEdit)
    , m_saveStartTime(button(u"Save"_s, u"saveStartTime"_s, u"Save start time"_s))
    , m_portal(new Switch(u"Enable parent portal"_s))
    , m_boarding(new Switch(u"Enable boarding"_s))
    , m_clearance(new Switch(u"Enable exam clearance flagging"_s))
    , m_threshold(new QLineEdit)
    , m_saveThreshold(button(u"Save"_s, u"saveThreshold"_s, u"Save threshold"_s))
    , m_saveNotifications(
          button(u"Save Preferences"_s, u"saveNotifications"_s, u"Save Preferences"_s)) {
    setObjectName(u"preferencesTab"_s);
    // These names must be set before switchCard() runs, since it derives each card's name from its
    // switch: "portalSwitch" gives "portalSwitchCard".
    m_portal->setObjectName(u"portalSwitch"_s);
    m_boarding->setObjectName(u"boardingSwitch"_s);
    m_clearance->setObjectName(u"clearanceSwitch"_s);

    auto* thresholdRow = new QWidget;
    auto* thresholdLine = new QVBoxLayout(thresholdRow);
    thresholdLine->setContentsMargins(0, 8, 0, 0);
    auto* thresholdLabel = new QLabel(u"Arrears threshold (KES)"_s);
    thresholdLabel->setBuddy(m_threshold);
    m_threshold->setObjectName(u"clearanceThreshold"_s);
    m_threshold->setAccessibleName(u"Arrears threshold (KES)"_s);
    m_threshold->setMaximumWidth(220);
    // The validator limits what can be typed, but half-finished text can still be in the field
    // when Save is clicked, so saveThreshold() parses and checks it again. Its C locale matches
    // the one recompute() writes with and saveThreshold() reads with.
    auto* validator = new QDoubleValidator(m_threshold);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_threshold->setValidator(validator);
    auto* thresholdButtons = new QHBoxLayout;
    thresholdButtons->addWidget(m_threshold);
    thresholdButtons->addWidget(m_saveThreshold);
    thresholdButtons->addStretch(1);
    thresholdLine->addWidget(thresholdLabel);
    thresholdLine->addLayout(thresholdButtons);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    column->addWidget(startTimeCard());
    column->addWidget(switchCard(
        u"Parent Portal"_s, u"Enable the parent portal for this school"_s,
        u"Off by default. When on, guardians see — for their own children only — released "
        u"results and report cards (no rankings), attendance, fee balance, announcements and a "
        u"simplified strengths view. When off, nothing parent-related shows anywhere."_s,
        m_portal));
    column->addWidget(switchCard(
        u"Boarding"_s, u"This school boards students"_s,
        u"When on, dormitories, bed allocation, the boarder/day-scholar split and the sign-out "
        u"register are available, and boarding is billed to boarders only. When off, none of it "
        u"resolves and every student is treated as a day scholar."_s,
        m_boarding));
    // The threshold row goes in as the extra widget, below the switch that decides whether it can
    // be edited; see updateEnabled().
    column->addWidget(switchCard(
        u"Exam Clearance Flag"_s, u"Flag students above the arrears threshold"_s,
        u"A flag only, visible in the finance views: nothing is blocked automatically, and it "
        u"never appears on academic screens or anywhere teachers work."_s,
        m_clearance, thresholdRow));
    column->addWidget(notificationsCard());
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    // textEdited fires for typing but not for setText(), so the refills in recompute() don't mark
    // the fields as edited.
    connect(m_startTime, &QLineEdit::textEdited, this, [this] { m_timeEdited = true; });
    connect(m_threshold, &QLineEdit::textEdited, this, [this] { m_thresholdEdited = true; });
    connect(m_saveStartTime, &QPushButton::clicked, this, &PreferencesTab::saveStartTime);
    connect(m_saveThreshold, &QPushButton::clicked, this, &PreferencesTab::saveThreshold);
    connect(m_saveNotifications, &QPushButton::clicked, this, &PreferencesTab::saveNotifications);
    // These switches have no Save button: each flip goes straight to toggled(), named by the
    // settings member it changes. That is why recompute() must set them through setSwitch().
    connect(m_portal, &Switch::toggled, this,
            [this](bool on) { toggled(u"parentPortalEnabled"_s, on); });
    connect(m_boarding, &Switch::toggled, this,
            [this](bool on) { toggled(u"boardingEnabled"_s, on); });
    connect(m_clearance, &Switch::toggled, this,
            [this](bool on) { toggled(u"examClearance"_s, on); });
}

QWidget* PreferencesTab::startTimeCard() {
    auto* card = new Card(u"Staff Start Time"_s);
    card->setObjectName(u"startTimeCard"_s);
    card->body()->addWidget(muted(u"Staff checking in after this time count as late across the "
                                  u"staff attendance views and summaries."_s));
    auto* label = new QLabel(u"Expected start (24h)"_s);
    label->setBuddy(m_startTime);
    m_startTime->setObjectName(u"expectedStartTime"_s);
    m_startTime->setAccessibleName(u"Expected start (24h)"_s);
    m_startTime->setPlaceholderText(u"HH:MM"_s);
    // Five characters are just enough for "HH:MM". Whether they form a time is checked only in
    // saveStartTime().
    m_startTime->setMaxLength(5);
    m_startTime->setMaximumWidth(120);
    auto* line = new QHBoxLayout;
    line->addWidget(m_startTime);
    line->addWidget(m_saveStartTime);
    line->addStretch(1);
    card->body()->addWidget(label);
    card->body()->addLayout(line);
    return card;
}

// The toggle must already have its object name, as the card's name is built from it. The extra
// widget is optional and goes under the switch row.
QWidget* PreferencesTab::switchCard(const QString& title, const QString& label,
                                    const QString& explanation, Switch* toggle, QWidget* extra) {
    auto* card = new Card(title);
    card->setObjectName(toggle->objectName() + u"Card"_s);
    card->body()->addWidget(switchRow(label, explanation, toggle));
    if (extra)
        card->body()->addWidget(extra);
    return card;
}

QWidget* PreferencesTab::notificationsCard() {
    auto* card = new Card(u"Notifications & Preferences"_s);
    card->setObjectName(u"notificationsCard"_s);
    for (const NotificationRow& row : kNotificationRows) {
        auto* toggle = new Switch(QString::fromUtf16(row.label));
        toggle->setObjectName(u"notify-"_s + QString::fromUtf16(row.member));
        // The lambda keeps its own copy of the member pointer, so after the loop each switch still
        // writes its own flag: the one for "feeReminders" sets m_notifications.feeReminders.
        // Nothing is stored here; the flip changes only the working copy and marks it as edited.
        const auto field = row.field;
        connect(toggle, &Switch::toggled, this, [this, field](bool on) {
            m_notifications.*field = on;
            m_notificationsEdited = true;
        });
        // Appended in the order of kNotificationRows, on which the index pairing in recompute()
        // depends.
        m_notificationSwitches.append(toggle);
        card->body()->addWidget(
            switchRow(QString::fromUtf16(row.label), QString::fromUtf16(row.description), toggle));
    }
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(m_saveNotifications);
    card->body()->addLayout(line);
    return card;
}

// Looks the switch up by the object name given in notificationsCard(), for example
// "notify-absenceSms". An unknown member gives a null pointer.
Switch* PreferencesTab::notificationSwitch(const QString& member) const {
    return findChild<Switch*>(u"notify-"_s + member);
}

// Reads the settings anew on each call, so a save builds on what the stores hold at that moment
// and not on what the page last showed.
SchoolSettings PreferencesTab::stored() const {
    return schoolSettings(m_context.stores, m_context.school.school().id);
}

void PreferencesTab::setSwitch(Switch* toggle, bool on) {
    // Without the blocker, setChecked() would emit toggled, and showing a stored value would store
    // it again with a toast, or mark the notifications as edited.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
}

void PreferencesTab::recompute() {
    const QString schoolId = m_context.school.school().id;
    const SchoolSettings s = stored();
    // Unsaved input belongs to the school it was typed for. When the id changes, every field is
    // refilled and its flag cleared, even if it was being edited; within the same school an edited
    // field is left alone.
    const bool newSchool = schoolId != m_schoolId;
    m_schoolId = schoolId;
    if (newSchool || !m_timeEdited) {
        m_startTime->setText(s.expectedStartTime);
        m_timeEdited = false;
    }
    if (newSchool || !m_thresholdEdited) {
        // Written as the validator and saveThreshold() read it, with no thousands separators and
        // no padding zeros: 2500.5 appears as "2500.5".
        m_threshold->setText(QLocale::c().toString(s.examClearance.thresholdKES, 'f',
                                                   QLocale::FloatingPointShortest));
        m_thresholdEdited = false;
    }
    if (newSchool || !m_notificationsEdited) {
        // The working copy and the switches are reset together, because the blocked signals of
        // setSwitch() don't carry the values over to m_notifications.
        m_notifications = s.notifications;
        m_notificationsEdited = false;
        for (qsizetype i = 0; i < m_notificationSwitches.size(); ++i)
            setSwitch(m_notificationSwitches[i], s.notifications.*kNotificationRows[i].field);
    }
    // These three have no unsaved state to protect, so they follow the stored settings on each
    // call.
    setSwitch(m_portal, s.parentPortalEnabled);
    setSwitch(m_boarding, s.boardingEnabled);
    setSwitch(m_clearance, s.examClearance.enabled);
    const std::optional<AppUser> user = m_context.user.user();
    // With nobody signed in the optional is empty, the check stops before it is dereferenced, and
    // the page becomes read-only.
    m_editable = user && can(m_context.stores, &*user, u"action:edit-school-settings"_s);
    // Has to come after the clearance switch is set, since it reads that switch and m_editable.
    updateEnabled();
}

// The threshold needs both the permission and the clearance flag. The flag is taken from the
// switch as shown, not from the settings, so the field follows a flip at once.
void PreferencesTab::updateEnabled() {
    const bool clearance = m_clearance->isChecked();
    for (QWidget* w : QList<QWidget*>{m_startTime, m_saveStartTime, m_portal, m_boarding,
                                      m_clearance, m_saveNotifications})
        w->setEnabled(m_editable);
    for (Switch* toggle : std::as_const(m_notificationSwitches))
        toggle->setEnabled(m_editable);
    m_threshold->setEnabled(m_editable && clearance);
    m_saveThreshold->setEnabled(m_editable && clearance);
}

// Stores a single switch. Any member other than the first two is handled as the clearance flag, so
// a further switch needs its own branch before the last one.
void PreferencesTab::toggled(const QString& member, bool on) {
    SchoolSettings s = stored();
    QJsonObject payload;
    QString title;
    QString description;
    if (member == u"parentPortalEnabled") {
        s.parentPortalEnabled = on;
        payload.insert(member, on);
        title = on ? u"Parent portal enabled"_s : u"Parent portal disabled"_s;
        description = on ? u"Parent accounts can now sign in and see their own children."_s
                         : u"No parent routes resolve and parent accounts are hidden from login."_s;
    } else if (member == u"boardingEnabled") {
        s.boardingEnabled = on;
        payload.insert(member, on);
        title = on ? u"Boarding enabled"_s : u"Boarding disabled"_s;
        description =
            on ? u"Dormitories, bed allocation and the sign-out register are now available."_s
               : u"No boarding route resolves and nothing boarding-related shows anywhere."_s;
    } else {
        // The threshold stays as it is, whichever way the flag goes.
        s.examClearance.enabled = on;
        // The nested object carries "enabled" alone, as in {"examClearance": {"enabled": true}},
        // so the payload says nothing about the threshold.
        payload.insert(member, QJsonObject{{u"enabled"_s, on}});
        title = on ? u"Exam-clearance flagging enabled"_s : u"Exam-clearance flagging disabled"_s;
        description = on ? u"Students with arrears at or above the threshold are flagged in "
                           u"Finance → Arrears."_s
                         : u"No student is flagged anywhere."_s;
    }
    Toasts& toasts = m_context.toasts;
    // The success callback captures the toasts and copies of the texts but not this tab, so it
    // needs neither the tab nor the local strings when it runs.
    changeSchoolSettings(m_context, s, payload, u"Could not save the preference"_s,
                         [&toasts, title, description] { toasts.success(title, description); });
    // The clearance switch may have just changed, and the threshold field and its button must
    // follow it.
    updateEnabled();
}

// Takes the text exactly as typed, without trimming. A refusal leaves m_timeEdited set, so
// recompute() doesn't wipe the entry while it is being corrected. True means the time passed the
// check and was handed on; the success toast is left to the callback.
bool PreferencesTab::saveStartTime() {
    const QString time = m_startTime->text();
    if (!isTwentyFourHourTime(time)) {
        m_context.toasts.error(u"Invalid time"_s, u"Use 24h HH:MM, e.g. 07:15."_s);
        return false;
    }
    SchoolSettings s = stored();
    s.expectedStartTime = time;
    // Cleared before the change is handed over, so that a recompute() from then on shows the
    // stored time again.
    m_timeEdited = false;
    Toasts& toasts = m_context.toasts;
    changeSchoolSettings(m_context, s, {{u"expectedStartTime"_s, time}},
                         u"Could not save the start time"_s, [&toasts, time] {
                             toasts.success(u"Expected start time saved"_s,
                                            u"Staff lateness is now measured against "_s + time +
                                                u"."_s);
                         });
    return true;
}

bool PreferencesTab::saveThreshold() {
    // An empty field reads as 0, which is refused like any other amount
    // that is not above zero.
    bool isNumber = false;
    // For "2500.5" the amount is 2500.5 and the payload {"examClearance": {"thresholdKES":
    // 2500.5}}. Text that isn't a number leaves isNumber false and is refused. Empty text also
    // leaves it false, which is why the check below tests for emptiness first and lets the 0 fall
    // to isValidClearanceThreshold().
    const QString text = m_threshold->text().trimmed();
    const double amount = text.isEmpty() ? 0 : QLocale::c().toDouble(text, &isNumber);
    if ((!text.isEmpty() && !isNumber) || !isValidClearanceThreshold(amount)) {
        m_context.toasts.error(u"Invalid threshold"_s, u"Enter an amount above zero, in KES."_s);
        return false;
    }
    SchoolSettings s = stored();
    s.examClearance.thresholdKES = amount;
    m_thresholdEdited = false;
    Toasts& toasts = m_context.toasts;
    changeSchoolSettings(m_context, s,
                         {{u"examClearance"_s, QJsonObject{{u"thresholdKES"_s, amount}}}},
                         u"Could not save the threshold"_s, [&toasts, amount] {
                             toasts.success(u"Exam-clearance threshold saved"_s,
                                            u"Arrears of KES "_s + amountText(amount) +
                                                u" or more now raise the flag."_s);
                         });
    return true;
}

// Sends all four flags from the working copy, whether or not each was flipped. There is nothing to
// validate, so unlike the other two saves it has no result.
void PreferencesTab::saveNotifications() {
    SchoolSettings s = stored();
    s.notifications = m_notifications;
    m_notificationsEdited = false;
    const NotificationPrefs& n = m_notifications;
    const QJsonObject payload{
        {u"notifications"_s, QJsonObject{{u"absenceSms"_s, n.absenceSms},
                                         {u"feeReminders"_s, n.feeReminders},
                                         {u"resultsRelease"_s, n.resultsRelease},
                                         {u"adminDigest"_s, n.adminDigest}}}};
    Toasts& toasts = m_context.toasts;
    changeSchoolSettings(m_context, s, payload, u"Could not save the notification preferences"_s,
                         [&toasts] {
                             toasts.success(u"Notification preferences saved"_s,
                                            u"Stored for the school. These are preferences only: "
                                            u"no SMS or email is dispatched because of them."_s);
                         });
}

} // namespace kitabora
