/*
 * Checks the rules for assessments kept in a Stores value: the formal ones, the generated practice
 * ones and those created from a draft. Apart from the percentage test, each test starts from
 * Stores::demonstration() and reads results back through lookups such as assessmentById. Practice
 * assessments are generated once, on first need, from the staff present at that moment, so a test
 * that replaces the staff does so before its first lookup. Data-driven tests cover weights,
 * topics, papers and percentages; the others cover locking, ids, removal and JSON.
 */
#include "core/school/reference.h"
#include "core/store/stores.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

StaffMember teacher(const QString& id, const QString& schoolId, const QStringList& subjectNames) {
    StaffMember m;
    m.id = id;
    m.schoolId = schoolId;
    m.name = id;
    m.role = u"teacher"_s;
    m.subjects = subjectNames;
    m.status = u"active"_s;
    return m;
}

// A draft for one stream and subject, with marks out of 25 and weight 10. Passing another school
// changes nothing else: the term and stream ids still name sch-nhh, which does not stop
// createAssessment from storing the draft.
AssessmentDraft draft(const QString& schoolId = u"sch-nhh"_s) {
    AssessmentDraft d;
    d.schoolId = schoolId;
    d.termId = u"term-nhh-26-2"_s;
    d.name = u"Quick check"_s;
    d.type = u"quiz"_s;
    d.maxScore = 25;
    d.weight = 10;
    d.subjectId = u"sub-001"_s;
    d.streamId = u"str-nhh-f4n"_s;
    d.createdBy = u"stf-003"_s;
    d.date = u"2026-07-01"_s;
    return d;
}

// Keeps the list's order, so comparing ids also checks the order in which assessments are
// returned.
QStringList idsOf(const QList<Assessment>& list) {
    QStringList out;
    for (const Assessment& a : list)
        out << a.id;
    return out;
}

// Each paper's maximum equals its weight, 60, 80 and 60, which makes 200 in total; the percentage
// rows further down are worked out from these.
QList<SubjectPaper> englishPapers() {
    return {{u"P1"_s, u"Paper 1"_s, 60, 60, std::nullopt},
            {u"P2"_s, u"Paper 2"_s, 80, 80, std::nullopt},
            {u"P3"_s, u"Paper 3"_s, 60, 60, std::nullopt}};
}

} // namespace

using Marks = QHash<QString, double>;

