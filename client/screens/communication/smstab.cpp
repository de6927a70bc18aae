/*
 * Lets the user compose an SMS campaign, see its cost beforehand, send it, top up credit and look
 * through past sends. The constructor only builds widgets; recompute fills them from the stores
 * and refills the choices when the school has changed. Edits to the template, recipients,
 * threshold or announcement lead to updateEstimate, which prices the send and decides whether the
 * button is enabled. chosenGroup turns the recipient fields into an SmsGroup for both the estimate
 * and the send, so the two cannot disagree on who is meant. While a send is pending, m_sending
 * blocks a second one.
 */
#include "client/screens/communication/smstab.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/communication/campaigndialog.h"
#include "client/screens/communication/communicationactions.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/flowlayout.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/statcard.h"
#include "client/widgets/tablecells.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsmoney.h"
#include "core/communication/smstemplates.h"
#include "core/school/structure.h"
#include "core/store/stores.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Upper limit on the result buttons under the student search, so that a short query does not
// stretch the card.
constexpr int kMaxMatches = 6;
const QColor kRed(0xdc, 0x26, 0x26);

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel* muted(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

// Stacks the widgets from top to bottom, despite the name. The holder becomes their parent, so
// hiding it hides a caption together with its field; updateTemplate, updateRecipients and
// updateEstimate rely on that.
QWidget* row(const QList<QWidget*>& widgets, int spacing = 8) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return holder;
}

// Counts recipients, not campaigns: two campaigns with 3 and 2 failed recipients give 5. The
// comparison adds 1 or 0 for each recipient.
int countWith(const QList<SmsCampaign>& campaigns, QStringView status) {
    int n = 0;
    for (const SmsCampaign& c : campaigns)
        for (const SmsRecipient& r : c.recipients)
            n += r.status == status;
    return n;
}

// What the typed threshold means: an emptied field is 0; a text that is not
// a number, or a negative one, makes the group invalid.
std::optional<qint64> thresholdCents(const QString& typed) {
    if (typed.trimmed().isEmpty())
        return 0;
    const std::optional<qint64> cents = centsFromTypedKes(typed);
    if (!cents || *cents < 0)
        return std::nullopt;
    return cents;
}

// Lists the statuses in a fixed order and skips those with no recipients: three delivered and one
// failed give "3 delivered, 1 failed". A campaign without recipients gives an empty text.
QString deliveryText(const SmsCampaign& c) {
    QStringList parts;
    for (const char16_t* status : {u"delivered", u"sent", u"queued", u"failed"}) {
        const int n = int(std::count_if(c.recipients.cbegin(), c.recipients.cend(),
                                        [&](const SmsRecipient& r) { return r.status == status; }));
        if (n > 0)
            parts.append(QString::number(n) + u' ' + QString::fromUtf16(status));
    }
    return parts.join(u", "_s);
}

} // namespace

