/*
 * Maps SMS templates, campaigns, recipients and credit to their tables, and moves them between
 * those tables and the stores. Each describe function ties a record's fields to columns, and each
 * step pairs a load with a write over the tables it names. Child rows are grouped by their
 * parent's key before the parent list is replaced, then attached to each parent as it is read.
 * Campaigns take their template names from the templates in the store, so the templates step has
 * to run before the campaigns step.
 */
#include "core/communication/sms.h"
#include "core/communication/smscampaigns.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

// A reference is returned, so the description and its columns are static and outlive the call. The
// school_id column has no member behind it, so no field of the struct holds it.
const RecordDescription<SmsTemplateVariable>& describe(Tag<SmsTemplateVariable>) {
    using R = SmsTemplateVariable;
    static constexpr Column<R> columns[] = {
        {"template_key", "templateKey", Text, &R::templateKey},
        {"variable", "variable", Text, &R::variable},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "sms_template_variables"_L1,
                                                      .columns = columns};
    return description;
}

// The variables list has no column name of its own, as its entries are rows of
// sms_template_variables, put together by smsTemplatesStep.
const RecordDescription<SmsTemplate>& describe(Tag<SmsTemplate>) {
    using R = SmsTemplate;
    static constexpr Column<R> columns[] = {
        {"key", "key", Text, &R::key},    {"name", "name", Text, &R::name},
        {"body", "body", Text, &R::body}, {"", "variables", Json, json<&R::variables>()},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "sms_templates"_L1,
                                                      .columns = columns};
    return description;
}

// campaign_id has no member: the load step groups the rows by it, and the write step names it as
// the link to the parent campaign. The cost is in cents in the struct, while its column is in
// shillings.
const RecordDescription<SmsRecipient>& describe(Tag<SmsRecipient>) {
    using R = SmsRecipient;
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"campaign_id", "", Text},
        {"phone", "phone", Text, &R::phone},
        {"guardian_name", "guardianName", Text, &R::guardianName},
        {"student_id", "studentId", Text, &R::studentId},
        {"student_name", "studentName", Text, &R::studentName},
        {"rendered_body", "renderedBody", Text, &R::renderedBody},
        {"segments", "segments", Integer, &R::segments},
        {"cost_kes", "cost", Cents, &R::cost},
        {"status", "status", Text, &R::status},
        {"failure_reason", "failureReason", OptionalText, &R::failureReason},
        {"message_id", "messageId", Text, &R::messageId},
        {"school_id", "", Text},
    };
    static constexpr RecordDescription<R> description{.table = "sms_recipients"_L1,
                                                      .columns = columns};
    return description;
}

// The template's name, the recipients and their total are assembled on load.
const RecordDescription<SmsCampaign>& describe(Tag<SmsCampaign>) {
    using R = SmsCampaign;
    // The template's name has no column here, unlike the group label, so a template renamed later
    // shows its new name on old campaigns after a load.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"template_key", "templateKey", Text, &R::templateKey},
        {"", "templateName", Text, &R::templateName},
        {"group_label", "groupLabel", Text, &R::groupLabel},
        {"", "recipients", Json, json<&R::recipients>()},
        {"", "totalCost", Cents, &R::totalCost},
        {"sent_by_name", "sentBy", Text, &R::sentBy},
        {"sent_at", "sentAt", Text, &R::sentAt},
    };
    static constexpr RecordDescription<R> description{.table = "sms_campaigns"_L1,
                                                      .columns = columns};
    return description;
}

const RecordDescription<SmsCreditEntry>& describe(Tag<SmsCreditEntry>) {
    using R = SmsCreditEntry;
    static constexpr Column<R> columns[] = {
        {"school_id", "schoolId", Text, &R::schoolId},
        {"kind", "kind", Text, &R::kind},
        {"amount_kes", "amount", Cents, &R::amount},
    };
    static constexpr RecordDescription<R> description{.table = "sms_credit_ledger"_L1,
                                                      .columns = columns};
    return description;
}

