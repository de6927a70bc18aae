/*
 * Turns paybill payments from outside into unmatched M-Pesa transactions and files them under a
 * school. A confirmation body and a CSV statement are parsed separately, but both go through
 * wholeAmount, feedPhone, unmatchedPayment and paybillProblem, so a payment gets the same shape
 * whichever way it arrives. The readers leave the id and school empty; addPaybillTransactions sets
 * them and drops codes the school already holds. A bad confirmation fails as a whole, whereas a
 * bad statement row is noted and the reading goes on.
 */
#include "core/finance/paybillfeed.h"

#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Far above any family's fees, far below what would overflow a sum of a
// long queue.
constexpr qint64 kLargestPayment = 10'000'000;

// Accepts only ASCII capitals and digits, so "SHL7QK2M9P" passes and "shl7qk2m9p" does not. Both
// readers turn the code to upper case before asking.
bool isCode(QStringView code) {
    if (code.size() != 10)
        return false;
    for (QChar c : code)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

QString digitsOf(QStringView text) {
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out.append(c);
    return out;
}

// "20,000.00", "20000", "KES 20,000" -> 20000; nothing when it is not a
// number of whole shillings. `text` is never empty here.
std::optional<qint64> wholeAmount(QString text, QString* problem) {
    // Commas and spaces go before the prefix test, so "KES 20,000" becomes "KES20000" and cutting
    // three characters leaves "20000".
    text.remove(u',');
    text.remove(u' ');
    if (text.startsWith(u"KES", Qt::CaseInsensitive) ||
        text.startsWith(u"KSH", Qt::CaseInsensitive))
        text = text.mid(3);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        *problem = u"is not a number"_s;
        return std::nullopt;
    }
    if (value != std::floor(value)) {
        *problem = u"is not whole shillings"_s;
        return std::nullopt;
    }
    // The range is checked before the cast below, so the whole value always fits qint64 exactly.
    if (value <= 0 || value > double(kLargestPayment)) {
        *problem = u"must be between 1 and "_s + QString::number(kLargestPayment);
        return std::nullopt;
    }
    return qint64(value);
}

// "2026-08-12 19:05:33", "2026-08-12T19:05", "12-08-2026 19:05:33",
// "12/08/2026 19:05" -> "2026-08-12 19:05".
std::optional<QString> statementTime(QStringView text) {
    // The first format that fits wins. With slashes the day comes first, so "08/12/2026 19:05" is
    // 8 December. Seconds are dropped in the result, which is the form paybillProblem expects.
    static const QStringList formats = {
        u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s,    u"yyyy-MM-ddTHH:mm:ss"_s,
        u"yyyy-MM-ddTHH:mm"_s,    u"dd-MM-yyyy HH:mm:ss"_s, u"dd-MM-yyyy HH:mm"_s,
        u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s,
    };
    const QString trimmed = text.trimmed().toString();
    for (const QString& format : formats) {
        const QDateTime t = QDateTime::fromString(trimmed, format);
        if (t.isValid())
            return t.toString(u"yyyy-MM-dd HH:mm"_s);
    }
    return std::nullopt;
}

MpesaTransaction unmatchedPayment(const QString& code, const QString& timestamp,
                                  const QString& phone, const QString& payer, qint64 amount,
                                  const QString& account) {
    MpesaTransaction t;
    t.transactionId = code;
    t.timestamp = timestamp;
    t.phone = phone;
    // simplified() also closes the gap a missing middle name leaves: "John", "" and "Doe" joined
    // by spaces become "JOHN DOE".
    t.payerName = payer.simplified().toUpper();
    t.amount = amount;
    t.accountNumber = account.trimmed();
    t.status = u"unmatched"_s;
    return t;
}

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line
// breaks. Each record keeps the line it starts on, for the problems.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// Walks the text once, character by character. `quoted` is true between the quotes of a field;
// `fieldStarted` is true once the current field has had a character or an opening quote, and so
// tells an opening quote from one inside the text.
QList<CsvRecord> csvRecords(QStringView text) {
    QList<CsvRecord> out;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    const auto endRecord = [&] {
        record.fields.append(field);
        field.clear();
        fieldStarted = false;
        bool blank = true;
        for (const QString& f : record.fields)
            blank = blank && f.trimmed().isEmpty();
        // Records whose fields are all blank are dropped, so they count neither as rows nor
        // towards the header search.
        if (!blank)
            out.append(record);
        record = {line, {}};
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one; the extra step of i skips the
                // second, which would otherwise close the field.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes belongs to the field but still counts, so later
                // records keep their true line numbers.
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
            continue;
        }
        // A quote opens a quoted field only at the very start; later in a field it is kept as
        // ordinary text.
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.fields.append(field);
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r') {
            // Dropped outside quotes, so files with CRLF and with LF line ends read alike.
            continue;
        } else if (c == u'\n') {
            // The count must go up before endRecord, which stamps the next record with the current
            // line.
            ++line;
            endRecord();
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    // Ends a last record that has no line break after it. When the text does end in a line break
    // both tests are false and no extra record is made.
    if (fieldStarted || !record.fields.isEmpty())
        endRecord();
    return out;
}