// The cards and choice lists hold no data yet; recompute has to run before the tab shows anything
// useful.
SmsTab::SmsTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"smsTab"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    // The price under this card is fixed text. The cost shown and checked elsewhere comes from
    // estimateSend, so a change of price must be made in both places.
    m_credit = new StatCard(u"SMS Credit"_s, {}, QIcon::fromTheme(u"wallet-open"_s), std::nullopt,
                            u"KES 0.80 per 160-char segment"_s);
    m_credit->setObjectName(u"statSmsCredit"_s);
    m_messaged = new StatCard(u"Recipients Messaged"_s, {}, QIcon::fromTheme(u"mail-send"_s));
    m_messaged->setObjectName(u"statRecipientsMessaged"_s);
    m_delivered = new StatCard(u"Delivered"_s, {}, QIcon::fromTheme(u"mail-mark-read"_s));
    m_delivered->setObjectName(u"statDelivered"_s);
    m_failed = new StatCard(u"Failed"_s, {}, QIcon::fromTheme(u"dialog-warning"_s), std::nullopt,
                            u"Across all sends"_s);
    m_failed->setObjectName(u"statFailed"_s);
    for (StatCard* card : {m_credit, m_messaged, m_delivered, m_failed})
        stats->addWidget(card, 1);
    column->addLayout(stats);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    cards->addWidget(buildComposeCard(), 3);
    cards->addWidget(buildTopUpCard(), 2, Qt::AlignTop);
    column->addLayout(cards);
    column->addWidget(buildHistoryCard());
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"smsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// Creates all the optional rows at once; which of them show is decided later by updateTemplate,
// updateRecipients and updateEstimate.
QWidget* SmsTab::buildComposeCard() {
    auto* card = new Card(u"Compose SMS"_s);
    card->setObjectName(u"composeSmsCard"_s);
    QVBoxLayout* body = card->body();
    body->setSpacing(10);

    m_template = new QComboBox;
    m_template->setObjectName(u"smsTemplate"_s);
    m_template->setAccessibleName(u"Template"_s);
    auto* chips = new QWidget;
    m_chips = new FlowLayout(chips, 4);
    m_chips->setContentsMargins(0, 0, 0, 0);
    body->addWidget(row({caption(u"Template"_s), m_template, chips}, 6));

    m_recipients = new QComboBox;
    m_recipients->setObjectName(u"smsRecipients"_s);
    m_recipients->setAccessibleName(u"Recipients"_s);
    body->addWidget(row({caption(u"Recipients"_s), m_recipients}, 6));

    // Starting value of the arrears threshold, in shillings as typed; thresholdCents converts it.
    m_threshold = new QLineEdit(u"10000"_s);
    m_threshold->setObjectName(u"smsThreshold"_s);
    m_threshold->setAccessibleName(u"Balance at or above (KES)"_s);
    m_thresholdRow = row({caption(u"Balance at or above (KES)"_s), m_threshold}, 6);
    body->addWidget(m_thresholdRow);

    m_search = new QLineEdit;
    m_search->setObjectName(u"smsStudentSearch"_s);
    m_search->setAccessibleName(u"Search name or admission number…"_s);
    m_search->setPlaceholderText(u"Search name or admission number…"_s);
    auto* matches = new QWidget;
    m_matches = new QVBoxLayout(matches);
    m_matches->setContentsMargins(0, 0, 0, 0);
    m_matches->setSpacing(2);
    m_chosenName = caption({});
    m_chosenDetail = muted({});
    auto* change = new QPushButton(u"Change"_s);
    change->setObjectName(u"smsChangeStudent"_s);
    change->setAccessibleName(u"Change"_s);
    m_chosenRow = new QWidget;
    auto* chosen = new QHBoxLayout(m_chosenRow);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->addWidget(row({m_chosenName, m_chosenDetail}, 2), 1);
    chosen->addWidget(change);
    // Holds both states of the student choice: the search with its matches, and the chosen student
    // with the Change button. updateRecipients shows one or the other.
    m_studentRow = row({m_search, matches, m_chosenRow}, 6);
    body->addWidget(m_studentRow);

    m_announcement = new QPlainTextEdit;
    m_announcement->setObjectName(u"smsAnnouncementText"_s);
    m_announcement->setAccessibleName(u"Announcement text"_s);
    m_announcement->setPlaceholderText(u"Type the announcement…"_s);
    m_announcement->setTabChangesFocus(true);
    m_announcement->setFixedHeight(QFontMetrics(m_announcement->font()).lineSpacing() * 3 + 16);
    m_announcementRow = row({caption(u"Announcement text"_s), m_announcement}, 6);
    body->addWidget(m_announcementRow);

    m_preview = new QLabel;
    m_preview->setObjectName(u"smsPreview"_s);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setProperty("panel", true);
    m_previewRow = row({muted(u"Preview (first recipient):"_s), m_preview}, 4);
    body->addWidget(m_previewRow);

    m_summary = new QLabel;
    m_summary->setObjectName(u"smsSummary"_s);
    // Rich text is needed for the red warning that updateEstimate appends, which is why that
    // method escapes the rest of the text.
    m_summary->setTextFormat(Qt::RichText);
    m_send = new QPushButton(QIcon::fromTheme(u"mail-send"_s), u"Send SMS"_s);
    m_send->setObjectName(u"smsSend"_s);
    m_send->setAccessibleName(u"Send SMS"_s);
    m_send->setProperty("primary", true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_send);
    body->addLayout(bottom);

    // The signals are connected after every widget exists, because the slots reach across the
    // whole card: updateTemplate, for one, ends in updateEstimate, which reads the recipients and
    // the announcement.
    connect(m_template, &QComboBox::currentIndexChanged, this, &SmsTab::updateTemplate);
    // Another group drops the chosen student, so coming back to the student choice starts with an
    // empty selection.
    connect(m_recipients, &QComboBox::currentIndexChanged, this, [this] {
        m_chosen.reset();
        updateRecipients();
    });
    connect(m_threshold, &QLineEdit::textChanged, this, &SmsTab::updateEstimate);
    connect(m_search, &QLineEdit::textChanged, this, &SmsTab::fillStudentMatches);
    // Clears the choice but keeps the group, which brings the search field back.
    connect(change, &QPushButton::clicked, this, [this] {
        m_chosen.reset();
        updateRecipients();
    });
    connect(m_announcement, &QPlainTextEdit::textChanged, this, &SmsTab::updateEstimate);
    connect(m_send, &QPushButton::clicked, this, &SmsTab::send);
    return card;
}

