/*
 * Shows one SMS campaign in a dialog: a heading, a summary line, a table of recipients and the
 * message text as the first recipient got it. Everything is built in the constructor from the
 * campaign passed in, and nothing refreshes it later, so changed data needs a new dialog. The
 * campaign's id is copied, which lets a caller tell which campaign the dialog shows.
 */
#include "client/screens/communication/campaigndialog.h"

#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/communication/smsmoney.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Failed stands out and delivered is neutral; another status, such as one still on its way, gets
// the outlined badge.
BadgeVariant statusVariant(const SmsRecipient& r) {
    if (r.status == u"failed")
        return BadgeVariant::Destructive;
    return r.status == u"delivered" ? BadgeVariant::Neutral : BadgeVariant::Outline;
}

} // namespace

CampaignDialog::CampaignDialog(const SmsCampaign& campaign, QWidget* parent)
    : QDialog(parent)
    , m_campaignId(campaign.id) {
    setObjectName(u"campaignDialog"_s);
    const QString title = campaign.templateName + u" — "_s + campaign.groupLabel;
    setWindowTitle(title);
    resize(860, 560);

    auto* heading = new QLabel(title);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() + 2);
    big.setBold(true);
    heading->setFont(big);
    heading->setWordWrap(true);
    auto* line = new QLabel(campaign.sentAt + u" · "_s + campaign.sentBy + u" · "_s +
                            QString::number(campaign.recipients.size()) +
                            u" recipient(s) · KES "_s + twoDecimals(campaign.totalCost));
    line->setProperty("muted", true);

    // The dialog is the model's parent, so the model is freed with it.
    auto* model = new RecordTableModel(this);
    using R = SmsRecipient;
    model->setRecords<R>(
        campaign.recipients,
        {
            textColumn<R>(u"Guardian"_s, [](const R& r) { return r.guardianName; }),
            textColumn<R>(u"Student"_s, [](const R& r) { return r.studentName; }),
            textColumn<R>(u"Phone"_s, [](const R& r) { return r.phone; }),
            numberColumn<R>(u"Seg"_s, [](const R& r) { return r.segments; }),
            numberColumn<R>(u"Cost"_s,
                            [](const R& r) {
                                // A cost of exactly 0 shows a dash. The explicit QString gives
                                // both branches of the conditional the same type, even where
                                // string concatenation yields a builder object.
                                return r.cost == 0 ? u"—"_s
                                                   : QString(u"KES "_s + twoDecimals(r.cost));
                            }),
            badgeColumn<R>(
                u"Status"_s, [](const R& r) { return capitalised(r.status); },
                [](const R& r) { return statusVariant(r); }),
            textColumn<R>(u"Reason"_s,
                          [](const R& r) { return r.failureReason.value_or(QString()); }),
        });
    auto* table = new QTableView;
    setUpRecordTable(table, model, u"campaignRecipients"_s, u"Recipients"_s);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(heading);
    column->addWidget(line);
    // The table has the only stretch factor, so it takes the extra height when the dialog grows.
    column->addWidget(table, 1);
    // first() must not be called on an empty list, so a campaign without recipients ends with the
    // empty table. The sample is one person's text; templates may render differently for others.
    if (!campaign.recipients.isEmpty()) {
        const SmsRecipient& first = campaign.recipients.first();
        column->addWidget(new QLabel(u"As rendered for "_s + first.guardianName + u":"_s));
        auto* rendered = new QLabel(first.renderedBody);
        rendered->setObjectName(u"campaignRendered"_s);
        rendered->setWordWrap(true);
        rendered->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(rendered);
    }
}

} // namespace kitabora
