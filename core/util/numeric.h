#pragma once

#include <QList>

namespace kitabora {

// floor(x * 10 + 0.5) / 10
double round1(double x);
// Nearest with halves away from zero, to the given count of decimals.
double roundHalfAway(double x, int decimals = 0);
// 0 for an empty list.
double mean(const QList<double>& values);
// Population standard deviation; 0 for fewer than two values.
double stdDev(const QList<double>& values);
// Least-squares slope of values taken at positions 0, 1, 2, ...; 0 for fewer than two values.
double slope(const QList<double>& values);

} // namespace kitabora