QWidget* SmsTab::buildTopUpCard() {
    auto* card = new Card;
    card->setObjectName(u"topUpCard"_s);
    card->body()->addWidget(caption(u"Buy SMS bundle (KES)"_s));
    m_topUpAmount = new QLineEdit(u"500"_s);
    m_topUpAmount->setObjectName(u"smsTopUpAmount"_s);
    m_topUpAmount->setAccessibleName(u"Buy SMS bundle (KES)"_s);
    m_topUp = new QPushButton(u"Top Up (Mock)"_s);
    m_topUp->setObjectName(u"smsTopUp"_s);
    m_topUp->setAccessibleName(u"Top Up (Mock)"_s);
    auto* line = new QHBoxLayout;
    line->addWidget(m_topUpAmount, 1);
    line->addWidget(m_topUp);
    card->body()->addLayout(line);
    card->body()->addWidget(
        muted(u"No payment is taken here yet: the school service records the credit. Messages "
              u"leave through the school service's SMS gateway."_s));
    connect(m_topUp, &QPushButton::clicked, this, &SmsTab::topUp);
    connect(m_topUpAmount, &QLineEdit::returnPressed, this, &SmsTab::topUp);
    return card;
}

QWidget* SmsTab::buildHistoryCard() {
    auto* card = new Card(u"Send History"_s);
    card->setObjectName(u"sendHistoryCard"_s);
    // The model and m_campaigns must be filled together and in the same order, since a clicked row
    // is used as an index into m_campaigns.
    m_history = new RecordTableModel(this);
    m_historyTable = new QTableView;
    setUpRecordTable(m_historyTable, m_history, u"smsHistoryTable"_s, u"Send History"_s, true);
    m_historyTable->setCursor(Qt::PointingHandCursor);
    const auto open = [this](const QModelIndex& index) {
        // Guards against an index that no longer has a campaign behind it.
        if (index.isValid() && index.row() < m_campaigns.size())
            openCampaign(m_campaigns.at(index.row()));
    };
    connect(m_historyTable, &QTableView::clicked, this, open);
    // Activation adds the keyboard. Depending on the platform, a mouse click may fire both
    // signals; openCampaign copes by closing the dialog already open.
    connect(m_historyTable, &QTableView::activated, this, open);
    // The page order matters: fillHistory selects 0 for the table and 1 for the empty state.
    m_historyStack = new QStackedWidget;
    m_historyStack->addWidget(m_historyTable);
    m_historyStack->addWidget(
        new EmptyState(QIcon::fromTheme(u"mail-send"_s), u"No SMS sent yet"_s,
                       u"Campaigns with per-recipient delivery status will appear here."_s));
    card->body()->addWidget(m_historyStack);
    return card;
}

