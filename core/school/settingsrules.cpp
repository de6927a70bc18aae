/*
 * Judges the values a school's settings and profile may take, and puts a profile into the store.
 * schoolProfileProblem and setSchoolProfile both go through trimmedProfile, so the text that is
 * judged is the text that is stored. Storing does no checking of its own, which makes the order
 * matter: ask schoolProfileProblem first, and call setSchoolProfile only when it returns an empty
 * text.
 */
#include "core/school/settingsrules.h"

#include "core/store/stores.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Far above any school's fees; keeps a typing slip from being stored.
constexpr double kMaxThresholdKES = 100'000'000;

bool tooLong(const QString& text, int limit) {
    return text.size() > limit;
}

} // namespace

bool isTwentyFourHourTime(QStringView text) {
    if (text.size() != 5 || text[2] != u':')
        return false;
    // Only ASCII digits pass, so taking u'0' away below gives 0 to 9; "24:00" gets past this test
    // and fails on the hour.
    const auto digit = [&](int i) { return text[i] >= u'0' && text[i] <= u'9'; };
    if (!digit(0) || !digit(1) || !digit(3) || !digit(4))
        return false;
    const int hours = (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
    const int minutes = (text[3].unicode() - u'0') * 10 + (text[4].unicode() - u'0');
    return hours <= 23 && minutes <= 59;
}

bool isValidClearanceThreshold(double amountKES) {
    return std::isfinite(amountKES) && amountKES > 0 && amountKES <= kMaxThresholdKES;
}

School trimmedProfile(School p) {
    // The id and type are left untrimmed, as setSchoolProfile does not copy them.
    for (QString* field : {&p.name, &p.code, &p.motto, &p.county, &p.address, &p.phone, &p.email})
        *field = field->trimmed();
    return p;
}

QString schoolProfileProblem(const School& profile) {
    const School p = trimmedProfile(profile);
    if (p.name.isEmpty())
        return u"Enter the school's name."_s;
    if (tooLong(p.name, 120))
        return u"The school name is limited to 120 characters."_s;
    // In this pattern $ also matches before a final newline, which the trimming has already
    // removed.
    static const QRegularExpression code(u"^[A-Za-z0-9/-]{1,20}$"_s);
    if (!code.match(p.code).hasMatch())
        return u"The school code is 1 to 20 letters, digits, dashes or slashes."_s;
    if (tooLong(p.motto, 200))
        return u"The motto is limited to 200 characters."_s;
    if (tooLong(p.county, 60))
        return u"The county is limited to 60 characters."_s;
    if (tooLong(p.address, 300))
        return u"The address is limited to 300 characters."_s;
    // A leading + and digits grouped by spaces, dashes or brackets; 9 to 15 digits.
    static const QRegularExpression phone(u"^\\+?[0-9][0-9 ()-]*[0-9]$"_s);
    // The pattern bounds neither the length nor the number of digits, so both are tested apart:
    // "+254 712 480 210" has 12 digits in 16 characters.
    const qsizetype digits =
        std::count_if(p.phone.cbegin(), p.phone.cend(), [](QChar c) { return c.isDigit(); });
    if (!p.phone.isEmpty() &&
        (!phone.match(p.phone).hasMatch() || digits < 9 || digits > 15 || p.phone.size() > 24))
        return u"Enter a phone number such as +254 712 480 210 or 0712 480 210."_s;
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    if (!p.email.isEmpty() && (!email.match(p.email).hasMatch() || p.email.size() > 120))
        return u"Enter an e-mail address such as info@school.ac.ke."_s;
    return QString();
}

bool setSchoolProfile(Stores& stores, const School& profile) {
    for (School& s : stores.structure.schools)
        if (s.id == profile.id) {
            const School p = trimmedProfile(profile);
            // Fields are copied one at a time because assigning the whole record would also
            // overwrite the type.
            s.name = p.name;
            s.code = p.code;
            s.motto = p.motto;
            s.county = p.county;
            s.address = p.address;
            s.phone = p.phone;
            s.email = p.email;
            return true;
        }
    return false;
}

} // namespace kitabora