// "Receipt No." -> "receiptno", "A/C No." -> "acno".
QString headerKey(QStringView header) {
    QString out;
    for (QChar c : header)
        if (c.isLetterOrNumber())
            out.append(c.toLower());
    return out;
}

// Positions of the columns in a row, with -1 for a column the header lacks. Receipt, time and
// paidIn are required by columnsOf; the others may stay -1.
struct StatementColumns {
    qsizetype receipt = -1, time = -1, paidIn = -1, details = -1, account = -1, otherParty = -1,
              status = -1;
};

// Also serves as the test for a header row: a row lacking one of the three required names gives
// nothing. If a name occurs twice, the later column is used.
std::optional<StatementColumns> columnsOf(const QStringList& header) {
    StatementColumns c;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString key = headerKey(header.at(i));
        if (key == u"receiptno" || key == u"receiptnumber")
            c.receipt = i;
        else if (key == u"completiontime")
            c.time = i;
        else if (key == u"paidin")
            c.paidIn = i;
        else if (key == u"details")
            c.details = i;
        else if (key == u"acno" || key == u"accountno" || key == u"accountnumber")
            c.account = i;
        else if (key == u"otherpartyinfo" || key == u"otherparty")
            c.otherParty = i;
        else if (key == u"transactionstatus")
            c.status = i;
    }
    if (c.receipt < 0 || c.time < 0 || c.paidIn < 0)
        return std::nullopt;
    return c;
}

// "Pay Bill from 254712345678 - JOHN DOE Acc. NHH/2023/001" -> "NHH/2023/001".
QString accountInDetails(const QString& details) {
    // The last "Acc." is taken, so the same letters earlier in the payer's name do not cut the
    // text too soon. Without one the account is empty.
    const qsizetype at = details.lastIndexOf(u"Acc.", -1, Qt::CaseInsensitive);
    return at < 0 ? QString() : details.mid(at + 4).trimmed();
}

} // namespace

QString feedPhone(QStringView msisdn) {
    const QString trimmed = msisdn.trimmed().toString();
    const QString digits = digitsOf(trimmed);
    // Only a plain number is reshaped; a masked one ("2547****678") stays as sent.
    bool plain = true;
    for (QChar c : trimmed)
        plain = plain && (c.isDigit() || c == u' ' || c == u'+' || c == u'-');
    // The nine digits after the prefix: "0712345678" gives "712345678", shown as "+254 712 345
    // 678". A number already in that form has twelve digits starting with 254 and comes out
    // unchanged.
    QString local;
    if (plain && digits.size() == 12 && digits.startsWith(u"254"))
        local = digits.mid(3);
    else if (plain && digits.size() == 10 && digits.startsWith(u'0'))
        local = digits.mid(1);
    if (local.isEmpty())
        return trimmed;
    return u"+254 "_s + local.left(3) + u' ' + local.mid(3, 3) + u' ' + local.mid(6);
}

// Checks run in order and the first failure is returned. The code and time must already be in
// their stored form, since nothing is trimmed or converted here.
std::optional<QString> paybillProblem(const MpesaTransaction& t) {
    if (!isCode(t.transactionId))
        return u"the transaction code must be ten capital letters and digits"_s;
    if (!QDateTime::fromString(t.timestamp, u"yyyy-MM-dd HH:mm"_s).isValid())
        return u"the time must be a date and time (YYYY-MM-DD HH:MM)"_s;
    if (t.amount <= 0 || t.amount > kLargestPayment)
        return u"the amount must be between 1 and "_s + QString::number(kLargestPayment);
    if (t.phone.size() > 40)
        return u"the phone is longer than 40 characters"_s;
    if (t.payerName.size() > 120)
        return u"the payer's name is longer than 120 characters"_s;
    if (t.accountNumber.size() > 60)
        return u"the account is longer than 60 characters"_s;
    return std::nullopt;
}

