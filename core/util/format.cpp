/*
 * Builds the display texts for money, dates and names. Full amounts are rounded to a whole number
 * before the digits are grouped, and the compact form hands anything below one thousand, negatives
 * included, to the full form. Dates are read with parseDate, and text that does not parse comes
 * back as it was.
 */
#include "core/util/format.h"

#include "core/util/calendar.h"
#include "core/util/numeric.h"

#include <cmath>

namespace kitabora {

namespace {

QString groupThousands(qint64 value) {
    QString digits = QString::number(value < 0 ? -value : value);
    // Works from the right, so an insertion never shifts a position still to come: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, u',');
    return value < 0 ? u'-' + digits : digits;
}

constexpr const char16_t* kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

} // namespace

QString formatKES(double amount) {
    const auto whole = static_cast<qint64>(roundHalfAway(amount, 0));
    return QStringLiteral("Ksh") + QChar(0x00A0) + groupThousands(whole);
}

QString formatKESCompact(double amount) {
    if (amount >= 1'000'000.0) {
        // Rounds to a tenth of a million: 1,260,000 gives floor(12.6 + 0.5) / 10 = 1.3.
        const double millions = std::floor(amount / 1'000'000.0 * 10.0 + 0.5) / 10.0;
        return QStringLiteral("KES ") + QString::number(millions, 'f', 1) + u'M';
    }
    if (amount >= 1'000.0) {
        const double thousands = std::floor(amount / 1'000.0 + 0.5);
        return QStringLiteral("KES ") + QString::number(static_cast<qint64>(thousands)) + u'K';
    }
    return formatKES(amount);
}

QString formatDate(const QString& text) {
    // Only a date or a date-time ("2026-08-13 10:15", ISO stamps) is reformatted.
    if (text.size() < 10 || (text.size() > 10 && text[10] != u' ' && text[10] != u'T'))
        return text;
    const QDate d = parseDate(text);
    if (!d.isValid())
        return text;
    return QString::number(d.day()) + u' ' + QString::fromUtf16(kMonths[d.month() - 1]) + u' ' +
           QString::number(d.year());
}

QString initials(const QString& name) {
    QString out;
    // Skipping empty parts keeps a doubled space from using up one of the two initials.
    const auto parts = QStringView(name).split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        out.append(parts[i].left(1).toString().toUpper());
    return out;
}

} // namespace kitabora
