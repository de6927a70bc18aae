/*
 * Turns YYYY-MM-DD texts into QDate values, does the arithmetic there and writes the result back
 * as text. The date helpers start from parseDate, so text that is not a date gives an invalid
 * QDate, which stays invalid through addDays and ends as empty text. The time-of-day pair works on
 * plain minute counts instead.
 */
#include "core/util/calendar.h"

namespace kitabora {

namespace {
constexpr const char16_t* kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
}

QDate parseDate(QStringView text) {
    if (text.size() < 10)
        return {};
    return QDate::fromString(text.left(10).toString(), Qt::ISODate);
}

QString dateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

int daysBetween(QStringView from, QStringView to) {
    return static_cast<int>(parseDate(from).daysTo(parseDate(to)));
}

QString addDays(QStringView date, int days) {
    return dateText(parseDate(date).addDays(days));
}

QString weekStart(QStringView date) {
    const QDate d = parseDate(date);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Thursday 2026-08-13 moves by 1 - 4 = -3
    // days to 2026-08-10.
    return dateText(d.addDays(1 - d.dayOfWeek()));
}

QString monthLabel(QStringView date) {
    const QDate d = parseDate(date);
    if (!d.isValid())
        return QString();
    return QString::fromUtf16(kMonths[d.month() - 1]) + u' ' +
           QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

int minutesOfDay(QStringView hhmm) {
    const qsizetype colon = hhmm.indexOf(u':');
    // Without a colon the whole text counts as hours, so "7" gives 420.
    const QStringView hours = colon < 0 ? hhmm : hhmm.left(colon);
    const QStringView minutes = colon < 0 ? QStringView() : hhmm.mid(colon + 1);
    return hours.toString().toInt() * 60 + minutes.toString().toInt();
}

QString timeOfDay(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace kitabora