// `problem` must point to a string, as failures write through it; it is left untouched on success.
std::optional<MpesaTransaction> readConfirmation(const QJsonObject& body, QString* problem) {
    // Gives an empty string for a missing or null field and nothing for a type that cannot be
    // text, such as an object. Numbers are written without an exponent: 1500 becomes "1500" and
    // 1500.5 becomes "1500.50".
    const auto textOf = [&body](const QString& field) -> std::optional<QString> {
        const QJsonValue v = body.value(field);
        if (v.isString())
            return v.toString().trimmed();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'f',
                                   v.toDouble() == std::floor(v.toDouble()) ? 0 : 2);
        if (v.isUndefined() || v.isNull())
            return QString();
        return std::nullopt;
    };
    const auto fail = [problem](const QString& message) {
        *problem = message;
        return std::nullopt;
    };
    // Runs before any field is used, because the code below dereferences textOf without testing
    // it. The last two fields are checked here but not read afterwards.
    for (const QString& field : {u"TransID"_s, u"TransTime"_s, u"TransAmount"_s, u"BillRefNumber"_s,
                                 u"MSISDN"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s,
                                 u"BusinessShortCode"_s, u"TransactionType"_s})
        if (!textOf(field))
            return fail(u"\""_s + field + u"\" must be text"_s);

    const QString code = textOf(u"TransID"_s)->toUpper();
    if (!isCode(code))
        return fail(u"\"TransID\" must be ten letters and digits"_s);
    const QDateTime time = QDateTime::fromString(*textOf(u"TransTime"_s), u"yyyyMMddHHmmss"_s);
    if (!time.isValid())
        return fail(u"\"TransTime\" must be a time written yyyyMMddHHmmss"_s);
    // A missing amount is caught here, since wholeAmount expects text that is not empty.
    const QString amountText = *textOf(u"TransAmount"_s);
    if (amountText.isEmpty())
        return fail(u"\"TransAmount\" is required"_s);
    QString amountProblem;
    const std::optional<qint64> amount = wholeAmount(amountText, &amountProblem);
    if (!amount)
        return fail(u"\"TransAmount\" "_s + amountProblem);
    const QString payer =
        QStringList{*textOf(u"FirstName"_s), *textOf(u"MiddleName"_s), *textOf(u"LastName"_s)}.join(
            u' ');
    MpesaTransaction t = unmatchedPayment(code, time.toString(u"yyyy-MM-dd HH:mm"_s),
                                          feedPhone(*textOf(u"MSISDN"_s)), payer, *amount,
                                          *textOf(u"BillRefNumber"_s));
    // Code, time and amount have been checked by now; this adds the length limits on phone, name
    // and account.
    if (const std::optional<QString> wrong = paybillProblem(t))
        return fail(*wrong);
    return t;
}