class TestAssessments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formalAssessmentsOfEveryTermWithMarks() {
        const Stores stores = Stores::demonstration();
        for (const QString& school : {u"sch-nhh"_s, u"sch-mpa"_s}) {
            for (const Term& term : termsOf(stores, school)) {
                const QList<Assessment> formal = formalAssessments(stores, school, term.id);
                // The coming term has had no sittings yet.
                QCOMPARE(formal.isEmpty(), term.startDate > kReferenceDate);
                double weights = 0;
                for (const Assessment& a : formal) {
                    // Dates are ISO text, year first, so comparing the strings compares the days.
                    // The date is tested for presence before it is read.
                    QVERIFY2(a.date && *a.date >= term.startDate && *a.date <= kReferenceDate,
                             qPrintable(a.id));
                    // Formal assessments start out locked in each term but the current one.
                    QCOMPARE(a.isLocked, !term.isCurrent);
                    // A formal assessment applies to the whole school, so it names no subject,
                    // stream or author.
                    QVERIFY(!a.subjectId && !a.streamId && !a.createdBy);
                    weights += a.weight;
                }
                // A term without sittings would add up to 0, so it is left out of the sum check,
                // as are terms of other years.
                if (term.year == 2026 && !formal.isEmpty())
                    QCOMPARE(weights, 100.0);
            }
        }
        QCOMPARE(idsOf(formalAssessments(stores, u"sch-nhh"_s, u"term-nhh-26-2"_s)),
                 (QStringList{u"ass-nhh-t2-cat"_s, u"ass-nhh-t2-mid"_s, u"ass-nhh-t2-end"_s}));
        const Assessment project = *assessmentById(stores, u"ass-mpa-t2-prj"_s);
        QCOMPARE(project.type, u"project"_s);
        QCOMPARE(project.maxScore, 50.0);
        QCOMPARE(project.weight, 30.0);
        QCOMPARE(assessmentById(stores, u"ass-nhh-t2-cat"_s)->maxScore, 30.0);
    }

    // The slot fixes the kind and the maximum: slot 0 is a quiz out of 30 and slot 3 a CAT out of
    // 30 in both terms. The topic can change with the term: for slot 0 it is Fractions in term 2
    // and Algebra in term 1. The expected dates are all Mondays.
    void practiceGeneration_data() {
        QTest::addColumn<QString>("termId");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("maxScore");
        QTest::addColumn<QString>("date");

        QTest::newRow("term 2 slot 0") << u"term-nhh-26-2"_s << 0 << u"Topic Quiz: Fractions"_s
                                       << u"quiz"_s << 30.0 << u"2026-05-18"_s;
        QTest::newRow("term 2 slot 1") << u"term-nhh-26-2"_s << 1 << u"Homework: Algebra"_s
                                       << u"homework"_s << 20.0 << u"2026-06-01"_s;
        QTest::newRow("term 2 slot 2") << u"term-nhh-26-2"_s << 2 << u"Topic Quiz: Probability"_s
                                       << u"quiz"_s << 30.0 << u"2026-06-29"_s;
        QTest::newRow("term 2 slot 3")
            << u"term-nhh-26-2"_s << 3 << u"Practice CAT: Quadratic Equations"_s << u"CAT"_s << 30.0
            << u"2026-07-20"_s;
        QTest::newRow("term 1 slot 0") << u"term-nhh-26-1"_s << 0 << u"Topic Quiz: Algebra"_s
                                       << u"quiz"_s << 30.0 << u"2026-01-26"_s;
        QTest::newRow("term 1 slot 3")
            << u"term-nhh-26-1"_s << 3 << u"Practice CAT: Quadratic Equations"_s << u"CAT"_s << 30.0
            << u"2026-03-16"_s;
    }

    void practiceGeneration() {
        QFETCH(QString, termId);
        QFETCH(int, slot);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(double, maxScore);
        QFETCH(QString, date);

        Stores stores = Stores::demonstration();
        // The staff must be replaced before the first lookup, because that lookup generates the
        // practice assessments and credits them to a teacher found here. With one teacher left,
        // the author has to be t-m.
        stores.staff.members = {teacher(u"t-m"_s, u"sch-nhh"_s, {u"Mathematics"_s})};
        // A generated id joins term, stream, subject and slot, for example
        // ass-gen-term-nhh-26-2-str-nhh-f4n-sub-001-0.
        const QString id =
            u"ass-gen-"_s + termId + u"-str-nhh-f4n-sub-001-"_s + QString::number(slot);
        const std::optional<Assessment> a = assessmentById(stores, id);
        QVERIFY(a);
        QCOMPARE(a->name, name);
        QCOMPARE(a->topic, std::optional<QString>(name.section(u": "_s, 1)));
        QCOMPARE(a->type, type);
        QCOMPARE(a->maxScore, maxScore);
        QCOMPARE(a->date, std::optional<QString>(date));
        QCOMPARE(a->weight, 0.0);
        QCOMPARE(a->practiceOnly, std::optional<bool>(true));
        QCOMPARE(a->createdBy, std::optional<QString>(u"t-m"_s));
        QCOMPARE(a->subjectId, std::optional<QString>(u"sub-001"_s));
        QCOMPARE(a->streamId, std::optional<QString>(u"str-nhh-f4n"_s));
        QCOMPARE(a->schoolId, u"sch-nhh"_s);
        QCOMPARE(a->termId, termId);
        QVERIFY(!a->isLocked);
        QVERIFY(!isPapered(*a));
    }

    // t-m teaches Mathematics alone and t-p has no subjects, yet each is credited with practice in
    // three subjects, so a subject without its own teacher is still covered by someone from the
    // school.
    void practiceCoversChosenSubjectsAndTerms() {
        Stores stores = Stores::demonstration();
        stores.staff.members = {teacher(u"t-m"_s, u"sch-nhh"_s, {u"Mathematics"_s}),
                                teacher(u"t-p"_s, u"sch-mpa"_s, {})};
        QSet<QString> subjectIds;
        for (const Assessment& a : assessments(stores, u"sch-nhh"_s)) {
            if (!a.createdBy)
                continue;
            subjectIds.insert(*a.subjectId);
            QVERIFY2(!a.termId.endsWith(u"-3"), qPrintable(a.id));
        }
        QCOMPARE(subjectIds, (QSet<QString>{u"sub-001"_s, u"sub-002"_s, u"sub-004"_s}));
        // 3 subjects x 8 streams x 2 terms x 4 slots.
        QCOMPARE(assessmentsCreatedBy(stores, u"sch-nhh"_s, u"t-m"_s, u"term-nhh-26-2"_s).size(),
                 3 * 8 * 4);
        // Five streams here instead of eight, so 60 for the term against 96 at the other school.
        QCOMPARE(assessmentsCreatedBy(stores, u"sch-mpa"_s, u"t-p"_s, u"term-mpa-26-1"_s).size(),
                 3 * 5 * 4);

        // Built once: later staff changes and a payload's formal list leave it alone.
        const QStringList before = idsOf(stores.assessments.teacher);
        stores.staff.members.clear();
        stores.assessments.formal.clear();
        // With the formal list empty, what remains is the school's practice: 3 x 8 x 2 x 4 = 192.
        // The stored list holds both schools, this one first, so its first 192 ids must match in
        // order.
        QCOMPARE(idsOf(assessments(stores, u"sch-nhh"_s)), before.first(3 * 8 * 2 * 4));
    }

    // The counter is shared by the schools: the second assessment gets number 2 although it is the
    // first one created for sch-mpa.
    void createdAssessmentsTakeCounterIds() {
        Stores stores = Stores::demonstration();
        // Creating an assessment also triggers the practice generation, which comes first, so the
        // new ones stand at the end of the teacher list.
        QVERIFY(!stores.assessments.practiceGenerated);
        const Assessment first = createAssessment(stores, draft());
        QVERIFY(stores.assessments.practiceGenerated);
        QCOMPARE(first.id, u"ass-cust-sch-nhh-1"_s);
        const Assessment second = createAssessment(stores, draft(u"sch-mpa"_s));
        QCOMPARE(second.id, u"ass-cust-sch-mpa-2"_s);
        QCOMPARE(stores.assessments.teacher.last().id, second.id);
        QCOMPARE(stores.assessments.teacher.at(stores.assessments.teacher.size() - 2).id, first.id);
        QVERIFY(!first.isLocked);
        QCOMPARE(first.createdBy, std::optional<QString>(u"stf-003"_s));
        QCOMPARE(assessmentById(stores, first.id)->name, u"Quick check"_s);

        // An allocation's sheet combines the school's formal assessments with those made for that
        // very subject and stream. The two negative checks below change the stream and then the
        // subject, one at a time.
        const QList<Assessment> sheet = assessmentsForAllocation(
            stores, u"sch-nhh"_s, u"term-nhh-26-2"_s, u"sub-001"_s, u"str-nhh-f4n"_s);
        QVERIFY(idsOf(sheet).contains(first.id));
        QVERIFY(idsOf(sheet).contains(u"ass-nhh-t2-end"_s));
        QVERIFY(!idsOf(assessmentsForAllocation(stores, u"sch-nhh"_s, u"term-nhh-26-2"_s,
                                                u"sub-001"_s, u"str-nhh-f4s"_s))
                     .contains(first.id));
        QVERIFY(!idsOf(assessmentsForAllocation(stores, u"sch-nhh"_s, u"term-nhh-26-2"_s,
                                                u"sub-002"_s, u"str-nhh-f4n"_s))
                     .contains(first.id));
    }

    // Each row gives a draft, an optional edit and the expected weight and topic. An empty
    // optional in an edit column means the field is left alone, whereas a topic of spaces means it
    // is to be removed.
    void weightAndTopicRules_data() {
        QTest::addColumn<bool>("draftPractice");
        QTest::addColumn<double>("draftWeight");
        QTest::addColumn<QString>("draftTopic");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<std::optional<bool>>("editPractice");
        QTest::addColumn<std::optional<double>>("editWeight");
        QTest::addColumn<std::optional<QString>>("editTopic");
        QTest::addColumn<double>("weight");
        QTest::addColumn<std::optional<QString>>("topic");

        const std::optional<QString> none;
        QTest::newRow("practice-only draft drops its weight")
            << true << 15.0 << u"Algebra"_s << false << std::optional<bool>()
            << std::optional<double>() << none << 0.0 << std::optional<QString>(u"Algebra"_s);
        QTest::newRow("counting draft keeps its weight")
            << false << 10.0 << QString() << false << std::optional<bool>()
            << std::optional<double>() << none << 10.0 << none;
        QTest::newRow("draft topic is trimmed")
            << false << 10.0 << u"  Geometry \t"_s << false << std::optional<bool>()
            << std::optional<double>() << none << 10.0 << std::optional<QString>(u"Geometry"_s);
        QTest::newRow("draft topic of spaces is not stored")
            << false << 10.0 << u"   "_s << false << std::optional<bool>()
            << std::optional<double>() << none << 10.0 << none;
        QTest::newRow("edit into practice-only zeroes the weight")
            << false << 10.0 << QString() << true << std::optional<bool>(true)
            << std::optional<double>() << none << 0.0 << none;
        // The new weight of 20 is discarded because the assessment is still practice-only; the
        // next row clears that flag in the same edit, and then the weight of 5 is kept.
        QTest::newRow("weight edit on practice-only stays 0")
            << true << 0.0 << QString() << true << std::optional<bool>()
            << std::optional<double>(20) << none << 0.0 << none;
        QTest::newRow("edit back to counting takes the new weight")
            << true << 0.0 << QString() << true << std::optional<bool>(false)
            << std::optional<double>(5) << none << 5.0 << none;
        QTest::newRow("edited topic is trimmed")
            << false << 10.0 << u"Algebra"_s << true << std::optional<bool>()
            << std::optional<double>() << std::optional<QString>(u" Probability "_s) << 10.0
            << std::optional<QString>(u"Probability"_s);
        QTest::newRow("edited topic of spaces is removed")
            << false << 10.0 << u"Algebra"_s << true << std::optional<bool>()
            << std::optional<double>() << std::optional<QString>(u"  "_s) << 10.0 << none;
        QTest::newRow("edit without topic keeps it")
            << false << 10.0 << u"Algebra"_s << true << std::optional<bool>()
            << std::optional<double>(12) << none << 12.0 << std::optional<QString>(u"Algebra"_s);
    }

    void weightAndTopicRules() {
        QFETCH(bool, draftPractice);
        QFETCH(double, draftWeight);
        QFETCH(QString, draftTopic);
        QFETCH(bool, edit);
        QFETCH(std::optional<bool>, editPractice);
        QFETCH(std::optional<double>, editWeight);
        QFETCH(std::optional<QString>, editTopic);
        QFETCH(double, weight);
        QFETCH(std::optional<QString>, topic);

        Stores stores = Stores::demonstration();
        AssessmentDraft d = draft();
        d.practiceOnly = draftPractice;
        d.weight = draftWeight;
        d.topic = draftTopic;
        const QString id = createAssessment(stores, d).id;
        if (edit) {
            AssessmentChanges c;
            c.practiceOnly = editPractice;
            c.weight = editWeight;
            c.topic = editTopic;
            QVERIFY(updateAssessment(stores, id, c));
        }
        // Read back from the store rather than from a return value, so it is the saved state that
        // is checked.
        const Assessment a = *assessmentById(stores, id);
        QCOMPARE(a.weight, weight);
        QCOMPARE(a.topic, topic);
    }

    // A refused change returns false for a formal id and an unknown id alike, and leaves the
    // stored name and weight as they were. Removal follows the same rule, while an assessment
    // created from a draft can be removed.
    void formalAssessmentsAreNotEditable() {
        Stores stores = Stores::demonstration();
        AssessmentChanges c;
        c.name = u"Renamed"_s;
        c.weight = 50;
        QVERIFY(!updateAssessment(stores, u"ass-nhh-t2-end"_s, c));
        QVERIFY(!updateAssessment(stores, u"ass-unknown"_s, c));
        QCOMPARE(assessmentById(stores, u"ass-nhh-t2-end"_s)->name, u"End-Term Exam"_s);
        QCOMPARE(assessmentById(stores, u"ass-nhh-t2-end"_s)->weight, 70.0);

        QVERIFY(!removeAssessment(stores, u"ass-nhh-t2-end"_s));
        QVERIFY(!removeAssessment(stores, u"ass-unknown"_s));
        QVERIFY(assessmentById(stores, u"ass-nhh-t2-end"_s));

        const QString own = createAssessment(stores, draft()).id;
        QVERIFY(removeAssessment(stores, own));
        QCOMPARE(assessmentById(stores, own), std::nullopt);
    }

    // Unlike the name or weight, the lock of a formal assessment can be changed, in both
    // directions; an unknown id is refused.
    void globalLock() {
        Stores stores = Stores::demonstration();
        QVERIFY(setAssessmentLock(stores, u"ass-nhh-t2-mid"_s, true));
        QVERIFY(assessmentById(stores, u"ass-nhh-t2-mid"_s)->isLocked);
        QVERIFY(setAssessmentLock(stores, u"ass-nhh-t2-mid"_s, false));
        QVERIFY(!assessmentById(stores, u"ass-nhh-t2-mid"_s)->isLocked);
        QVERIFY(!setAssessmentLock(stores, u"ass-unknown"_s, true));

        // Teacher-created assessments are never locked school-wide.
        const QString own = createAssessment(stores, draft()).id;
        QVERIFY(!setAssessmentLock(stores, own, true));
        QVERIFY(!assessmentById(stores, own)->isLocked);
    }

    // Of the types listed, end-term and mock have papers. An unset practiceOnly behaves like
    // false, so the flag takes the papers away only when it is explicitly true.
    void papered_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<bool>>("practiceOnly");
        QTest::addColumn<bool>("papered");
        QTest::newRow("formal end-term") << u"endterm"_s << std::optional<bool>() << true;
        QTest::newRow("counting mock") << u"mock"_s << std::optional<bool>(false) << true;
        QTest::newRow("practice-only mock") << u"mock"_s << std::optional<bool>(true) << false;
        QTest::newRow("mid-term") << u"midterm"_s << std::optional<bool>() << false;
        QTest::newRow("CAT") << u"CAT"_s << std::optional<bool>() << false;
    }

    void papered() {
        QFETCH(QString, type);
        QFETCH(std::optional<bool>, practiceOnly);
        QFETCH(bool, papered);
        const Stores stores = Stores::demonstration();
        Assessment a;
        a.type = type;
        a.practiceOnly = practiceOnly;
        QCOMPARE(isPapered(a), papered);
        // sub-002 has three papers at sch-nhh, but they are offered only when the assessment is
        // papered. The two checks after it expect none whatever the type, since papers depend on
        // both the school and the subject.
        QCOMPARE(papersFor(stores, u"sch-nhh"_s, u"sub-002"_s, a).size(), papered ? 3 : 0);
        QVERIFY(papersFor(stores, u"sch-nhh"_s, u"sub-007"_s, a).isEmpty());
        QVERIFY(papersFor(stores, u"sch-mpa"_s, u"sub-002"_s, a).isEmpty());
    }

    void percent_data() {
        QTest::addColumn<QList<SubjectPaper>>("papers");
        QTest::addColumn<double>("maxScore");
        QTest::addColumn<Marks>("marks"); // paper code -> mark; "" is the single mark
        QTest::addColumn<std::optional<double>>("percent");

        // Variants of the three papers, one with no weight at all and one whose first paper has a
        // maximum of 0, to reach the cases where a plain division would be by zero.
        QList<SubjectPaper> zeroWeights = englishPapers();
        for (SubjectPaper& p : zeroWeights)
            p.weight = 0;
        QList<SubjectPaper> noMaximum = englishPapers();
        noMaximum[0].maxScore = 0;

        // P1 is 45/60 = 75% and P3 is 30/60 = 50%, each weighing 60: (75 x 60 + 50 x 60) / 120 =
        // 62.5. Counting P2 as zero would give 37.5.
        QTest::newRow("missing paper left out, not zero")
            << englishPapers() << 100.0 << Marks{{u"P1"_s, 45}, {u"P3"_s, 30}}
            << std::optional<double>(62.5);
        // 100%, 50% and 50% with weights 60, 80 and 60 give 13000 / 200 = 65.
        QTest::newRow("all papers")
            << englishPapers() << 100.0 << Marks{{u"P1"_s, 60}, {u"P2"_s, 40}, {u"P3"_s, 30}}
            << std::optional<double>((100.0 * 60 + 50.0 * 80 + 50.0 * 60) / 200);
        QTest::newRow("single mark without papers")
            << QList<SubjectPaper>{} << 50.0 << Marks{{QString(), 40}} << std::optional<double>(80);
        QTest::newRow("papers without marks fall back to the single mark")
            << englishPapers() << 50.0 << Marks{{QString(), 40}} << std::optional<double>(80);
        // P1 has a mark, but weights totalling 0 leave nothing to divide by, so the single mark
        // decides: 40/50 = 80%.
        QTest::newRow("zero paper weights fall back")
            << zeroWeights << 50.0 << Marks{{u"P1"_s, 10}, {QString(), 40}}
            << std::optional<double>(80);
        // P1 drops out together with its mark of 10, leaving P3 at 30/60 = 50%.
        QTest::newRow("paper without a positive maximum is skipped")
            << noMaximum << 100.0 << Marks{{u"P1"_s, 10}, {u"P3"_s, 30}}
            << std::optional<double>(50);
        QTest::newRow("no marks at all")
            << englishPapers() << 50.0 << Marks{} << std::optional<double>();
        QTest::newRow("no maximum for the single mark")
            << QList<SubjectPaper>{} << 0.0 << Marks{{QString(), 40}} << std::optional<double>();
        QTest::newRow("a mark above its maximum is not capped")
            << QList<SubjectPaper>{} << 50.0 << Marks{{QString(), 55}}
            << std::optional<double>(110);
        // P2 alone gives 40/80 = 50%; the single mark of 50/50 would have given 100%.
        QTest::newRow("single mark ignored when a paper has a mark")
            << englishPapers() << 50.0 << Marks{{u"P2"_s, 40}, {QString(), 50}}
            << std::optional<double>(50);
    }

    void percent() {
        QFETCH(QList<SubjectPaper>, papers);
        QFETCH(double, maxScore);
        QFETCH(Marks, marks);
        QFETCH(std::optional<double>, percent);
        // Tells an absent mark from a mark of 0, which QHash::value() would merge. The null
        // QString key used in the rows equals an empty code, so asking for an empty code finds the
        // single mark.
        const auto lookup = [&marks](const QString& code) -> std::optional<double> {
            const auto it = marks.constFind(code);
            return it == marks.cend() ? std::nullopt : std::optional<double>(*it);
        };
        const std::optional<double> got = assessmentPercent(papers, maxScore, lookup);
        // Presence is compared first; a mismatch ends the test here, so *got below is not read
        // from an empty optional.
        QCOMPARE(got.has_value(), percent.has_value());
        if (percent)
            QCOMPARE(*got, *percent);
    }

    void topicsAreDistinctInCollationOrder() {
        Stores stores = Stores::demonstration();
        // The lower-case algebra has to come before Beta, which plain code-point order would
        // reverse because capitals sort first there. The repeated Zeta appears once, Beta loses
        // its spaces and the empty topic is dropped.
        for (const QString& topic : {u"Zeta"_s, u"algebra"_s, u"  Beta "_s, u"Zeta"_s, u""_s}) {
            AssessmentDraft d = draft();
            d.subjectId = u"sub-007"_s;
            d.topic = topic;
            createAssessment(stores, d);
        }
        // Aardvark would head the list if topics were not kept apart by school.
        AssessmentDraft other = draft(u"sch-mpa"_s);
        other.subjectId = u"sub-007"_s;
        other.topic = u"Aardvark"_s;
        createAssessment(stores, other);

        QCOMPARE(assessmentTopics(stores, u"sch-nhh"_s, u"sub-007"_s),
                 (QStringList{u"algebra"_s, u"Beta"_s, u"Zeta"_s}));
        const QStringList maths = assessmentTopics(stores, u"sch-nhh"_s, u"sub-001"_s);
        QVERIFY(maths.contains(u"Algebra"_s));
        QVERIFY(maths.contains(u"Quadratic Equations"_s));
    }

    void jsonRoundTrip() {
        Stores stores = Stores::demonstration();
        AssessmentDraft d = draft();
        d.practiceOnly = true;
        d.topic = u"Algebra"_s;
        const Assessment own = createAssessment(stores, d);
        const Assessment back = fromJson<Assessment>(toJson(own));
        QCOMPARE(back.id, own.id);
        QCOMPARE(back.createdBy, own.createdBy);
        QCOMPARE(back.practiceOnly, std::optional<bool>(true));
        QCOMPARE(back.topic, own.topic);
        QCOMPARE(back.date, own.date);

        const QJsonObject formal = toJson(*assessmentById(stores, u"ass-nhh-t2-cat"_s));
        // Optional fields that are unset are left out of the JSON altogether, not written as null.
        for (const char16_t* key :
             {u"subjectId", u"streamId", u"createdBy", u"practiceOnly", u"topic"})
            QVERIFY(!formal.contains(QStringView(key)));
        // A loosely typed row: the number arrives as text, the topic is blank and the author is
        // null. Reading it gives 30, no topic and no author.
        const Assessment fromRow = fromJson<Assessment>({{u"id"_s, u"a"_s},
                                                         {u"maxScore"_s, u"30"_s},
                                                         {u"topic"_s, u"  "_s},
                                                         {u"createdBy"_s, QJsonValue()}});
        QCOMPARE(fromRow.maxScore, 30.0);
        QCOMPARE(fromRow.topic, std::nullopt);
        QCOMPARE(fromRow.createdBy, std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestAssessments)
#include "tst_assessments.moc"
