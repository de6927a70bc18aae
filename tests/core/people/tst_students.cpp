/*
 * Checks the student register, which joins stored base students with synthesised ones that fill
 * each stream up to a target size. The synthesised students must come out the same on every run,
 * so fixed reference values are compared, and tests change the store first to see how places,
 * admission numbers and residence respond. Other tests cover what changes the register, namely fee
 * adjustments and admissions, then roster order, lookups by unknown ids and the JSON form. Each
 * test starts from its own demonstration store, so changes in one never reach another.
 */
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

using Setup = void (*)(Stores&);

// Makes a student of the first school with just the fields that these tests look at; the rest stay
// at their defaults. Without a given admission number one is made from the id, so stu-x0 gets
// NHH/2019/stu-x0 and different ids never clash.
Student baseStudent(const QString& id, const QString& stream, const QString& status,
                    const QString& name = u"Test Learner"_s,
                    const QString& admissionNo = QString()) {
    Student s;
    s.id = id;
    s.schoolId = u"sch-nhh"_s;
    s.name = name;
    s.className = u"Form 4"_s;
    s.stream = stream;
    s.status = status;
    s.admissionNo = admissionNo.isEmpty() ? u"NHH/2019/"_s + id : admissionNo;
    return s;
}

// Recognises synthesised students by their id alone. The closing dash belongs to the prefix, as
// otherwise a stream whose id merely begins with this one would be counted too.
int syntheticIn(const Stores& stores, const QString& streamId) {
    int n = 0;
    for (const Student& s : allStudents(stores))
        if (s.id.startsWith(u"stu-gen-"_s + streamId + u'-'))
            ++n;
    return n;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as who is in it.
QStringList names(const QList<Student>& students) {
    QStringList out;
    for (const Student& s : students)
        out << s.name;
    return out;
}

QStringList ids(const QList<Student>& students) {
    QStringList out;
    for (const Student& s : students)
        out << s.id;
    return out;
}

} // namespace

// Lets the function pointer travel through a test column, which stores its values as QVariant. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Setup)

class TestStudents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demonstrationRegister() {
        const Stores stores = Stores::demonstration();
        const QList<Student>& base = stores.students.base;
        QCOMPARE(base.size(), 16);

        QHash<QString, int> nhhStatuses;
        // Both start outside the possible range, so the first student counted replaces them.
        double lowest = 1e9, highest = -1;
        bool boarders = false, dayScholars = false;
        for (const Student& s : base) {
            // A student names the stream by text, so the name must exist in the student's own
            // school.
            QVERIFY2(streamByName(stores, s.schoolId, s.stream).has_value(), qPrintable(s.id));
            QVERIFY(!s.guardians.isEmpty());
            QVERIFY(s.guardians.first().phone.startsWith(u"+254 "_s));
            // Students of the primary school are checked here and then left out, so the statuses,
            // balances and residences collected below are those of the first school alone.
            if (s.schoolId == u"sch-mpa") {
                QCOMPARE(s.status, u"active"_s);
                QCOMPARE(s.residence, std::nullopt);
                continue;
            }
            ++nhhStatuses[s.status];
            lowest = std::min(lowest, s.feeBalance);
            highest = std::max(highest, s.feeBalance);
            boarders |= s.residence == u"boarder"_s;
            dayScholars |= s.residence == u"day"_s;
        }
        // The counts add up to 11; the other 5 of the 16 base students are the primary school's.
        QCOMPARE(
            nhhStatuses,
            (QHash<QString, int>{
                {u"active"_s, 8}, {u"suspended"_s, 1}, {u"transferred"_s, 1}, {u"alumni"_s, 1}}));
        QCOMPARE(lowest, 0.0);
        QCOMPARE(highest, 42000.0);
        QVERIFY(boarders && dayScholars);