StatementReading readStatementCsv(QStringView text, const std::function<void(int, int)>& progress) {
    StatementReading out;
    // A byte order mark would count as the start of the first field, and a quote right after it
    // would then be read as text instead of opening the field.
    if (text.startsWith(u'\uFEFF'))
        text = text.mid(1);
    const QList<CsvRecord> records = csvRecords(text);
    // Statements open with a few lines about the account before the table.
    qsizetype first = -1;
    std::optional<StatementColumns> columns;
    // Only the first 30 records that are not blank are tried. The loop stops at the first header
    // found, and `first` is then the row after it.
    for (qsizetype i = 0; i < records.size() && i < 30 && !columns; ++i)
        if ((columns = columnsOf(records.at(i).fields)))
            first = i + 1;
    if (!columns) {
        out.error = u"This is not a paybill statement: no header row with \"Receipt No.\", "
                    u"\"Completion Time\" and \"Paid In\" was found."_s;
        return out;
    }
    const StatementColumns& c = *columns;
    const int total = int(records.size() - first);
    QSet<QString> seen;
    for (qsizetype i = first; i < records.size(); ++i) {
        const int done = int(i - first);
        // Reported at rows 0, 250, 500 and so on, counting skipped rows too, so the figure keeps
        // moving through a run of charges.
        if (progress && done % 250 == 0)
            progress(done, total);
        const CsvRecord& r = records.at(i);
        // An absent column and a row too short to reach the column both give an empty string.
        const auto field = [&r](qsizetype column) {
            return column >= 0 ? r.fields.value(column).trimmed() : QString();
        };
        const QString lineName = u"Line "_s + QString::number(r.line) + u": "_s;
        // An empty status, or no status column at all, lets the row through; only a status other
        // than "Completed" rules it out.
        if (c.status >= 0 && !field(c.status).isEmpty() &&
            field(c.status).compare(u"Completed", Qt::CaseInsensitive) != 0) {
            ++out.notPayments;
            continue;
        }
        // Parsed here first so that "0.00" or "-500.00" counts as no payment. Passed straight to
        // wholeAmount, it would be listed as a problem.
        const QString paidIn = field(c.paidIn);
        QString plain = paidIn;
        plain.remove(u',');
        bool isNumber = false;
        const double value = plain.toDouble(&isNumber);
        if (paidIn.isEmpty() || (isNumber && value <= 0)) {
            ++out.notPayments; // a withdrawal or a charge
            continue;
        }
        QString amountProblem;
        const std::optional<qint64> amount = wholeAmount(paidIn, &amountProblem);
        if (!amount) {
            out.problems.append(lineName + u"the paid-in amount \""_s + paidIn + u"\" "_s +
                                amountProblem + u'.');
            continue;
        }
        const QString code = field(c.receipt).toUpper();
        if (!isCode(code)) {
            out.problems.append(lineName + u"the receipt number \""_s + field(c.receipt) +
                                u"\" is not ten letters and digits."_s);
            continue;
        }
        const std::optional<QString> time = statementTime(field(c.time));
        if (!time) {
            out.problems.append(lineName + u"the completion time \""_s + field(c.time) +
                                u"\" is not a date and time."_s);
            continue;
        }
        QString account = field(c.account);
        if (account.isEmpty())
            account = accountInDetails(field(c.details));
        const QString party = field(c.otherParty);
        // For "254712345678 - JOHN DOE" the separator is at 12, so the phone is the first 12
        // characters and the name starts at 15. Without a separator the whole text is taken as the
        // phone and the name stays empty.
        const qsizetype dash = party.indexOf(u" - ");
        const QString phone = feedPhone(dash < 0 ? party : party.left(dash));
        const QString payer = dash < 0 ? QString() : party.mid(dash + 3);
        MpesaTransaction t = unmatchedPayment(code, *time, phone, payer, *amount, account);
        if (const std::optional<QString> wrong = paybillProblem(t)) {
            out.problems.append(lineName + *wrong + u'.');
            continue;
        }
        // Tested only after the row has passed the other checks, so a faulty row does not use up
        // its code and a later good row with the same code is still taken.
        if (seen.contains(code)) {
            ++out.repeated;
            continue;
        }
        seen.insert(code);
        out.transactions.append(std::move(t));
    }
    // The last report is made even when the row count is no multiple of 250, so a listener sees
    // the end; a table without rows reports 0 of 0.
    if (progress)
        progress(total, total);
    return out;
}

QString paybillTransactionId(const QString& schoolId, const QString& code) {
    // Lower-casing cannot make two codes meet, provided they hold only capitals and digits as
    // isCode demands.
    return u"mp-"_s + schoolShortId(schoolId) + u'-' + code.toLower();
}

QList<MpesaTransaction> addPaybillTransactions(Stores& stores, const QString& schoolId,
                                               const QList<MpesaTransaction>& transactions) {
    // Codes are compared within one school only; the same code held by another school does not
    // block it.
    QSet<QString> known;
    for (const MpesaTransaction& t : stores.mpesa.transactions)
        if (t.schoolId == schoolId)
            known.insert(t.transactionId);
    QList<MpesaTransaction> added;
    // Taken by value because the fields are rewritten below; the caller's list stays as it was.
    for (MpesaTransaction t : transactions) {
        if (known.contains(t.transactionId))
            continue;
        // Added at once, so a second copy later in the same list is skipped too.
        known.insert(t.transactionId);
        t.id = paybillTransactionId(schoolId, t.transactionId);
        t.schoolId = schoolId;
        // Status and match are reset whatever the caller passed, so a newly filed payment always
        // starts unmatched.
        t.status = u"unmatched"_s;
        t.matchedTo.reset();
        t.matchedBy.reset();
        t.matchedAt.reset();
        added.append(t);
    }
    stores.mpesa.transactions += added;
    return added;
}

} // namespace kitabora