// Brings the whole tab up to date with the stores. The school check comes first because the
// estimate and the student search work with m_schoolId. For the same school the user's template,
// recipients and typed text are left alone.
void SmsTab::recompute() {
    const QString schoolId = m_context.school.school().id;
    if (schoolId != m_schoolId) {
        m_schoolId = schoolId;
        // A student of the previous school must not remain the recipient in the new one.
        m_chosen.reset();
        refillChoices();
    }
    m_campaigns = campaignsFor(m_context.stores, schoolId);
    int recipients = 0;
    qint64 spent = 0;
    for (const SmsCampaign& c : std::as_const(m_campaigns)) {
        recipients += int(c.recipients.size());
        spent += c.totalCost;
    }
    const int delivered = countWith(m_campaigns, u"delivered");
    const int failed = countWith(m_campaigns, u"failed");
    m_messaged->setValue(QString::number(recipients));
    m_messaged->setSub(u"KES "_s + twoDecimals(spent) + u" spent"_s);
    m_delivered->setValue(QString::number(delivered));
    // The test for zero avoids a division by zero. Otherwise the share is rounded to a whole
    // percentage: 7 delivered of 9 is 77.8, shown as 78%.
    m_delivered->setSub(recipients == 0 ? u"—"_s
                                        : QString::number(qRound(100.0 * delivered / recipients)) +
                                              u"% of recipients"_s);
    m_failed->setValue(QString::number(failed));
    m_failed->setIconColour(failed > 0 ? std::optional<QColor>(kRed) : std::nullopt);
    // Buying credit is the principal's or the bursar's; the service refuses
    // anyone else, so the button does not offer it.
    const std::optional<AppUser> user = m_context.user.user();
    // The pointer refers into the local `user`, which lives until the end of this method; without
    // a signed-in user a null pointer is passed.
    m_topUp->setEnabled(canTopUpSmsCredit(user ? &*user : nullptr));
    fillHistory();
    // Needed even when refillChoices has just run it, because for an unchanged school nothing else
    // here updates the balance and the price.
    updateEstimate();
}

// Rebuilds both lists for m_schoolId, which the caller must have set.
void SmsTab::refillChoices() {
    // Clearing and filling the lists would otherwise fire currentIndexChanged while they are half
    // built. With the signals held back, the two update methods have to be called by hand at the
    // end.
    const QSignalBlocker quietTemplate(m_template);
    const QSignalBlocker quietRecipients(m_recipients);
    m_template->clear();
    for (const SmsTemplate& t : templates(m_context.stores))
        m_template->addItem(t.name, t.key);
    // Without a fee reminder among the loaded templates the first is chosen.
    m_template->setCurrentIndex(std::max(0, m_template->findData(u"fee-reminder"_s)));

    m_recipients->clear();
    m_recipients->addItem(u"Whole school"_s, u"school"_s);
    m_recipients->addItem(u"Arrears above threshold"_s, u"arrears"_s);
    m_recipients->addItem(u"A specific student's guardians"_s, u"student"_s);
    // The prefixes "class:" and "stream:" keep a class and a stream of the same name apart;
    // chosenGroup takes them off again.
    for (const SchoolClass& c : classesOf(m_context.stores, m_schoolId))
        m_recipients->addItem(c.name + u" parents"_s, QString(u"class:"_s + c.name));
    for (const Stream& s : streamsOf(m_context.stores, m_schoolId))
        m_recipients->addItem(s.name + u" parents (stream)"_s, QString(u"stream:"_s + s.name));
    // Selects the arrears entry by position, so it depends on the order in which the entries were
    // added above.
    m_recipients->setCurrentIndex(1);
    updateTemplate();
    updateRecipients();
}

QString SmsTab::chosenTemplate() const {
    return m_template->currentData().toString();
}

// Returns nothing when the fields do not name a group yet: an invalid threshold, no student chosen
// or no entry selected. updateEstimate then disables the button and send does nothing.
std::optional<SmsGroup> SmsTab::chosenGroup() const {
    const QString choice = m_recipients->currentData().toString();
    if (choice == u"school")
        return SmsGroup::school();
    if (choice == u"arrears") {
        const std::optional<qint64> cents = thresholdCents(m_threshold->text());
        return cents ? std::optional(SmsGroup::arrears(*cents)) : std::nullopt;
    }
    if (choice == u"student")
        return m_chosen ? std::optional(SmsGroup::guardiansOf(m_chosen->id)) : std::nullopt;
    // 6 is the length of "class:", so "class:Grade 4" gives "Grade 4"; for "stream:" it is 7. A
    // changed prefix needs a changed number.
    if (choice.startsWith(u"class:"))
        return SmsGroup::ofClass(choice.mid(6));
    if (choice.startsWith(u"stream:"))
        return SmsGroup::ofStream(choice.mid(7));
    return std::nullopt;
}

