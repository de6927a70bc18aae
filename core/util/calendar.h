#pragma once

#include <QDate>
#include <QString>

namespace kitabora {

// Calendar maths on YYYY-MM-DD texts taken as UTC midnights.

QDate parseDate(QStringView text);                 // invalid QDate when the text is not a date
QString dateText(const QDate& date);               // YYYY-MM-DD
int daysBetween(QStringView from, QStringView to); // negative when `to` is earlier
QString addDays(QStringView date, int days);
QString weekStart(QStringView date);  // the Monday on or before the date
QString monthLabel(QStringView date); // "Aug 26"
int minutesOfDay(QStringView hhmm);   // "07:15" -> 435; no validation
QString timeOfDay(int minutes);       // 435 -> "07:15"

} // namespace kitabora
