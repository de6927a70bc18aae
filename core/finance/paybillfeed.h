#pragma once

#include "core/finance/mpesa.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kitabora {

struct Stores;

// How paybill payments reach the queue: the operator's confirmation callback
// for each payment as it happens, and the bursar's statement export for
// whatever the callbacks missed. Both read into unmatched transactions with
// no school and no id yet; addPaybillTransactions files them.

// The payer's number as the feed shows it: "254712345678" and "0712345678"
// become "+254 712 345 678" (the form guardians' phones are kept in, so the
// phone rule can find them); anything else is kept as given, trimmed.
QString feedPhone(QStringView msisdn);

// Whether a transaction read from outside is one the queue can hold: a code
// of ten letters and digits, a "YYYY-MM-DD HH:MM" time, an amount of whole
// shillings above 0, and texts of sensible length. The problem, or nothing.
std::optional<QString> paybillProblem(const MpesaTransaction& transaction);

// The operator's C2B confirmation (TransID, TransTime as yyyyMMddHHmmss,
// TransAmount, BillRefNumber, MSISDN, FirstName, MiddleName, LastName); the
// problem names the field when the body is not one.
std::optional<MpesaTransaction> readConfirmation(const QJsonObject& body, QString* problem);

struct StatementReading {
    QList<MpesaTransaction> transactions; // money paid in, in file order
    QStringList problems;                 // "Line 7: …", one per bad row
    int notPayments = 0;                  // withdrawals, charges, rows not completed
    int repeated = 0;                     // a receipt number met again in the file
    QString error;                        // set when the file as a whole cannot be read
};

// The paybill statement export (CSV): the header row is found by its
// "Receipt No.", "Completion Time" and "Paid In" columns; the account comes
// from "A/C No." when there is one, else from "Acc." in "Details"; the phone
// and name from "Other Party Info" ("254712345678 - JOHN DOE"). `progress`
// is told the rows read so far and the rows in all.
StatementReading readStatementCsv(QStringView text,
                                  const std::function<void(int done, int total)>& progress = {});

// The record id a school gives a paybill code: "mp-nhh-shl7qk2m9p". The
// client and the service work it out alike, so neither waits for the other.
QString paybillTransactionId(const QString& schoolId, const QString& code);

// Files the transactions whose code the school does not know yet (nor met
// earlier in the list) as unmatched transactions of the school, after the
// ones it holds; returns those added.
QList<MpesaTransaction> addPaybillTransactions(Stores& stores, const QString& schoolId,
                                               const QList<MpesaTransaction>& transactions);

} // namespace kitabora
