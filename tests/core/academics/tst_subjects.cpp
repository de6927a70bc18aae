/*
 * Tests how subjects, their papers and the teaching allocations derived from staff behave, using
 * the demonstration stores for schools sch-nhh and sch-mpa. Each test builds its own Stores, so no
 * test sees staff or allocations left by another. Allocation tests swap in a small staff list and
 * then query. That order matters because the first query for a school fixes its result until rows
 * are loaded over it. Table-driven tests take their rows from the matching _data slot.
 */
#include "core/store/stores.h"

#include <QJsonArray>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// "id:role:Subject A,Subject B" per staff member of sch-nhh.
QList<StaffMember> staffFrom(const QStringList& entries) {
    // Entries need at least an id and a role, since those are read with at(). Subjects and status
    // are optional and read with value(): "t-d:deputy:" yields no subjects and status "active",
    // while "t-c:teacher:Physics:on-leave" overrides the status with a fourth field.
    QList<StaffMember> out;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(u':');
        StaffMember m;
        m.id = parts.at(0);
        // Every member lands in sch-nhh, so a test about another school has to overwrite schoolId
        // afterwards.
        m.schoolId = u"sch-nhh"_s;
        m.name = m.id;
        m.role = parts.at(1);
        // Without SkipEmptyParts an empty subject field would split into one empty string, giving
        // the member a nameless subject instead of none.
        m.subjects = parts.value(2).split(u',', Qt::SkipEmptyParts);
        m.status = parts.value(3, u"active"_s);
        out.append(m);
    }
    return out;
}

// Flattens papers to strings such as "P1 Paper 1 80/80 Theory" (code, name, weight/maximum score,
// description) so that a single QCOMPARE covers a whole list and prints readable differences.
// Absent papers and an empty list both come out as an empty result, so a test that must tell them
// apart has to look at the optional itself.
QStringList describePapers(const Subject& s) {
    QStringList out;
    for (const SubjectPaper& p : s.papers.value_or(QList<SubjectPaper>{}))
        out << p.code + u' ' + p.name + u' ' + QString::number(p.weight) + u'/' +
                   QString::number(p.maxScore) +
                   (p.description ? u' ' + *p.description : QString());
    return out;
}

} // namespace

class TestSubjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A class is offered when its number lies within the level's range, both ends included: for
    // "Form 2–4", Form 4 passes and Form 1 does not. Levels use an en dash or a hyphen, so both
    // spellings need rows.
    void offersClass_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("offered");

        QTest::newRow("lower end included") << u"Form 2–4"_s << u"Form 2"_s << true;
        QTest::newRow("upper end included") << u"Form 2–4"_s << u"Form 4"_s << true;
        QTest::newRow("below the range") << u"Form 2–4"_s << u"Form 1"_s << false;
        QTest::newRow("hyphen works like the en dash") << u"Form 2-4"_s << u"Form 3"_s << true;
        QTest::newRow("hyphen range excludes") << u"Form 2-4"_s << u"Form 1"_s << false;
        QTest::newRow("spaces around the dash") << u"Form 2 – 4"_s << u"Form 4"_s << true;
        QTest::newRow("spaces around the dash, above") << u"Form 2 - 4"_s << u"Form 5"_s << false;
        QTest::newRow("no range offers every class") << u"All forms"_s << u"Form 1"_s << true;
        QTest::newRow("a lone number is no range") << u"Form 4 only"_s << u"Form 1"_s << true;
        // The 0 falls outside 1–4, so the class is refused; the row after this accepts the same 0
        // because its range starts there.
        QTest::newRow("class without number counts as 0")
            << u"Form 1–4"_s << u"Remedial Class"_s << false;
        QTest::newRow("class 0 inside a range from 0") << u"Grade 0–3"_s << u"Playgroup"_s << true;
        // The 3 is not at the end of the name, so the class is treated as having no number and
        // fails the range even though 3 lies between 1 and 4.
        QTest::newRow("number must end the name") << u"Form 1–4"_s << u"Form 3 West"_s << false;
        QTest::newRow("several digits") << u"Grade 10–12"_s << u"Grade 11"_s << true;
        // Only 1–2 is considered, so Form 3 is refused although the later 3–4 would admit it.
        QTest::newRow("first range wins") << u"Form 1–2, later 3–4"_s << u"Form 3"_s << false;
        QTest::newRow("primary grades") << u"Grade 4–8"_s << u"Grade 8"_s << true;
    }

    void offersClass() {
        QFETCH(QString, level);
        QFETCH(QString, className);
        QFETCH(bool, offered);
        Subject s;
        s.level = level;
        QCOMPARE(subjectOffersClass(s, className), offered);
    }

    void demonstrationPapers_data() {
        QTest::addColumn<QString>("subjectId");
        QTest::addColumn<QStringList>("papers");
        const QStringList science{u"P1 Paper 1 80/80 Theory"_s, u"P2 Paper 2 80/80 Theory"_s,
                                  u"P3 Paper 3 40/40 Practical"_s};
        QTest::newRow("Mathematics")
            << u"sub-001"_s << QStringList{u"P1 Paper 1 100/100"_s, u"P2 Paper 2 100/100"_s};
        QTest::newRow("English") << u"sub-002"_s
                                 << QStringList{
                                        u"P1 Paper 1 60/60 Functional skills"_s,
                                        u"P2 Paper 2 80/80 Comprehension & literary appreciation"_s,
                                        u"P3 Paper 3 60/60 Creative composition"_s};
        QTest::newRow("Kiswahili")
            << u"sub-003"_s
            << QStringList{u"P1 Karatasi 1 40/40 Insha"_s, u"P2 Karatasi 2 80/80 Lugha"_s,
                           u"P3 Karatasi 3 80/80 Fasihi"_s};
        QTest::newRow("Chemistry") << u"sub-004"_s << science;
        QTest::newRow("Biology") << u"sub-005"_s << science;
        QTest::newRow("Physics") << u"sub-006"_s << science;
        // A subject with a single paper carries no paper list, which describePapers turns into an
        // empty list.
        QTest::newRow("Business Studies: single paper") << u"sub-009"_s << QStringList{};
        QTest::newRow("primary Mathematics: single paper") << u"sub-011"_s << QStringList{};
    }

    void demonstrationPapers() {
        QFETCH(QString, subjectId);
        QFETCH(QStringList, papers);
        const Stores stores = Stores::demonstration();
        const std::optional<Subject> s = subjectById(stores, subjectId);
        // Must come before the dereference below: an unknown id gives an empty optional, and the
        // check ends the test there.
        QVERIFY(s);
        QCOMPARE(describePapers(*s), papers);
    }

    void demonstrationSubjectsAndLevels() {
        const Stores stores = Stores::demonstration();
        QStringList names;
        for (const Subject& s : subjects(stores, u"sch-mpa"_s)) {
            names << s.name;
            QCOMPARE(s.level, u"Grade 4–8"_s);
        }
        // The comparison is ordered, so reordering the demonstration subjects fails here as well
        // as adding or renaming one.
        QCOMPARE(names,
                 (QStringList{u"Mathematics"_s, u"English"_s, u"Kiswahili"_s,
                              u"Science & Technology"_s, u"Social Studies"_s, u"Creative Arts"_s}));
        // The "Form 2–4" level is what leaves sub-009 with six streams instead of eight in the
        // derivedAllocations rows.
        QCOMPARE(subjectById(stores, u"sub-009"_s)->level, u"Form 2–4"_s);
        QCOMPARE(subjectById(stores, u"sub-007"_s)->level, u"Form 1–4"_s);
        QCOMPARE(subjects(stores, u"sch-nhh"_s).size(), 10);
    }

    void derivedAllocations_data() {
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QString>("subjectId");
        QTest::addColumn<QStringList>("teachers"); // one per offered stream, stream order

        // Only teachers and deputies who list the subject qualify, and they take streams in staff
        // order: t-a, t-b, t-a and so on. The principal is passed over despite listing Chemistry,
        // and t-c because Physics does not match.
        QTest::newRow("two qualified teachers alternate")
            << QStringList{u"t-a:teacher:Chemistry"_s, u"t-c:teacher:Physics"_s,
                           u"t-b:deputy:Chemistry"_s, u"t-p:principal:Chemistry"_s}
            << u"sub-004"_s << QStringList{u"t-a"_s, u"t-b"_s, u"t-a"_s, u"t-b"_s,
                                           u"t-a"_s, u"t-b"_s, u"t-a"_s, u"t-b"_s};
        QTest::newRow("one qualified teacher takes every stream")
            << QStringList{u"t-a:teacher:Chemistry,Biology"_s, u"t-c:teacher:Physics"_s}
            << u"sub-004"_s << QStringList{u"t-a"_s, u"t-a"_s, u"t-a"_s, u"t-a"_s,
                                           u"t-a"_s, u"t-a"_s, u"t-a"_s, u"t-a"_s};
        // The fallback takes t-a, t-d and t-c in staff order, so stream index modulo 3 picks the
        // teacher: the eighth stream, index 7, goes to t-d. Being on leave does not remove t-c,
        // whereas the principal and the bursar stay out even though they list Chemistry.
        QTest::newRow("nobody qualified rotates over teachers and deputies")
            << QStringList{u"t-a:teacher:Biology"_s, u"t-p:principal:Chemistry"_s, u"t-d:deputy:"_s,
                           u"t-x:bursar:Chemistry"_s, u"t-c:teacher:Physics:on-leave"_s}
            << u"sub-004"_s << QStringList{u"t-a"_s, u"t-d"_s, u"t-c"_s, u"t-a"_s,
                                           u"t-d"_s, u"t-c"_s, u"t-a"_s, u"t-d"_s};
        QTest::newRow("streams of classes the subject skips are left out")
            << QStringList{u"t-a:teacher:Business Studies"_s, u"t-b:teacher:Business Studies"_s}
            << u"sub-009"_s
            << QStringList{u"t-a"_s, u"t-b"_s, u"t-a"_s, u"t-b"_s, u"t-a"_s, u"t-b"_s};
        QTest::newRow("no teaching staff, no allocations")
            << QStringList{u"t-p:principal:Chemistry"_s, u"t-x:bursar:"_s} << u"sub-004"_s
            << QStringList{};
    }

    void derivedAllocations() {
        QFETCH(QStringList, staff);
        QFETCH(QString, subjectId);
        QFETCH(QStringList, teachers);

        Stores stores = Stores::demonstration();
        // Has to happen before the first teachingAllocations call, because that call fixes the
        // result for the school.
        stores.staff.members = staffFrom(staff);
        QStringList got;
        QStringList streamIds;
        for (const TeachingAllocation& a : teachingAllocations(stores, u"sch-nhh"_s)) {
            if (a.subjectId != subjectId)
                continue;
            got << a.staffId;
            streamIds << a.streamId;
            QCOMPARE(a.id, u"alloc-sch-nhh-"_s + subjectId + u'-' + a.streamId);
            QCOMPARE(a.schoolId, u"sch-nhh"_s);
            QCOMPARE(a.classId, streamById(stores, a.streamId)->classId);
        }
        QCOMPARE(got, teachers);
        if (!teachers.isEmpty()) {
            QStringList expectedStreams;
            for (const Stream& s : streamsOf(stores, u"sch-nhh"_s))
                expectedStreams << s.id;
            // Compares against a prefix of the school's streams, which works for sub-009 only
            // while the streams of the class it skips come last. Its six teachers must then match
            // the first six of eight streams.
            QCOMPARE(streamIds, expectedStreams.first(teachers.size()));
        }
    }

    void derivedAllocationsAreKept() {
        Stores stores = Stores::demonstration();
        stores.staff.members = staffFrom({u"t-a:teacher:Chemistry"_s});
        const QList<TeachingAllocation> first = teachingAllocations(stores, u"sch-nhh"_s);
        QVERIFY(!first.isEmpty());
        stores.staff.members = staffFrom({u"t-b:teacher:Chemistry"_s});
        QCOMPARE(teachingAllocations(stores, u"sch-nhh"_s).first().staffId, u"t-a"_s);
        // With t-a as the only staff member, the fallback gives t-a every subject's streams, so
        // the count must equal the whole first result. This shows that no single row was
        // recomputed for t-b.
        QCOMPARE(allocationsOfStaff(stores, u"sch-nhh"_s, u"t-a"_s).size(), first.size());
        QVERIFY(allocationsOfStaff(stores, u"sch-nhh"_s, u"t-b"_s).isEmpty());

        // An empty result is kept too: staff arriving later do not change it.
        stores.staff.members.clear();
        QVERIFY(teachingAllocations(stores, u"sch-mpa"_s).isEmpty());
        stores.staff.members = staffFrom({u"t-a:teacher:Chemistry"_s});
        // Moves the teacher into the queried school. Otherwise the list would be empty simply for
        // lack of staff there, and the check would prove nothing about the kept result.
        stores.staff.members.first().schoolId = u"sch-mpa"_s;
        QVERIFY(teachingAllocations(stores, u"sch-mpa"_s).isEmpty());
    }

    void loadedAllocationsReplaceGroups() {
        Stores stores = Stores::demonstration();
        stores.staff.members = staffFrom({u"t-a:teacher:Chemistry"_s});
        // Derives the school's allocations first, so that the load below has an existing group to
        // replace.
        QVERIFY(!teachingAllocations(stores, u"sch-nhh"_s).isEmpty());

        // Positional initialisation in the order id, school, staff, subject, class, stream. All
        // six are strings, so swapping two of them would still compile. The row names stf-004, who
        // is not in the current staff list, and loading keeps it anyway.
        const TeachingAllocation row{u"alloc-x"_s, u"sch-nhh"_s,    u"stf-004"_s,
                                     u"sub-002"_s, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s};
        loadTeachingAllocations(stores, {row});
        QCOMPARE(teachingAllocations(stores, u"sch-nhh"_s).size(), 1);
        QCOMPARE(allocationFor(stores, u"sch-nhh"_s, u"sub-002"_s, u"str-nhh-f4n"_s)->id,
                 u"alloc-x"_s);
        // A loaded school is not topped up by derivation: the sister stream without a row has no
        // allocation.
        QCOMPARE(allocationFor(stores, u"sch-nhh"_s, u"sub-002"_s, u"str-nhh-f4s"_s), std::nullopt);

        // A school without rows in the payload derives its own.
        stores.staff.members = staffFrom({u"t-m:teacher:Mathematics"_s});
        // sch-mpa has not been queried yet in this test, so the staff set here still decide its
        // derivation.
        stores.staff.members.first().schoolId = u"sch-mpa"_s;
        const std::optional<TeachingAllocation> derived =
            allocationFor(stores, u"sch-mpa"_s, u"sub-011"_s, u"str-mpa-g7"_s);
        QVERIFY(derived);
        QCOMPARE(derived->staffId, u"t-m"_s);
        QCOMPARE(derived->classId, u"cls-mpa-g7"_s);
    }

    void jsonRoundTrip() {
        const Stores stores = Stores::demonstration();
        const Subject english = *subjectById(stores, u"sub-002"_s);
        const Subject back = fromJson<Subject>(toJson(english));
        QCOMPARE(back.code, english.code);
        QCOMPARE(back.level, english.level);
        QCOMPARE(describePapers(back), describePapers(english));

        const QJsonObject single = toJson(*subjectById(stores, u"sub-007"_s));
        // Missing papers are left out of the JSON altogether, and the absent key reads back as an
        // empty optional. The check below compares with nullopt directly because describePapers
        // would also accept an empty list.
        QVERIFY(!single.contains(u"papers"));
        QCOMPARE(fromJson<Subject>(single).papers, std::nullopt);

        // Exercises lenient reading: maxScore arrives as the string "100" and must become the
        // number 100, and a null description must become an empty optional, not an empty string.
        QJsonObject paperWithoutDescription{{u"code"_s, u"P1"_s},
                                            {u"name"_s, u"Paper 1"_s},
                                            {u"weight"_s, 100},
                                            {u"maxScore"_s, u"100"_s},
                                            {u"description"_s, QJsonValue()}};
        const Subject fromRow = fromJson<Subject>(
            {{u"id"_s, u"sub-x"_s}, {u"papers"_s, QJsonArray{paperWithoutDescription}}});
        QCOMPARE(fromRow.papers->first().maxScore, 100.0);
        QCOMPARE(fromRow.papers->first().description, std::nullopt);

        const TeachingAllocation a{u"alloc-1"_s, u"sch-nhh"_s,    u"stf-003"_s,
                                   u"sub-001"_s, u"cls-nhh-f2"_s, u"str-nhh-f2s"_s};
        const TeachingAllocation b = fromJson<TeachingAllocation>(toJson(a));
        QCOMPARE(b.staffId, a.staffId);
        QCOMPARE(b.streamId, a.streamId);
        QCOMPARE(b.classId, a.classId);
    }
};

// Runs the slots without creating an application object; nothing in these tests needs an event
// loop. The moc include after it is required because the Q_OBJECT class is declared in a source
// file, not a header.
QTEST_APPLESS_MAIN(TestSubjects)
#include "tst_subjects.moc"
