/*
 * Prices texts and turns amounts in cents into text and back, with integer arithmetic throughout.
 * A price depends on the text's length alone, through the segment count. Output takes the sign off
 * first and puts it back in front, so the digit helpers work on non-negative values; typed input
 * is parsed without its sign too.
 */
#include "core/communication/smsmoney.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString grouped(qint64 whole) {
    QString digits = QString::number(whole);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567,
    // 1234,567, 1,234,567.
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, u',');
    return digits;
}

QString twoDigits(qint64 cents) {
    return QString::number(cents % 100).rightJustified(2, u'0');
}

} // namespace

int smsSegments(QStringView text) {
    const qsizetype units = text.size();
    if (units <= 160)
        return 1;
    // Adding 152 rounds up: 306 units give 2 segments, 307 give 3.
    return int((units + 152) / 153);
}

qint64 smsCost(QStringView text) {
    return smsSegments(text) * kSmsCentsPerSegment;
}

QString twoDecimals(qint64 cents) {
    const bool negative = cents < 0;
    // Without this, -5 cents would lose its sign, as -5 / 100 is 0; it comes out as -0.05.
    const qint64 magnitude = negative ? -cents : cents;
    return (negative ? u"-"_s : QString()) + QString::number(magnitude / 100) + u'.' +
           twoDigits(magnitude);
}

QString groupedShillings(qint64 cents) {
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    QString out = (negative ? u"-"_s : QString()) + grouped(magnitude / 100);
    if (magnitude % 100 != 0)
        out += u'.' + twoDigits(magnitude);
    return out;
}

std::optional<qint64> centsFromTypedKes(QStringView text) {
    QString t = text.trimmed().toString();
    t.remove(u',');
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QStringView whole = dot < 0 ? QStringView(t) : QStringView(t).left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : QStringView(t).mid(dot + 1);
    // Fifteen digits at most keep the product with 100 well inside 64 bits.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 2 || whole.size() > 15)
        return std::nullopt;
    auto allDigits = [](QStringView s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (!allDigits(whole) || !allDigits(fraction))
        return std::nullopt;
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // One decimal means tenths: 12.4 gives 1200 + 40 cents, 12.04 gives 1200 + 4.
    if (!fraction.isEmpty())
        cents += fraction.toLongLong() * (fraction.size() == 1 ? 10 : 1);
    return negative ? -cents : cents;
}

} // namespace kitabora