// Shows the variables of the chosen template as badges, and the announcement field for the one
// template that uses it.
void SmsTab::updateTemplate() {
    // takeAt hands over the layout item but does not remove the badge from its parent widget, so
    // both have to be deleted or old badges would stay on the card.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (const std::optional<SmsTemplate> t = templateFor(m_context.stores, chosenTemplate()))
        for (const QString& v : t->variables)
            m_chips->addWidget(new Badge(u"{{"_s + v + u"}}"_s, BadgeVariant::Outline));
    m_announcementRow->setVisible(chosenTemplate() == u"announcement");
    updateEstimate();
}

// Shows the fields that belong to the chosen group. It is also the way back after a student is
// chosen or dropped, as the search field and the chosen row swap places according to m_chosen.
void SmsTab::updateRecipients() {
    const QString choice = m_recipients->currentData().toString();
    m_thresholdRow->setVisible(choice == u"arrears");
    m_studentRow->setVisible(choice == u"student");
    m_search->setVisible(!m_chosen);
    m_chosenRow->setVisible(m_chosen.has_value());
    if (m_chosen) {
        m_chosenName->setText(m_chosen->name);
        m_chosenDetail->setText(m_chosen->admissionNo + u" · "_s +
                                QString::number(m_chosen->guardians.size()) + u" guardian(s)"_s);
    }
    // With a student chosen this empties the list of matches; without one it searches again for
    // whatever text is still in the field.
    fillStudentMatches();
    updateEstimate();
}

