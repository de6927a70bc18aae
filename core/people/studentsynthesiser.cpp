/*
 * Makes up students until the streams of two demonstration schools reach a set number of active
 * ones. synthesiseStudents goes through the targets, synthesiseSchool works out how many each
 * stream lacks, and synthesise builds one student. Values come from hashing a text key made of the
 * stream id, an index and a suffix for the field, so equal keys give equal values. The code reads
 * the base list directly: going through allStudents or studentsOf would ask for the very list
 * being built.
 */
#include "core/people/students.h"

#include "core/store/stores.h"
#include "core/util/hash.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The roster is sorted by name, so the order of these lists decides roster order.
constexpr const char16_t* kGivenNames[] = {
    u"Wanjiru",  u"Kipchoge", u"Akinyi",    u"Mutua",  u"Chepngeno", u"Odongo",  u"Njoki",
    u"Barasa",   u"Atieno",   u"Kimani",    u"Nekesa", u"Ochieng",   u"Wairimu", u"Rotich",
    u"Adhiambo", u"Maina",    u"Jepkosgei", u"Otieno", u"Moraa",     u"Kamau"};
constexpr const char16_t* kFamilyNames[] = {
    u"Mwangi",   u"Ouma",   u"Chebet",  u"Njoroge", u"Auma",    u"Kiplagat", u"Wafula",
    u"Nyambura", u"Omondi", u"Wambui",  u"Kiptoo",  u"Achieng", u"Karanja",  u"Anyango",
    u"Langat",   u"Makori", u"Muthoni", u"Onyango", u"Cherono", u"Gitau"};
constexpr const char16_t* kCounties[] = {u"Nairobi",  u"Kiambu",   u"Kisumu",  u"Nakuru",
                                         u"Machakos", u"Kakamega", u"Kericho", u"Siaya"};

struct Target {
    const char16_t* schoolId;
    int perStream;
};
constexpr Target kTargets[] = {{u"sch-nhh", 10}, {u"sch-mpa", 8}};

// Past this many hashed tries the numbers of the year are nearly all taken;
// counting upwards still ends, where hashing on might never find the gap.
constexpr int kMaxHashedTries = 10000;

QString pick(const QString& key, const auto& list) {
    return QString::fromUtf16(pickFromList(key, list));
}

// Reads the first run of digits, so Form 4 gives 4 and Grade 10 gives 10. A text without digits
// counts as 1.
int firstNumberIn(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !text.at(i).isDigit())
        ++i;
    if (i == text.size())
        return 1;
    int value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i)
        value = value * 10 + text.at(i).digitValue();
    return value;
}

// Key texts are built as QString so the pickers see one contiguous text.
QString key(const QString& x, QStringView suffix) {
    return x + suffix;
}

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

// Tries hashed numbers from 100 to 999 after the prefix until one is free, and records it in used
// before returning. The first try has the plain key and later ones add the try number, since the
// same key would only give the same number again.
QString admissionNumber(const QString& x, const QString& prefix, QSet<QString>& used) {
    for (int t = 0; t < kMaxHashedTries; ++t) {
        const QString k = t == 0 ? key(x, u"-n") : key(x, u"-n") + QString::number(t);
        QString candidate = prefix + QString::number(100 + pickInRange(k, 0, 899));
        if (!used.contains(candidate)) {
            used.insert(candidate);
            return candidate;
        }
    }
    // This ends because used is finite, and it may run past 999 to 1000 and beyond.
    for (int number = 100;; ++number) {
        QString candidate = prefix + QString::number(number);
        if (!used.contains(candidate)) {
            used.insert(candidate);
            return candidate;
        }
    }
}

