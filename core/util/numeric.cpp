/*
 * Rounds doubles and computes small statistics over lists of them. stdDev and slope measure
 * distances from the result of mean, and lists too short for a result give 0 instead of dividing
 * by zero.
 */
#include "core/util/numeric.h"

#include <cmath>

namespace kitabora {

double round1(double x) {
    // Halves go up, not away from zero: -0.25 gives floor(-2.5 + 0.5) / 10 = -0.2.
    return std::floor(x * 10.0 + 0.5) / 10.0;
}

double roundHalfAway(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // A small relative nudge keeps 2.675-like binary artefacts from rounding down.
    const double scaled = x * scale;
    // copysign points the nudge away from zero for negative values too.
    const double nudged = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    return std::round(nudged) / scale;
}

double mean(const QList<double>& values) {
    if (values.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

double stdDev(const QList<double>& values) {
    if (values.size() < 2)
        return 0.0;
    const double m = mean(values);
    double squares = 0.0;
    for (double v : values)
        squares += (v - m) * (v - m);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

double slope(const QList<double>& values) {
    const auto n = static_cast<double>(values.size());
    if (values.size() < 2)
        return 0.0;
    // Positions 0 to n - 1 average (n - 1) / 2. For 1, 3, 5 that is 1, so num is 4, den is 2 and
    // the slope 2.
    const double meanX = (n - 1.0) / 2.0;
    const double meanY = mean(values);
    double num = 0.0;
    double den = 0.0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double dx = static_cast<double>(i) - meanX;
        num += dx * (values[i] - meanY);
        den += dx * dx;
    }
    return den == 0.0 ? 0.0 : num / den;
}

} // namespace kitabora
