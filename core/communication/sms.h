#pragma once

#include "core/store/recorddescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct SmsTemplate {
    QString key;
    QString name;
    QString body;          // variables written {{name}}
    QStringList variables; // hints only; rendering ignores them

    friend bool operator==(const SmsTemplate&, const SmsTemplate&) = default;
};

struct SmsRecipient {
    QString id;
    QString phone;
    QString guardianName;
    QString studentId;
    QString studentName;
    QString renderedBody;
    int segments = 0;
    qint64 cost = 0; // cents; 0 for a rejected number
    QString status;  // "queued", "sent", "delivered" or "failed"
    std::optional<QString> failureReason;
    QString messageId;

    friend bool operator==(const SmsRecipient&, const SmsRecipient&) = default;
};

struct SmsCampaign {
    QString id;
    QString schoolId;
    QString templateKey;
    QString templateName;
    QString groupLabel;
    QList<SmsRecipient> recipients;
    qint64 totalCost = 0; // cents: the sum of the recipients' costs
    QString sentBy;
    QString sentAt;

    friend bool operator==(const SmsCampaign&, const SmsCampaign&) = default;
};

QList<SmsTemplate> builtInSmsTemplates();

struct SmsStore {
    QList<SmsTemplate> templates;
    // Built with the send machinery on first use unless a load filled them.
    mutable QList<SmsCampaign> campaigns;
    mutable bool campaignsBuilt = false;
    // School id -> credit bought in cents: the ledger's top-ups as loaded,
    // plus those made since.
    QHash<QString, qint64> topUps;
    // School id -> credit the school started with, in cents; travels as the
    // ledger's "opening" row.
    QHash<QString, qint64> openingCredit;
    // The demonstration schools' first campaigns are built on first use, when
    // this is on and no load has filled the campaigns.
    bool demonstrationCampaigns = false;
    // Campaign and gateway message numbers run across schools. The service
    // holds one school in its stores at a time and sets here the highest
    // numbers every school in its database has used; the next numbers follow
    // whichever is higher, these or those of the campaigns held here.
    qint64 campaignNumbersUsed = 0;
    qint64 gatewayNumbersUsed = 0;
};

// Rows of the wire tables behind templates and credit.
struct SmsTemplateVariable {
    QString templateKey;
    QString variable;
};

// Kinds: "opening" (the credit a school starts with) and "topup" (credit
// bought); any other kind ("usage") counts for nothing.
struct SmsCreditEntry {
    QString schoolId;
    QString kind;
    qint64 amount = 0; // cents
};

const RecordDescription<SmsTemplateVariable>& describe(Tag<SmsTemplateVariable>);
const RecordDescription<SmsTemplate>& describe(Tag<SmsTemplate>);
const RecordDescription<SmsRecipient>& describe(Tag<SmsRecipient>);
const RecordDescription<SmsCampaign>& describe(Tag<SmsCampaign>);
const RecordDescription<SmsCreditEntry>& describe(Tag<SmsCreditEntry>);

// Bootstrap step 23: templates, campaigns, then the credit ledger (merged per school).
BootstrapStep smsTemplatesStep();
BootstrapStep smsCampaignsStep();
BootstrapStep smsCreditStep();

} // namespace kitabora