        QStringList transfers;
        // School and direction are joined into one text, so a single comparison checks both along
        // with the order of the records.
        for (const TransferRecord& t : stores.students.transfers)
            transfers << t.schoolId + u':' + t.direction;
        QCOMPARE(transfers, (QStringList{u"sch-nhh:out"_s, u"sch-nhh:in"_s, u"sch-mpa:in"_s}));
        QCOMPARE(transfersOf(stores, u"sch-mpa"_s).first().studentId, u"stu-015"_s);
    }

    void everyStreamFilledToTarget() {
        const Stores stores = Stores::demonstration();
        for (const School& school : schools(stores)) {
            // The target depends on the school: 10 students a stream in the first, 8 in the other.
            const int target = school.id == u"sch-nhh" ? 10 : 8;
            for (const Stream& stream : streamsOf(stores, school.id))
                QCOMPARE(streamRoster(stores, school.id, stream.name).size(), target);
        }
        const QList<Student> all = allStudents(stores);
        // The base students come first, then the synthesised ones. 72 fits 80 places less the 8
        // active base students of the first school, and 35 fits 40 places less the 5 of the
        // primary school.
        QCOMPARE(all.size(), 16 + 72 + 35);
        // Base students lead the full list in their stored order.
        QCOMPARE(ids(all.mid(0, 16)), ids(stores.students.base));

        QSet<QString> seenIds, seenNumbers;
        for (const Student& s : all) {
            QVERIFY2(!seenIds.contains(s.id), qPrintable(s.id));
            seenIds.insert(s.id);
            // The school is part of the key, since admission numbers need to be unique within a
            // school and not across schools.
            const QString number = s.schoolId + u' ' + s.admissionNo;
            QVERIFY2(!seenNumbers.contains(number), qPrintable(number));
            seenNumbers.insert(number);
        }
    }

    // Reference values worked out independently from the key texts; two rows
    // are students whose first admission number was already taken.
    void synthesisedStudent_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("id");
        // Ten texts in a fixed order: name, gender, birth date, admission number, admission date,
        // county, then the guardian's name, relationship and phone, and last the residence. The
        // test builds its own list in the same order, so the two must change together.
        QTest::addColumn<QStringList>("expected");
        // The number closing the id is the place within the stream, counted from 0. The year
        // inside the admission number, 2025, is also the year of the admission date.
        QTest::newRow("first of 4 North")
            << u"sch-nhh"_s << u"stu-gen-str-nhh-f4n-0"_s
            << QStringList{u"Wanjiru Kiptoo"_s, u"F"_s,      u"2008-02-23"_s,    u"NHH/2025/692"_s,
                           u"2025-01-06"_s,     u"Siaya"_s,  u"Barasa Kiptoo"_s, u"Mother"_s,
                           u"+254 750916050"_s, u"boarder"_s};
        QTest::newRow("admission number retried once")
            << u"sch-nhh"_s << u"stu-gen-str-nhh-f2s-1"_s
            << QStringList{u"Njoki Mwangi"_s,  u"F"_s,          u"2010-12-21"_s,
                           u"NHH/2023/421"_s,  u"2023-01-06"_s, u"Kakamega"_s,
                           u"Otieno Mwangi"_s, u"Mother"_s,     u"+254 738973628"_s,
                           u"boarder"_s};
        // Place 9 exists only if all ten places were synthesised, so this row also shows that the
        // stream has no active base student.
        QTest::newRow("last of an empty stream")
            << u"sch-nhh"_s << u"stu-gen-str-nhh-f1s-9"_s
            << QStringList{
                   u"Kimani Njoroge"_s, u"M"_s,       u"2011-09-16"_s,        u"NHH/2026/441"_s,
                   u"2026-01-06"_s,     u"Kericho"_s, u"Chepngeno Njoroge"_s, u"Father"_s,
                   u"+254 726200371"_s, u"boarder"_s};
        // The last text is what the test writes when a student has no residence at all.
        QTest::newRow("primary school without boarding")
            << u"sch-mpa"_s << u"stu-gen-str-mpa-g6-3"_s
            << QStringList{u"Adhiambo Auma"_s,  u"F"_s,        u"2014-04-21"_s,  u"MPA/2023/822"_s,
                           u"2023-01-06"_s,     u"Kakamega"_s, u"Rotich Auma"_s, u"Mother"_s,
                           u"+254 771988916"_s, u"(none)"_s};
        QTest::newRow("primary admission number retried")
            << u"sch-mpa"_s << u"stu-gen-str-mpa-g6-5"_s
            << QStringList{u"Atieno Cherono"_s, u"F"_s,     u"2014-06-07"_s,      u"MPA/2025/815"_s,
                           u"2025-01-06"_s,     u"Siaya"_s, u"Ochieng Cherono"_s, u"Mother"_s,
                           u"+254 748906946"_s, u"(none)"_s};
    }

    void synthesisedStudent() {
        QFETCH(QString, schoolId);
        QFETCH(QString, id);
        QFETCH(QStringList, expected);
        // The synthesiser's own output: the demonstration ledger bills these
        // students afterwards, which moves their balances.
        const Stores stores = Stores::demonstration();
        const QList<Student> synthetic = synthesiseStudents(stores);
        const auto found = std::find_if(synthetic.cbegin(), synthetic.cend(),
                                        [&](const Student& st) { return st.id == id; });
        // Must come before the iterator is read, as an id that isn't found leaves it at the end of
        // the list.
        QVERIFY(found != synthetic.cend());
        const std::optional<Student> s = *found;
        QCOMPARE(s->schoolId, schoolId);
        QCOMPARE(s->guardians.size(), 1);
        const Guardian& g = s->guardians.first();
        const QStringList actual{s->name,          s->gender,
                                 s->dateOfBirth,   s->admissionNo,
                                 s->admissionDate, s->county,
                                 g.name,           g.relationship,
                                 g.phone,          s->residence.value_or(u"(none)"_s)};
        QCOMPARE(actual, expected);
        QCOMPARE(s->status, u"active"_s);
        QCOMPARE(s->feeBalance, 0.0);
        QVERIFY(s->medical.conditions.isEmpty());
    }

    void fillsStreamUpToTarget_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("expected");
        // 4 North has two active base students, and 10 less 2 leaves 8 places.
        QTest::newRow("two active students leave room for eight") << Setup([](Stores&) {}) << 8;
        QTest::newRow("ten active students leave no room") << Setup([](Stores& st) {
            for (int i = 0; i < 8; ++i)
                st.students.base.append(
                    baseStudent(u"stu-x"_s + QString::number(i), u"4 North"_s, u"active"_s));
        }) << 0;
        // Here 2 and 12 make 14 active students, four above the target; the number of places must
        // stop at 0 and not turn negative.
        QTest::newRow("more than the target leaves no room") << Setup([](Stores& st) {
            for (int i = 0; i < 12; ++i)
                st.students.base.append(
                    baseStudent(u"stu-x"_s + QString::number(i), u"4 North"_s, u"active"_s));
        }) << 0;
        // The same eight additions as above but as alumni, who are in the register without taking
        // a place, so 8 places remain.
        QTest::newRow("inactive students do not fill places") << Setup([](Stores& st) {
            for (int i = 0; i < 8; ++i)
                st.students.base.append(
                    baseStudent(u"stu-x"_s + QString::number(i), u"4 North"_s, u"alumni"_s));
        }) << 8;
        // Relies on 4 North being the first stream in the demonstration structure. If the order
        // there changed, this row would break some other stream's class and the count would stay
        // at 8.
        QTest::newRow("stream whose class is missing")
            << Setup([](Stores& st) { st.structure.streams[0].classId = u"cls-nhh-gone"_s; }) << 0;
        // Likewise relies on the first school leading the list of schools.
        QTest::newRow("school missing from the structure")
            << Setup([](Stores& st) { st.structure.schools.removeFirst(); }) << 0;
        QTest::newRow("synthesiser switched off by a load")
            << Setup([](Stores& st) { st.students.synthesiserEnabled = false; }) << 0;
    }

    void fillsStreamUpToTarget() {
        QFETCH(Setup, setup);
        QFETCH(int, expected);
        Stores stores = Stores::demonstration();
        // The change is made before the test asks for any students, so the count reflects the
        // altered store.
        setup(stores);
        QCOMPARE(syntheticIn(stores, u"str-nhh-f4n"_s), expected);
    }

    // The rows follow one chain of candidates, 518, then 601, then 244, where each taken number
    // moves the student on to the next. The year 2023 stays the same through the retries.
    void admissionNumberTakenIsRetried_data() {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free first candidate") << QStringList{} << u"NHH/2023/518"_s;
        QTest::newRow("first candidate taken")
            << QStringList{u"NHH/2023/518"_s} << u"NHH/2023/601"_s;
        QTest::newRow("two candidates taken")
            << QStringList{u"NHH/2023/518"_s, u"NHH/2023/601"_s} << u"NHH/2023/244"_s;
        // The year belongs to the number, so NHH/2024/518 doesn't stand in the way of
        // NHH/2023/518.
        QTest::newRow("taken in another year only")
            << QStringList{u"NHH/2024/518"_s} << u"NHH/2023/518"_s;
    }

    void admissionNumberTakenIsRetried() {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        Stores stores = Stores::demonstration();
        // Leaves the school with a single stream, so that no student synthesised for another
        // stream can use up a candidate first.
        stores.structure.streams.removeIf(
            [](const Stream& s) { return s.schoolId == u"sch-nhh" && s.id != u"str-nhh-f1s"; });
        stores.students.base.clear();
        // The holders are alumni, which matters: they occupy their numbers but no places, so place
        // 0 of the stream is still synthesised.
        for (const QString& number : taken)
            stores.students.base.append(baseStudent(u"stu-old-"_s + number, u"1 South"_s,
                                                    u"alumni"_s, u"Old Learner"_s, number));
        const auto s = studentById(stores, u"sch-nhh"_s, u"stu-gen-str-nhh-f1s-0"_s);
        QVERIFY(s);
        QCOMPARE(s->admissionNo, expected);
    }

    void residenceFollowsBoardingSetting_data() {
        QTest::addColumn<bool>("boarding");
        QTest::addColumn<QStringList>("residences");
        // The list is in alphabetical order, because the test sorts what it has seen before
        // comparing.
        QTest::newRow("boarding on") << true << QStringList{u"boarder"_s, u"day"_s};
        QTest::newRow("boarding off") << false << QStringList{u"(none)"_s};
    }

    void residenceFollowsBoardingSetting() {
        QFETCH(bool, boarding);
        QFETCH(QStringList, residences);
        Stores stores = Stores::demonstration();
        // Reads the settings, changes one flag and writes them back whole, so the school's other
        // settings stay as they were.
        SchoolSettings settings = schoolSettings(stores, u"sch-nhh"_s);
        settings.boardingEnabled = boarding;
        setSchoolSettings(stores, u"sch-nhh"_s, settings);
        QHash<QString, int> counts;
        // Base students are passed over, as their residence is stored with them and doesn't come
        // from synthesis.
        for (const Student& s : studentsOf(stores, u"sch-nhh"_s))
            if (s.id.startsWith(u"stu-gen-"))
                ++counts[s.residence.value_or(u"(none)"_s)];
        // A hash gives its keys in no fixed order, hence the sorting.
        QStringList seen = counts.keys();
        seen.sort();
        QCOMPARE(seen, residences);
        // Synthesis gives the same students each time, so the number of day scholars can be
        // pinned; a change in how residence is chosen would show up here.
        if (boarding)
            QCOMPARE(counts.value(u"day"_s), 9);
    }

    void adjustFeeBalance_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<double>("amount");
        // Names the student whose balance is read afterwards. It differs from the adjusted one
        // only in the row for an unknown id, where there is nobody else to look at.
        QTest::addColumn<QString>("checkId");
        QTest::addColumn<double>("expected");
        // The student starts with a balance of 12500. Taking off 50000 would give -37500, which is
        // held at 0.
        QTest::newRow("payment above the balance stops at zero")
            << u"sch-nhh"_s << u"stu-001"_s << -50000.0 << u"stu-001"_s << 0.0;
        QTest::newRow("part payment")
            << u"sch-nhh"_s << u"stu-001"_s << -2500.0 << u"stu-001"_s << 10000.0;
        QTest::newRow("charge raises the balance")
            << u"sch-nhh"_s << u"stu-001"_s << 3000.0 << u"stu-001"_s << 15500.0;
        // A synthesised student can be charged like a base one, and the amount has to last until
        // the next lookup. The balance starts at 0 and so reads 1500.
        QTest::newRow("synthesised student") << u"sch-nhh"_s << u"stu-gen-str-nhh-f4n-0"_s << 1500.0
                                             << u"stu-gen-str-nhh-f4n-0"_s << 1500.0;
        // Both the school and the student id must fit; the balance stays at 12500 though the id
        // itself exists.
        QTest::newRow("id under another school changes nothing")
            << u"sch-mpa"_s << u"stu-001"_s << -12500.0 << u"stu-001"_s << 12500.0;
        QTest::newRow("unknown student changes nothing")
            << u"sch-nhh"_s << u"stu-999"_s << -12500.0 << u"stu-001"_s << 12500.0;
    }

    void adjustFeeBalance() {
        QFETCH(QString, schoolId);
        QFETCH(QString, studentId);
        QFETCH(double, amount);
        QFETCH(QString, checkId);
        QFETCH(double, expected);
        Stores stores = Stores::demonstration();
        kitabora::adjustFeeBalance(stores, schoolId, studentId, amount);
        // Reads under the first school whatever school the row gave, so the wrong-school row looks
        // at the real student.
        QCOMPARE(studentById(stores, u"sch-nhh"_s, checkId)->feeBalance, expected);
    }

    // The braces fill the admission form in order: school, name, admission number, gender, class,
    // stream, then the guardian's name, phone and relationship. Phone comes before relationship,
    // and as all are texts the compiler wouldn't notice a swap.
    void admitStudentAppendsWithSharedCounter() {
        Stores stores = Stores::demonstration();
        // Holds its own copy, so the second admission can enlarge the register without affecting
        // the checks on the first.
        const Student first = admitStudent(
            stores, {u"sch-nhh"_s, u"Achieng Ouma"_s, u"NHH/2026/900"_s, u"F"_s, u"Form 4"_s,
                     u"4 North"_s, u"Tom Ouma"_s, u"+254 700 000 111"_s, u"Father"_s});
        const Student second = admitStudent(
            stores, {u"sch-mpa"_s, u"Baraka Otieno"_s, u"MPA/2026/900"_s, u"M"_s, u"Grade 4"_s,
                     u"Grade 4"_s, u"Jane Otieno"_s, u"+254 700 000 222"_s, u"Mother"_s});
        // One counter serves all schools, so the second admission gets 2 although it is the first
        // in its school.
        QCOMPARE(first.id, u"stu-new-sch-nhh-1"_s);
        QCOMPARE(second.id, u"stu-new-sch-mpa-2"_s);
        QCOMPARE(stores.students.admissionCounter, 2);
        QCOMPARE(stores.students.base.size(), 18);
        QCOMPARE(stores.students.base.last().id, second.id);

        // The date comes from the demonstration day, not from the clock, which keeps the test
        // repeatable.
        QCOMPARE(first.admissionDate, u"2026-08-13"_s);
        QCOMPARE(first.status, u"active"_s);
        // The form doesn't ask for birth date or county, and they stay empty texts, while the
        // residence has no value at all.
        QCOMPARE(first.dateOfBirth, QString());
        QCOMPARE(first.county, QString());
        QCOMPARE(first.residence, std::nullopt);
        QCOMPARE(first.feeBalance, 0.0);
        QCOMPARE(first.guardians.size(), 1);
        QCOMPARE(first.guardians.first().name, u"Tom Ouma"_s);
        QCOMPARE(first.guardians.first().relationship, u"Father"_s);
        QCOMPARE(first.guardians.first().phone, u"+254 700 000 111"_s);
        QVERIFY(first.medical.conditions.isEmpty());

        // Admission counts towards the roster at once.
        QVERIFY(ids(streamRoster(stores, u"sch-nhh"_s, u"4 North"_s)).contains(first.id));
    }

    void rosterOrder() {
        Stores stores = Stores::demonstration();
        // Two students share one name and are added with a third between them, so their order in
        // the roster shows whether the sort is stable.
        stores.students.base.append(
            baseStudent(u"stu-twin-a"_s, u"4 North"_s, u"active"_s, u"Akinyi Auma"_s));
        stores.students.base.append(
            baseStudent(u"stu-lower"_s, u"4 North"_s, u"active"_s, u"achieng Zawadi"_s));
        stores.students.base.append(
            baseStudent(u"stu-twin-b"_s, u"4 North"_s, u"active"_s, u"Akinyi Auma"_s));
        // This name would come first in the alphabet, so a suspended student let into the roster
        // would show at its head.
        stores.students.base.append(
            baseStudent(u"stu-away"_s, u"4 North"_s, u"suspended"_s, u"Aaron Absent"_s));

        const QList<Student> roster = streamRoster(stores, u"sch-nhh"_s, u"4 North"_s);
        // Five active base students leave room for five synthesised ones.
        // Case does not outrank the letters, unlike a plain code-unit order;
        // equal names keep register order.
        QCOMPARE(names(roster),
                 (QStringList{u"achieng Zawadi"_s, u"Adhiambo Auma"_s, u"Akinyi Auma"_s,
                              u"Akinyi Auma"_s, u"Atieno Langat"_s, u"Cynthia Wanjiku Mwangi"_s,
                              u"Kevin Kamau Ndegwa"_s, u"Ochieng Ouma"_s, u"Rotich Njoroge"_s,
                              u"Wanjiru Kiptoo"_s}));
        // Equal names can't be told apart in the list above, so the ids settle which twin came
        // first.
        QCOMPARE(roster[2].id, u"stu-twin-a"_s);
        QCOMPARE(roster[3].id, u"stu-twin-b"_s);
    }

    void selectorsForUnknownIds() {
        const Stores stores = Stores::demonstration();
        QVERIFY(studentsOf(stores, u"sch-none"_s).isEmpty());
        QVERIFY(streamRoster(stores, u"sch-nhh"_s, u"9 West"_s).isEmpty());
        QVERIFY(transfersOf(stores, u"sch-none"_s).isEmpty());
        QCOMPARE(studentById(stores, u"sch-nhh"_s, u"stu-404"_s), std::nullopt);
        // This student exists, but in the other school; a lookup needs the right school as well as
        // the right id.
        QCOMPARE(studentById(stores, u"sch-mpa"_s, u"stu-001"_s), std::nullopt);
        // Base students precede synthesised ones in a school's list too, so its first entry is a
        // stored student.
        QCOMPARE(ids(studentsOf(stores, u"sch-mpa"_s)).first(), u"stu-012"_s);
    }

    void bootstrapFormKeepsOnlyBase() {
        Stores stores = Stores::demonstration();
        // The three fields go together: synthesis is off, counts as already done, and has left
        // nothing behind. The full list must then be the base students alone, in their order.
        stores.students.synthesiserEnabled = false;
        stores.students.syntheticBuilt = true;
        stores.students.synthetic.clear();
        QCOMPARE(ids(allStudents(stores)), ids(stores.students.base));
    }

    void jsonRoundTrip() {
        const Stores stores = Stores::demonstration();
        // Covers synthesised students as well as stored ones, so records with and without a
        // residence both make the trip.
        for (const Student& s : allStudents(stores))
            QCOMPARE(fromJson<Student>(toJson(s)), s);
        for (const TransferRecord& t : stores.students.transfers)
            QCOMPARE(fromJson<TransferRecord>(toJson(t)), t);

        // Optional values that are missing leave their keys out, inside the nested medical object
        // as well as at the top level.
        const QJsonObject suspended = toJson(*studentById(stores, u"sch-nhh"_s, u"stu-003"_s));
        QVERIFY(!suspended[u"medical"].toObject().contains(u"bloodGroup"));
        QVERIFY(!suspended[u"medical"].toObject().contains(u"notes"));
        QVERIFY(!toJson(*studentById(stores, u"sch-mpa"_s, u"stu-012"_s)).contains(u"residence"));
        // The key "school" holds a school's name as plain text, apart from the id of the school
        // that owns the record.
        QCOMPARE(toJson(stores.students.transfers.first())[u"school"].toString(),
                 u"Laikipia Heights Secondary School"_s);
    }

    // Absent, null and empty values all end as no value in an optional field, while a missing
    // plain text such as the status becomes an empty string. A balance sent as the text "4200" is
    // read as a number.
    void jsonAbsentAndEmptyValues() {
        const Student s = fromJson<Student>(
            QJsonObject{{u"id"_s, u"stu-x"_s},
                        {u"residence"_s, u""_s},
                        {u"feeBalance"_s, u"4200"_s},
                        {u"medical"_s, QJsonObject{{u"notes"_s, QJsonValue()}}},
                        {u"guardians"_s, QJsonArray{QJsonObject{{u"name"_s, u"A"_s}}}}});
        QCOMPARE(s.residence, std::nullopt);
        QCOMPARE(s.feeBalance, 4200.0);
        QCOMPARE(s.medical.notes, std::nullopt);
        QCOMPARE(s.medical.bloodGroup, std::nullopt);
        QCOMPARE(s.guardians.first().email, std::nullopt);
        QCOMPARE(s.status, QString());
    }
};

// No application object is created, which suits tests that work on stores in memory.
QTEST_APPLESS_MAIN(TestStudents)
#include "tst_students.moc"
