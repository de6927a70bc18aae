#pragma once

#include <QString>

namespace kitabora {

// Display formatters shared by every screen and engine.
QString formatKES(double amount);        // "Ksh\u00A012,500"; halves away from zero
QString formatKESCompact(double amount); // "KES 1.3M", "KES 780K", else formatKES
QString formatDate(const QString& text); // "13 Aug 2026"; non-dates unchanged
QString initials(const QString& name);   // first letters of the first two words, upper-case

} // namespace kitabora