// Templates are shared by every school; each school's copy travels with it.
BootstrapStep smsTemplatesStep() {
    return {tablesOf<SmsTemplateVariable, SmsTemplate>(),
            [](BootstrapLoad& in) {
                QHash<QString, QStringList> variables;
                const auto variable = [](WireTableReader& row) {
                    return readRow<SmsTemplateVariable>(row).variable;
                };
                // Read before the templates are replaced, so a failure here leaves the stored
                // templates as they were.
                if (!in.group<SmsTemplateVariable>("template_key"_L1, variable, variables))
                    return false;
                return in.replace(in.stores().sms.templates, [&](SmsTemplate& t, WireTableReader&) {
                    // A template with no variable rows gets an empty list.
                    t.variables = variables.value(t.key);
                });
            },
            [](BootstrapWrite& out) {
                QJsonArray templates, variables;
                // Each variable becomes a row of its own carrying its template's key, which is
                // what the load groups by.
                for (const SmsTemplate& t : out.stores().sms.templates) {
                    templates.append(out.row(t));
                    for (const QString& v : t.variables)
                        variables.append(out.row(SmsTemplateVariable{t.key, v}));
                }
                out.put<SmsTemplate>(templates);
                out.put<SmsTemplateVariable>(variables);
            }};
}

BootstrapStep smsCampaignsStep() {
    return {tablesOf<SmsRecipient, SmsCampaign>(),
            [](BootstrapLoad& in) {
                SmsStore& s = in.stores().sms;
                QHash<QString, QString> templateNames;
                for (const SmsTemplate& t : s.templates)
                    templateNames.insert(t.key, t.name);
                QHash<QString, QList<SmsRecipient>> recipients;
                const auto recipient = [](WireTableReader& row) {
                    return readRow<SmsRecipient>(row);
                };
                if (!in.group<SmsRecipient>("campaign_id"_L1, recipient, recipients))
                    return false;
                const bool ok = in.replace(s.campaigns, [&](SmsCampaign& c, WireTableReader&) {
                    // A campaign whose template is gone gets an empty name, and one without
                    // recipient rows gets an empty list and a total of 0.
                    c.templateName = templateNames.value(c.templateKey);
                    c.recipients = recipients.value(c.id);
                    // The plain sum, in cents.
                    c.totalCost = 0;
                    // Recipients at 80, 160 and 0 cents make 240; the total follows the costs
                    // stored in the rows and does not price the texts again.
                    for (const SmsRecipient& r : c.recipients)
                        c.totalCost += r.cost;
                });
                if (!ok)
                    return false;
                // Set once the rows are in place; a failed load returns earlier and leaves the
                // flag as it was.
                s.campaignsBuilt = true;
                return true;
            },
            [](BootstrapWrite& out) {
                // The demonstration schools' first campaigns exist once they are asked for.
                out.rowsWithChildren(allCampaigns(out.stores()), &SmsCampaign::recipients,
                                     "campaign_id"_L1);
            }};
}

// Top-ups add up per school; a school without a top-up row keeps the total
// it had. The "opening" row carries the credit a school started with, so
// that the service's figure, not one fixed in the client, is the balance.
// Other kinds ("usage") count for nothing.
BootstrapStep smsCreditStep() {
    return {tablesOf<SmsCreditEntry>(),
            [](BootstrapLoad& in) {
                // The sums are gathered aside first, so a failed read leaves both stored totals
                // untouched.
                QHash<QString, qint64> topUps;
                QHash<QString, qint64> opening;
                const bool ok = in.each<SmsCreditEntry>([&](WireTableReader& row) {
                    const SmsCreditEntry e = readRow<SmsCreditEntry>(row);
                    if (e.kind == u"topup")
                        topUps[e.schoolId] += e.amount;
                    else if (e.kind == u"opening")
                        opening[e.schoolId] += e.amount;
                });
                if (!ok)
                    return false;
                SmsStore& sms = in.stores().sms;
                // insert replaces the earlier total, so loading the same ledger twice does not
                // double it: top-ups of 500.00 and 250.00 shillings give 75,000 cents each time.
                for (auto it = topUps.cbegin(); it != topUps.cend(); ++it)
                    sms.topUps.insert(it.key(), it.value());
                for (auto it = opening.cbegin(); it != opening.cend(); ++it)
                    sms.openingCredit.insert(it.key(), it.value());
                return true;
            },
            [](BootstrapWrite& out) {
                // Writes the current school's sums, one row per kind, so several top-ups read from
                // the ledger go out as one.
                const SmsStore& sms = out.stores().sms;
                const QString& school = out.schoolId();
                QJsonArray ledger;
                // contains tells a school with a recorded zero from one with no entry; just the
                // former gets a row.
                if (sms.openingCredit.contains(school))
                    ledger.append(out.row(
                        SmsCreditEntry{school, u"opening"_s, sms.openingCredit.value(school)}));
                if (sms.topUps.contains(school))
                    ledger.append(
                        out.row(SmsCreditEntry{school, u"topup"_s, sms.topUps.value(school)}));
                out.put<SmsCreditEntry>(ledger);
            }};
}

} // namespace kitabora
