#pragma once

#include <QtGlobal>

namespace kitabora {

// Money is whole Kenya shillings held in qint64, so totals over any number of
// records add up exactly; nothing sums money in floating point.

// The largest amount any record holds; larger input is refused or held here.
inline constexpr qint64 kMaxMoney = 1'000'000'000'000'000;

// A number from outside (the wire, a form) as whole shillings: halves away
// from zero; not-a-number reads as 0 and anything beyond ±kMaxMoney is held
// there, which keeps every percentage below free of overflow.
qint64 wholeShillings(double value);

// part over whole in percent, in tenths of a percent, halves going up
// (the nearest integer to part ÷ whole × 1000); 0 when whole is 0 or less.
qint64 percentTenths(qint64 part, qint64 whole);
// The same as a percentage with one decimal: 262,400 of 291,000 gives 90.2.
double percentOneDecimal(qint64 part, qint64 whole);

// Amounts kept in cents (SMS charges and credit) travel on the wire as
// shillings with decimals: shillings -> cents rounds to the nearest cent
// (a non-finite or absurd value reads as 0); cents -> shillings is exact for
// every amount below 2^53 cents.
qint64 centsFromWireKes(double kes);
double wireKesFromCents(qint64 cents);

} // namespace kitabora