Student synthesise(const Stream& stream, const SchoolClass& schoolClass, const School& school,
                   int n, int birthYear, bool boarding, QSet<QString>& used) {
    // The index restarts at 0 in each stream, so the stream id is what keeps ids apart between
    // streams.
    const QString x = stream.id + u'-' + QString::number(n);
    Student s;
    s.id = u"stu-gen-"_s + x;
    s.schoolId = school.id;
    s.status = u"active"_s;
    s.className = schoolClass.name;
    s.stream = stream.name;
    s.feeBalance = 0;

    // Drawn once and kept, because the guardian below takes the same family name.
    const QString family = pick(key(x, u"-l"), kFamilyNames);
    s.name = pick(key(x, u"-f"), kGivenNames) + u' ' + family;
    s.gender = pickInRange(key(x, u"-g"), 0, 1) == 0 ? u"M"_s : u"F"_s;
    // Days stop at 28 so that the date exists in every month, February included.
    s.dateOfBirth = QString::number(birthYear) + u'-' +
                    twoDigits(pickInRange(key(x, u"-m"), 1, 12)) + u'-' +
                    twoDigits(pickInRange(key(x, u"-d"), 1, 28));
    // Gives 2023 to 2026. The year is also part of the admission number, so the same digits may
    // occur again under another year.
    const int entryYear = 2026 - pickInRange(key(x, u"-y"), 0, 3);
    s.admissionDate = QString::number(entryYear) + u"-01-06"_s;
    s.admissionNo =
        admissionNumber(x, school.code + u'/' + QString::number(entryYear) + u'/', used);
    s.county = pick(key(x, u"-c"), kCounties);

    Guardian g;
    g.name = pick(key(x, u"-gf"), kGivenNames) + u' ' + family;
    g.relationship = pickInRange(key(x, u"-gr"), 0, 1) == 0 ? u"Father"_s : u"Mother"_s;
    g.phone = u"+254 7"_s + QString::number(pickInRange(key(x, u"-p"), 10000000, 99999999));
    s.guardians = {g};

    // Remainders 0 to 84 make a boarder and 85 to 99 a day scholar. Without boarding, residence
    // stays unset.
    if (boarding)
        s.residence = hashText(key(s.id, u"-residence")) % 100 < 85 ? u"boarder"_s : u"day"_s;
    return s;
}

void synthesiseSchool(const Stores& stores, const School& school, int target, QList<Student>& out) {
    const QList<Student>& base = stores.students.base;
    // Starts with the numbers of all base students, whatever their status, and is shared by all
    // streams of the school, so no number is given twice.
    QSet<QString> used;
    for (const Student& s : base)
        if (s.schoolId == school.id)
            used.insert(s.admissionNo);

    const QList<SchoolClass> classes = classesOf(stores, school.id);
    const bool boarding = schoolSettings(stores, school.id).boardingEnabled;
    for (const Stream& stream : streamsOf(stores, school.id)) {
        const auto cls = std::find_if(classes.cbegin(), classes.cend(),
                                      [&](const SchoolClass& c) { return c.id == stream.classId; });
        // A stream whose class is not found has no name or level to work from and gets no
        // students.
        if (cls == classes.cend())
            continue;
        const auto active = std::count_if(base.cbegin(), base.cend(), [&](const Student& s) {
            return s.schoolId == school.id && s.stream == stream.name && s.status == u"active";
        });
        // With a target of 10 and 2 active students, 8 are made; a stream already over its target
        // gets none.
        const int missing = std::max(0, target - int(active));
        const int form = firstNumberIn(cls->name);
        // Sets the age by class: form 4 at a secondary level gives 2008, and grade 6 at another
        // level gives 2014, in line with the hand-written students.
        const int birthYear = (cls->level.startsWith(u"Secondary") ? 2012 : 2020) - form;
        for (int n = 0; n < missing; ++n)
            out.append(synthesise(stream, *cls, school, n, birthYear, boarding, used));
    }
}

} // namespace

QList<Student> synthesiseStudents(const Stores& stores) {
    QList<Student> out;
    // A target school that the stores do not hold is passed over.
    for (const Target& t : kTargets)
        if (const auto school = schoolById(stores, QString::fromUtf16(t.schoolId)))
            synthesiseSchool(stores, *school, t.perStream, out);
    return out;
}

} // namespace kitabora