// Runs at each change of the search text. The old buttons go first, so the early return below
// leaves an empty list and not outdated matches.
void SmsTab::fillStudentMatches() {
    while (QLayoutItem* item = m_matches->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString query = m_search->text().trimmed().toLower();
    // One letter would match too many students to be of use, so searching starts at two
    // characters.
    if (m_chosen || query.size() < 2)
        return;
    int shown = 0;
    for (const Student& s : studentsOf(m_context.stores, m_schoolId)) {
        if (shown == kMaxMatches)
            break;
        // Students who are not active are passed over and do not count towards the limit. The
        // query was lowercased above, so case makes no difference.
        if (s.status != u"active" ||
            !(s.name.toLower().contains(query) || s.admissionNo.toLower().contains(query)))
            continue;
        auto* match = new QPushButton(s.name + u" · "_s + s.admissionNo);
        match->setObjectName(u"smsStudentMatch"_s);
        match->setAccessibleName(s.name);
        match->setFlat(true);
        match->setStyleSheet(u"text-align: left;"_s);
        // Captures the student by value, as the loop variable is gone by the time the button is
        // clicked.
        connect(match, &QPushButton::clicked, this, [this, s] { chooseStudent(s); });
        m_matches->addWidget(match);
        ++shown;
    }
}

void SmsTab::chooseStudent(const Student& student) {
    m_chosen = student;
    {
        // Clearing the field would run fillStudentMatches through textChanged; updateRecipients
        // calls it anyway, so once is enough.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    updateRecipients();
}

// Recalculates the balance, preview, price and Send button from the current fields. Whatever
// changes one of these inputs, m_sending included, has to call this afterwards.
void SmsTab::updateEstimate() {
    const qint64 balance = creditBalance(m_context.stores, m_schoolId);
    m_credit->setValue(u"KES "_s + twoDecimals(balance));
    const std::optional<SmsGroup> group = chosenGroup();
    const QString custom = m_announcement->toPlainText();
    const SmsEstimate estimate =
        group ? estimateSend(m_context.stores, m_schoolId, chosenTemplate(), *group, custom)
              : SmsEstimate{};
    // A cost equal to the balance is allowed: with 80 cents of credit, a send costing 80 passes
    // and one costing 81 does not.
    const bool exceeds = estimate.cost > balance;
    m_credit->setIconColour(exceeds ? std::optional<QColor>(kRed) : std::nullopt);

    // Without a first recipient's text the whole row goes, caption included.
    m_previewRow->setVisible(estimate.firstText.has_value());
    m_preview->setText(estimate.firstText.value_or(QString()));
    if (estimate.recipients == 0) {
        m_summary->setText(u"No recipients in this group."_s);
    } else {
        QString text = QString::number(estimate.recipients) + u" recipient(s) · estimated KES "_s +
                       twoDecimals(estimate.cost);
        // Escaped before the span is added; the other way round, the warning's tags would appear
        // as text.
        text = text.toHtmlEscaped();
        if (exceeds)
            text += u"<span style=\"color:#dc2626\"> — exceeds credit balance</span>"_s;
        m_summary->setText(text);
    }
    // The announcement text is required for the "announcement" template alone; other templates can
    // be sent with the field empty.
    const bool emptyAnnouncement =
        chosenTemplate() == u"announcement" && custom.trimmed().isEmpty();
    m_send->setEnabled(!m_sending && group && estimate.recipients > 0 && !exceeds &&
                       !emptyAnnouncement);
}

// Rows follow the order of m_campaigns, which the click handler in buildHistoryCard depends on.
void SmsTab::fillHistory() {
    using C = SmsCampaign;
    m_history->setRecords<C>(
        m_campaigns,
        {
            textColumn<C>(u"Sent"_s,
                          [](const C& c) { return QString(c.sentAt + u" · "_s + c.sentBy); }),
            textColumn<C>(u"Template"_s, [](const C& c) { return c.templateName; }),
            textColumn<C>(u"Recipients"_s, [](const C& c) { return c.groupLabel; }),
            numberColumn<C>(u"Count"_s, [](const C& c) { return int(c.recipients.size()); }),
            numberColumn<C>(
                u"Cost"_s,
                [](const C& c) { return QString(u"KES "_s + twoDecimals(c.totalCost)); }),
            textColumn<C>(u"Delivery"_s, [](const C& c) { return deliveryText(c); }),
        });
    // Done after the records are set, so that the widths suit the new contents.
    fitColumns(m_historyTable);
    m_historyStack->setCurrentIndex(m_campaigns.isEmpty() ? 1 : 0);
}

void SmsTab::openCampaign(const SmsCampaign& campaign) {
    // Keeps one campaign open at a time. The dialogs are children of this tab, which is how
    // findChildren finds them.
    for (CampaignDialog* open : findChildren<CampaignDialog*>())
        open->close();
    auto* dialog = new CampaignDialog(campaign, this);
    // Without this, each closed dialog would stay in memory as a child of the tab until the tab
    // itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SmsTab::send() {
    const std::optional<SmsGroup> group = chosenGroup();
    if (!group || m_sending)
        return;
    // Set before updateEstimate, which reads it to disable the button, and before the request, so
    // that a second click finds the send already pending.
    m_sending = true;
    updateEstimate();
    // The answer may come after the tab is gone. The callbacks therefore check this pointer, while
    // the toasts are captured separately so that the result is still reported.
    QPointer<SmsTab> self(this);
    Toasts& toasts = m_context.toasts;
    sendSmsCampaign(
        m_context, {chosenTemplate(), *group, m_announcement->toPlainText()}, u"Not sent"_s,
        [self, &toasts](const SmsSendOutcome& outcome) {
            // Returning early keeps the typed announcement, so the user can try again without
            // retyping it.
            if (outcome.gatewayFailure) {
                toasts.error(u"Not sent"_s, *outcome.gatewayFailure + u" Nothing was charged."_s);
                return;
            }
            // Clearing the text runs updateEstimate while m_sending is still true; the button is
            // released in the callback below, which comes after this one.
            if (self)
                self->m_announcement->clear();
            toasts.success(u"Sent to "_s + QString::number(outcome.campaign.recipients.size()) +
                               u" recipient(s) — KES "_s + twoDecimals(outcome.campaign.totalCost),
                           deliveryCounts(outcome.campaign) + u' ' +
                               gatewaySentence(outcome.gateway) + u" Balance: KES "_s +
                               twoDecimals(outcome.balance) + u"."_s);
        },
        [self] {
            if (!self)
                return;
            // Reached after a success, a gateway failure and a refusal alike. The flag has to be
            // cleared before updateEstimate, or the button would stay disabled.
            self->m_sending = false;
            self->updateEstimate();
        });
}

// Accepts amounts above zero up to and including kMaxSmsTopUpCents. Text that is not a number gets
// the same toast as an amount out of range, and the field keeps what was typed.
void SmsTab::topUp() {
    const std::optional<qint64> cents = centsFromTypedKes(m_topUpAmount->text());
    if (!cents || *cents <= 0 || *cents > kMaxSmsTopUpCents) {
        m_context.toasts.error(u"Invalid top-up amount"_s);
        return;
    }
    topUpSmsCredit(m_context, *cents);
}

} // namespace kitabora
