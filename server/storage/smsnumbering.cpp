/*
 * Finds the highest message, campaign and gateway numbers already stored and puts them into the
 * stores' counters; it also finds the school a gateway message belongs to. The number search has
 * no school condition, so the ids of all schools in the database count.
 */
#include "server/storage/smsnumbering.h"

#include "core/communication/messagelog.h"
#include "core/communication/smscampaigns.h"
#include "core/communication/smsgateway.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The highest number of the ids in one column that start with `prefix`,
// read by `numberOf`; 0 when there is none.
std::optional<qint64> highest(const Database& database, const QString& table, const QString& column,
                              const QString& prefix, std::optional<qint64> (*numberOf)(QStringView),
                              QString* error) {
    // The numbers are compared here because the ids are text: in SQL, msg-new-9 would sort above
    // msg-new-10. LIKE only narrows the rows, and its "_" matches any single character, so
    // numberOf decides which ids carry a number; the others count as 0.
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    query.prepare(u"SELECT %1 FROM %2 WHERE %1 LIKE ?"_s.arg(SqlDialect::quoted(column),
                                                             SqlDialect::quoted(table)));
    query.addBindValue(QString(prefix + u'%'));
    if (!database.exec(query, error))
        return std::nullopt;
    qint64 top = 0;
    while (query.next())
        top = std::max(top, numberOf(query.value(0).toString()).value_or(0));
    return top;
}

} // namespace

bool loadNumbersUsed(const Database& database, Stores& stores, QString* error) {
    const auto messages =
        highest(database, u"message_log"_s, u"id"_s, u"msg-new-"_s, &messageNumberOf, error);
    const auto campaigns = messages ? highest(database, u"sms_campaigns"_s, u"id"_s, u"sms-"_s,
                                              &campaignNumberOf, error)
                                    : std::nullopt;
    const auto gateway = campaigns ? highest(database, u"sms_recipients"_s, u"message_id"_s,
                                             u"ATXid_"_s, &gatewayNumberOf, error)
                                   : std::nullopt;
    // The reads are chained, so a missing last value means one of them failed. The stores are
    // changed only once all three numbers are known.
    if (!gateway)
        return false;
    stores.announcements.messageNumbersUsed = *messages;
    stores.sms.campaignNumbersUsed = *campaigns;
    stores.sms.gatewayNumbersUsed = *gateway;
    return true;
}

std::optional<QString> schoolOfGatewayMessage(const Database& database, const QString& messageId,
                                              QString* error) {
    QSqlQuery query(database.connection());
    query.setForwardOnly(true);
    query.prepare(u"SELECT %1 FROM sms_recipients WHERE message_id = ?"_s.arg(
        SqlDialect::quoted(ownerColumn())));
    query.addBindValue(messageId);
    if (!database.exec(query, error))
        return std::nullopt;
    // An unknown message gives an empty string, which callers must tell apart from the absent
    // value of a failed query.
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace kitabora
