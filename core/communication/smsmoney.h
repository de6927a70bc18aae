#pragma once

#include "core/util/money.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace kitabora {

// SMS money is held in cents so that sums of 0.80 charges stay exact; the
// wire's *_kes columns carry shillings with decimals and convert here.

inline constexpr qint64 kSmsCentsPerSegment = 80;

// Segments of a text: 1 up to 160 UTF-16 units (an empty text too), else one
// per 153 units, rounded up. The GSM and Unicode alphabets are not told apart.
int smsSegments(QStringView text);
// Segments x 0.80, in cents.
qint64 smsCost(QStringView text);

// "2.40", "2500.00", "-1.05": two decimals, no digit grouping.
QString twoDecimals(qint64 cents);
// en-KE digit grouping of the shillings, decimals only when there are cents:
// "12,500", "10,000", "12,500.50".
QString groupedShillings(qint64 cents);
// A typed amount of shillings ("500", " 12.4 ", "1,200.50") -> cents; nothing
// for an empty text, anything that is not a number, or more than two decimals.
std::optional<qint64> centsFromTypedKes(QStringView text);

} // namespace kitabora
