#pragma once

#include "core/finance/fees.h"
#include "core/finance/mpesa.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;
struct Student;

struct CandidateScore {
    int score = 0;       // 0 to 100
    QStringList reasons; // in rule order

    friend bool operator==(const CandidateScore&, const CandidateScore&) = default;
};

struct MatchCandidate {
    QString studentId;
    QString studentName;
    QString admissionNo;
    QString stream;
    qint64 outstanding = 0;
    int score = 0;
    QString confidence; // "exact", "likely" or "weak"
    QStringList reasons;

    friend bool operator==(const MatchCandidate&, const MatchCandidate&) = default;
};

// One student's share of a transaction, as the bursar allocates it.
struct AllocationRequest {
    QString studentId;
    qint64 amount = 0;
};

struct AutoMatchResult {
    int matched = 0;
    int left = 0; // unmatched transactions of the school afterwards

    friend bool operator==(const AutoMatchResult&, const AutoMatchResult&) = default;
};

// Latest timestamp first.
QList<MpesaTransaction> transactionsFor(const Stores& stores, const QString& schoolId);
QList<MpesaTransaction> unmatchedFor(const Stores& stores, const QString& schoolId);
// Days from the transaction's date to the reference date, not below 0.
int transactionAge(const MpesaTransaction& transaction);

// The student's invoices with a balance, earliest due date first.
QList<Invoice> outstandingInvoicesOf(const Stores& stores, const QString& schoolId,
                                     const QString& studentId);
qint64 studentOutstanding(const Stores& stores, const QString& schoolId, const QString& studentId);

// Upper case, letters A–Z and digits only: "nhh/2023-001" -> "NHH2023001".
QString normaliseAccount(QStringView text);
// Optimal string alignment distance, capped at 3.
int editDistance(QStringView a, QStringView b);
// Upper-cased words of three or more characters.
QStringList nameTokens(QStringView name);
CandidateScore scoreCandidate(const MpesaTransaction& transaction, const Student& student);
QString confidenceFor(int score);
QString confidenceLabel(const QString& confidence); // "Exact", "Likely", "Weak"

// `transactionId` is the record id or, failing that, the paybill code.
QList<MatchCandidate> matchCandidates(const Stores& stores, const QString& schoolId,
                                      const QString& transactionId, int limit = 3);
std::optional<MatchCandidate> bestCandidate(const Stores& stores, const QString& schoolId,
                                            const QString& transactionId);

// Receipts `amount` over the student's outstanding invoices, earliest due
// first; money beyond them lands on the last one and becomes credit.
std::optional<MpesaAllocation> allocateToStudent(Stores& stores, const QString& schoolId,
                                                 const QString& studentId, qint64 amount,
                                                 const QString& reference,
                                                 const QString& receivedBy);
// Why matchTransaction would refuse these allocations, in words for the
// bursar; nothing when it would match.
struct MatchRefusal {
    enum class Kind {
        UnknownTransaction,
        AlreadyMatched,
        BadAllocations,
        UnknownStudent,
        NothingOwed
    };
    Kind kind = Kind::BadAllocations;
    QString message;
};
std::optional<MatchRefusal> matchRefusal(const Stores& stores, const QString& schoolId,
                                         const QString& transactionId,
                                         const QList<AllocationRequest>& allocations);

// Refused, with nothing changed, when the transaction is unknown or matched,
// there is no allocation, a student appears twice, an amount is not above 0,
// the amounts do not add up to the transaction's, or a student is not in the
// register or owes nothing.
std::optional<MpesaTransaction> matchTransaction(Stores& stores, const QString& schoolId,
                                                 const QString& transactionId,
                                                 const QList<AllocationRequest>& allocations,
                                                 const QString& matchedBy);
// Receipts every unmatched transaction whose account names exactly one
// student who owes at least its amount; everything else is left for a human.
AutoMatchResult autoMatch(Stores& stores, const QString& schoolId, const QString& matchedBy);

} // namespace kitabora
