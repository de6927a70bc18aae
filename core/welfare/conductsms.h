#pragma once

#include "core/communication/smscampaigns.h"
#include "core/welfare/conduct.h"

#include <QString>
#include <optional>

namespace kitabora {

struct Stores;
class SmsGateway;

// Telling a student's first guardian about a conduct record by SMS, through
// the same gateway and credit as the school's campaigns. The record counts as
// notified only once the gateway has accepted the message.

// The school's notification preferences allow guardian SMS.
bool conductSmsAllowed(const Stores& stores, const QString& schoolId);

// "Conduct notice for Amani Njoroge (Form 2): incident on 13 Aug 2026 —
// Lateness. Arrived 40 minutes late. Action: Warned." The description is cut
// to keep the message within three segments.
QString conductSmsMessage(const ConductRecord& record);

// What a send of the record's notice would render and cost, or the reason it
// cannot be sent (no such pending notice, SMS turned off, no guardian phone).
struct ConductSmsPlan {
    std::optional<SmsBatch> batch;
    SmsEstimate estimate;
    QString refusal;
    QString phone;        // the first guardian's number
    QString guardianName; // the first guardian's name
};
ConductSmsPlan planConductSms(const Stores& stores, const QString& schoolId,
                              const QString& recordId);

struct ConductSmsResult {
    SmsSendResult send;                  // the stored campaign, or why nothing was sent
    std::optional<ConductRecord> record; // set when the guardian was notified
    // The gateway's or the number's reason when the message was not accepted.
    std::optional<QString> notAccepted;
};
// Sends the notice and, when the gateway accepted it, marks the record sent.
// A campaign the gateway refused is kept (its recipient failed, at no cost)
// and the record stays pending.
ConductSmsResult sendConductSms(Stores& stores, const QString& schoolId, const QString& recordId,
                                const QString& sentBy, SmsGateway& gateway);

} // namespace kitabora
