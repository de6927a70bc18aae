#include "core/util/money.h"

#include <algorithm>
#include <cmath>

namespace kitabora {

qint64 wholeShillings(double value) {
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    if (rounded >= double(kMaxMoney))
        return kMaxMoney;
    if (rounded <= -double(kMaxMoney))
        return -kMaxMoney;
    return static_cast<qint64>(rounded);
}

qint64 percentTenths(qint64 part, qint64 whole) {
    if (whole <= 0)
        return 0;
    // Totals of a few thousand whole schools still fit the exact integer
    // form; anything larger is far beyond real money and is worked out in
    // long double rather than overflow.
    constexpr qint64 kExactLimit = 4'000'000'000'000'000;
    if (part > kExactLimit || part < -kExactLimit || whole > kExactLimit) {
        const long double tenths = std::floor(static_cast<long double>(part) * 1000 / whole + 0.5L);
        return static_cast<qint64>(std::clamp<long double>(tenths, -9e18L, 9e18L));
    }
    // floor((2 × part × 1000 + whole) ÷ (2 × whole)), with a floor that also
    // holds for a negative part.
    const qint64 numerator = 2 * part * 1000 + whole;
    const qint64 denominator = 2 * whole;
    qint64 q = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0)
        --q;
    return q;
}

double percentOneDecimal(qint64 part, qint64 whole) {
    return double(percentTenths(part, whole)) / 10.0;
}

qint64 centsFromWireKes(double kes) {
    const double cents = kes * 100.0;
    // Beyond this the double no longer holds whole cents, let alone a qint64.
    constexpr double kLimit = 9.0e15;
    if (!std::isfinite(cents) || cents > kLimit || cents < -kLimit)
        return 0;
    return std::llround(cents);
}

double wireKesFromCents(qint64 cents) {
    return static_cast<double>(cents) / 100.0;
}

} // namespace kitabora
