#pragma once

#include "core/school/structure.h"

#include <QString>
#include <QStringView>

namespace kitabora {

// The checks a school's settings and profile pass before they are stored,
// the same in the Settings screen and in the school service.

// 24-hour HH:MM: two-digit hours 00–23 and minutes 00–59 ("07:15", "23:59").
bool isTwentyFourHourTime(QStringView text);
// Above zero and a real amount (not NaN, not infinite, not absurdly large).
bool isValidClearanceThreshold(double amountKES);

// Why the profile cannot be stored, or an empty text: a name of 1–120
// characters, a code of 1–20 letters, digits, dashes or slashes, a motto,
// county and address of sane length, and a phone number and e-mail address,
// when given, of their usual shapes.
QString schoolProfileProblem(const School& profile);
// The profile's fields trimmed, as they are stored.
School trimmedProfile(School profile);

// Replaces the school's editable profile fields (name, code, motto, county,
// address, phone, email); its id and type stay. False when there is no such
// school.
bool setSchoolProfile(Stores& stores, const School& profile);

} // namespace kitabora
