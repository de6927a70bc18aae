/*
 * Checks how marks become percentages, grades, means and positions, and how those results are
 * regrouped by stream, class, subject and teacher and carried as JSON. Most tests build a Fixture,
 * which starts from the demonstration stores with a fixed set of allocations, load hand-written
 * marks into it and compare the computed results with figures worked out by hand. A second,
 * deliberately simple calculation, plainTermResults, is run beside the engine over whole schools
 * and terms. Marks must be in the stores before a term table is computed, since the class and
 * subject views read that table.
 */
#include "core/academics/assessments.h"
#include "core/academics/marks.h"
#include "core/academics/results.h"
#include "core/academics/resultsbyclass.h"
#include "core/academics/resultsjson.h"
#include "core/academics/rosters.h"
#include "core/academics/subjects.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/structure.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"

#include <QJsonDocument>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// These ids have to match the records that Stores::demonstration() creates.
const QString kNhh = u"sch-nhh"_s;
const QString kTerm = u"term-nhh-26-2"_s;
const QString kCat = u"ass-nhh-t2-cat"_s; // weight 15, out of 30
const QString kMid = u"ass-nhh-t2-mid"_s; // weight 15, out of 100
const QString kEnd = u"ass-nhh-t2-end"_s; // weight 70, out of 100
const QString kMaths = u"sub-001"_s;
const QString kEnglish = u"sub-002"_s;
const QString kHistory = u"sub-007"_s;
const QString kGeography = u"sub-008"_s;
// Streams go by name in roster and stream result calls, while allocations refer to them by id,
// such as str-nhh-f4n.
const QString kNorth = u"4 North"_s;
const QString kSouth = u"4 South"_s;

// One mark without its student. An empty paperCode means a single mark for the whole assessment.
// In data rows assessmentId may be a placeholder such as "practice" or "teacher", which the test
// swaps for a real id once its Fixture exists.
struct Score {
    QString assessmentId;
    QString subjectId;
    double score;
    std::optional<QString> paperCode;
};

// Form 4's two streams with hand-picked allocations; marks come only from
// the tests. Teacher assessments of 4 North History: one counting (weight
// 10, out of 20), one counting with weight 0.
struct Fixture {
    // Each Fixture owns its own stores, so writes in one test cannot reach another.
    Stores stores = Stores::demonstration();
    QString teacherAssessment;
    QString weightlessAssessment;

    Fixture() {
        // Tests count on exactly these allocations: 4 North takes maths, English and history, so
        // its results list three subjects, and 4 South takes history and geography. History has a
        // different teacher in each stream, and stf-007 teaches in both.
        loadTeachingAllocations(
            stores,
            {{u"alc-1"_s, kNhh, u"stf-003"_s, kMaths, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
             {u"alc-2"_s, kNhh, u"stf-004"_s, kEnglish, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
             {u"alc-3"_s, kNhh, u"stf-007"_s, kHistory, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
             {u"alc-4"_s, kNhh, u"stf-020"_s, kHistory, u"cls-nhh-f4"_s, u"str-nhh-f4s"_s},
             {u"alc-5"_s, kNhh, u"stf-007"_s, kGeography, u"cls-nhh-f4"_s, u"str-nhh-f4s"_s}});
        AssessmentDraft d;
        d.schoolId = kNhh;
        d.termId = kTerm;
        d.name = u"Essay"_s;
        d.type = u"assignment"_s;
        d.maxScore = 20;
        d.weight = 10;
        d.subjectId = kHistory;
        d.streamId = u"str-nhh-f4n"_s;
        d.createdBy = u"stf-007"_s;
        // The id is only known once the assessment is created, so it is kept for the tests to use.
        teacherAssessment = createAssessment(stores, d).id;
        // The same draft is used again with only the weight changed, so the two assessments differ
        // in nothing else that is set here.
        d.weight = 0;
        weightlessAssessment = createAssessment(stores, d).id;
    }

    QList<Student> roster(const QString& stream) const {
        return streamRoster(stores, kNhh, stream);
    }

    // Turns (student, score) pairs into stored marks in the order given. That order matters: when
    // two entries are for the same student, subject, assessment and paper, the later one decides
    // the result.
    void setMarks(const QList<std::pair<QString, Score>>& scores) {
        QList<Mark> list;
        for (const auto& [studentId, s] : scores) {
            Mark m;
            // The list size before the append gives m-0, m-1 and so on, unique within one call.
            m.id = u"m-"_s + QString::number(list.size());
            m.schoolId = kNhh;
            m.studentId = studentId;
            m.subjectId = s.subjectId;
            m.assessmentId = s.assessmentId;
            m.paperCode = s.paperCode;
            m.score = s.score;
            m.enteredBy = u"stf-003"_s;
            m.enteredAt = u"2026-08-01T10:00:00Z"_s;
            list.append(m);
        }
        // A load takes the place of the marks loaded before, so a second call in the same test
        // leaves only its own marks.
        loadMarks(stores, list, {});
    }

    // For students who are on a roster only: value() throws when there is no result. Tests of
    // absent students call studentTermResult directly.
    StudentTermResult result(const QString& studentId) const {
        return studentTermResult(stores, kNhh, studentId, kTerm).value();
    }
};

// The pointer refers into r, so the caller must keep the result in a variable for as long as it
// uses the pointer. Null means the subject is not among the student's subjects.
const SubjectTermResult* subjectOf(const StudentTermResult& r, const QString& subjectId) {
    for (const SubjectTermResult& s : r.subjects)
        if (s.subjectId == subjectId)
            return &s;
    return nullptr;
}

// Gives nullopt both when the subject is not listed and when it is listed without a percentage.
// Passing a temporary result is fine here because the number is copied out.
std::optional<double> pctOf(const StudentTermResult& r, const QString& subjectId) {
    const SubjectTermResult* s = subjectOf(r, subjectId);
    return s ? s->pct : std::nullopt;
}

// "code pct" for each paper of the result.
QStringList paperLines(const SubjectTermResult& r) {
    // Whole percentages print without decimals, so 75.0 becomes "P1 75". A result without papers
    // gives an empty list.
    QStringList out;
    for (const PaperResult& p : r.papers.value_or(QList<PaperResult>{}))
        out << p.code + u' ' + QString::number(p.pct);
    return out;
}

QString practiceQuiz(const Stores& stores) {
    // Finds the quiz by its properties, so the tests need not know its id. The result is an empty
    // string if there is no practice-only maths assessment.
    for (const Assessment& a : assessments(stores, kNhh, kTerm))
        if (a.practiceOnly.value_or(false) && a.subjectId == kMaths)
            return a.id;
    return {};
}

// The term's results worked out the plain way, student by student and mark by
// mark, straight from the rules: what the engine's table must agree with
// whatever way it lays out and reads the marks.
QList<StudentTermResult> plainTermResults(const Stores& stores, const QString& schoolId,
                                          const QString& termId) {
    // Practice assessments are dropped here once, so nothing below has to check for them again.
    QList<Assessment> counting;
    for (const Assessment& a : assessments(stores, schoolId, termId))
        if (!a.practiceOnly.value_or(false))
            counting.append(a);
    // (student, subject, assessment, paper code or "") -> score; later marks win.
    QHash<QString, double> scores;
    // The separator character keeps neighbouring ids from running together, so "a" with "bc" and
    // "ab" with "c" make different keys. A mark without a paper code is stored under the empty
    // code.
    const auto key = [](const QString& student, const QString& subject, const QString& assessment,
                        const QString& paper) -> QString {
        return student + u'\x1f' + subject + u'\x1f' + assessment + u'\x1f' + paper;
    };
    // Only the term is set in the filter. Marks are inserted in stored order and insert
    // overwrites, which is what makes the later mark win.
    for (const Mark& m : marks(stores, schoolId, {{}, {}, {}, termId}))
        scores.insert(
            key(m.studentId, m.subjectId, m.assessmentId, m.paperCode.value_or(QString())),
            m.score);
    const GradingScale scale = gradingScale(stores, schoolId);
    QHash<QString, QString> classNames;
    // The first class with a given id keeps its name; later duplicates are ignored.
    for (const SchoolClass& c : classesOf(stores, schoolId))
        if (!classNames.contains(c.id))
            classNames.insert(c.id, c.name);

    QList<StudentTermResult> out;
    // Streams are handled in store order, and each stream's ranked block is appended whole. The
    // output is therefore ordered by stream and then by mean, which the comparison with the engine
    // relies on.
    for (const Stream& stream : streamsOf(stores, schoolId)) {
        QList<TeachingAllocation> allocations;
        for (const TeachingAllocation& a : teachingAllocations(stores, schoolId))
            if (a.streamId == stream.id)
                allocations.append(a);
        QList<StudentTermResult> ofStream;
        for (const Student& who : streamRoster(stores, schoolId, stream.name)) {
            StudentTermResult r;
            r.studentId = who.id;
            r.studentName = who.name;
            r.admissionNo = who.admissionNo;
            // The name comes from the stream's class; the student's own className is used only if
            // that class id is unknown.
            r.className = classNames.value(stream.classId, who.className);
            r.streamName = stream.name;
            // pcts and withPct cover only subjects that have a percentage, so a subject without
            // marks does not pull the mean down.
            double pcts = 0;
            int withPct = 0;
            for (const TeachingAllocation& alloc : allocations) {
                const std::optional<Subject> subject = subjectById(stores, alloc.subjectId);
                QList<SubjectPaper> papers;
                // Papers are taken only from a subject record that belongs to this school, while
                // the name above comes from a lookup by id alone.
                for (const Subject& s : stores.subjects.subjects)
                    if (s.id == alloc.subjectId && s.schoolId == schoolId) {
                        papers = s.papers.value_or(QList<SubjectPaper>{});
                        break;
                    }
                const std::optional<StaffMember> teacher = staffById(stores, alloc.staffId);
                SubjectTermResult sr;
                sr.subjectId = alloc.subjectId;
                // An unknown subject or teacher shows its id in place of a name.
                sr.subjectName = subject ? subject->name : alloc.subjectId;
                sr.teacherId = alloc.staffId;
                sr.teacherName = teacher ? teacher->name : alloc.staffId;
                double acc = 0;
                double wsum = 0;
                // Both lists run parallel to papers: entry i gathers the weighted percentages and
                // the weights of paper i.
                QList<double> paperSum(papers.size(), 0.0);
                QList<double> paperWeight(papers.size(), 0.0);
                for (const Assessment& a : std::as_const(counting)) {
                    // Either all the papers or none, so index i in used is also the right index
                    // into paperSum and paperWeight.
                    const QList<SubjectPaper> used = isPapered(a) ? papers : QList<SubjectPaper>{};
                    // Tells "no mark" (nullopt) apart from a mark of 0, which must count.
                    const auto markOf = [&](const QString& code) -> std::optional<double> {
                        const QString k = key(who.id, alloc.subjectId, a.id, code);
                        return scores.contains(k) ? std::optional(scores.value(k)) : std::nullopt;
                    };
                    // No percentage means nothing was entered for this assessment. Skipping it
                    // leaves its weight out of wsum, which renormalises the rest: CAT 80 and
                    // mid-term 60, both weight 15, give (1200 + 900) / 30 = 70.
                    const std::optional<double> p = assessmentPercent(used, a.maxScore, markOf);
                    if (!p)
                        continue;
                    acc += *p * a.weight;
                    wsum += a.weight;
                    // Counted even when the weight is 0, so a subject can have one assessment
                    // counted and still no percentage.
                    ++sr.assessmentsCounted;
                    // A paper counts only where it has its own finite mark and a positive maximum.
                    // 45 out of 60 at weight 70 adds 75 x 70 to the sum and 70 to the weight.
                    for (qsizetype i = 0; i < used.size(); ++i)
                        if (const std::optional<double> mark = markOf(used.at(i).code);
                            mark && std::isfinite(*mark) && used.at(i).maxScore > 0) {
                            paperSum[i] += *mark / used.at(i).maxScore * 100 * a.weight;
                            paperWeight[i] += a.weight;
                        }
                }
                // Guards the division and leaves pct and grade unset when no weight was gathered.
                // The grade is read from the rounded percentage, so the two agree.
                if (wsum > 0) {
                    sr.pct = round1(acc / wsum);
                    sr.grade = gradeWithScale(scale, *sr.pct);
                    pcts += *sr.pct;
                    ++withPct;
                }
                for (qsizetype i = 0; i < papers.size(); ++i)
                    if (paperWeight.at(i) > 0) {
                        // The list is created with its first paper. Without any paper figures it
                        // stays unset, which differs from an empty list when records are compared.
                        if (!sr.papers)
                            sr.papers.emplace();
                        const SubjectPaper& paper = papers.at(i);
                        sr.papers->append({paper.code, paper.name,
                                           round1(paperSum.at(i) / paperWeight.at(i)),
                                           paper.description});
                    }
                // Each allocation of the stream yields an entry, with or without marks.
                r.subjects.append(sr);
            }
            r.total = round1(pcts);
            // The mean is taken from the total already rounded, not from the raw sum. With no
            // percentages at all it is 0, and the student is still graded and ranked.
            r.mean = withPct > 0 ? round1(r.total / withPct) : 0;
            r.meanGrade = gradeWithScale(scale, r.mean);
            ofStream.append(r);
        }
        // A stable sort leaves students with equal means in roster order.
        std::stable_sort(ofStream.begin(), ofStream.end(),
                         [](const auto& a, const auto& b) { return a.mean > b.mean; });
        for (qsizetype i = 0; i < ofStream.size(); ++i) {
            // The position is one more than the index of the first student with the same mean, so
            // means of 72.4, 72.4 and 68.0 get 1, 1 and 3.
            qsizetype j = 0;
            while (ofStream.at(j).mean != ofStream.at(i).mean)
                ++j;
            ofStream[i].positionInStream = int(j) + 1;
            ofStream[i].streamSize = int(ofStream.size());
        }
        out.append(ofStream);
    }
    // Class positions need all streams to be finished, hence a second pass over the whole output.
    for (const SchoolClass& c : classesOf(stores, schoolId)) {
        // Indexes into out are sorted instead of the records, so the stream order of the output is
        // left as it was.
        QList<qsizetype> members;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out.at(i).className == c.name)
                members.append(i);
        std::stable_sort(members.begin(), members.end(),
                         [&](qsizetype a, qsizetype b) { return out.at(a).mean > out.at(b).mean; });
        for (qsizetype i = 0; i < members.size(); ++i) {
            qsizetype j = 0;
            while (out.at(members.at(j)).mean != out.at(members.at(i)).mean)
                ++j;
            out[members.at(i)].positionInClass = int(j) + 1;
            out[members.at(i)].classSize = int(members.size());
        }
    }
    return out;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. Because this Q_OBJECT class is defined in a .cpp file, the generated .moc file
// has to be included at the end.
class TestResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void subjectPercentages_data() {
        QTest::addColumn<QString>("subjectId");
        QTest::addColumn<QList<Score>>("scores");
        // An empty optional stands for "no percentage", which is not the same as 0.
        QTest::addColumn<std::optional<double>>("pct");
        QTest::addColumn<int>("counted");
        QTest::addColumn<QStringList>("papers"); // "code pct"

        // 24 out of 30 is 80, so (80 x 15 + 60 x 15 + 70 x 70) / 100 = 70.
        QTest::newRow("CAT, mid-term and end-term") << kHistory
                                                    << QList<Score>{{kCat, kHistory, 24, {}},
                                                                    {kMid, kHistory, 60, {}},
                                                                    {kEnd, kHistory, 70, {}}}
                                                    << std::optional(70.0) << 3 << QStringList{};
        // The end-term's weight of 70 drops out altogether: (1200 + 900) / 30 = 70.
        QTest::newRow("end-term not yet entered: weights renormalised")
            << kHistory << QList<Score>{{kCat, kHistory, 24, {}}, {kMid, kHistory, 60, {}}}
            << std::optional(70.0) << 2 << QStringList{};
        // Only the CAT counts, 24 / 30 = 80. The quiz must not show in the number of assessments
        // counted either.
        QTest::newRow("a practice quiz of 0 is left out")
            << kMaths << QList<Score>{{kCat, kMaths, 24, {}}, {u"practice"_s, kMaths, 0, {}}}
            << std::optional(80.0) << 1 << QStringList{};
        // The essay's 10 out of 20 is 50 at weight 10, so the weights come to 110: (7000 + 500) /
        // 110 = 68.2.
        QTest::newRow("counting teacher assessment of the stream")
            << kHistory
            << QList<Score>{{kCat, kHistory, 24, {}},
                            {kMid, kHistory, 60, {}},
                            {kEnd, kHistory, 70, {}},
                            {u"teacher"_s, kHistory, 10, {}}}
            << std::optional(68.2) << 4 << QStringList{};
        // The mark is counted as an assessment, but a total weight of 0 leaves nothing to divide
        // by.
        QTest::newRow("only weight-0 marks: no percentage")
            << kHistory << QList<Score>{{u"weightless"_s, kHistory, 15, {}}}
            << std::optional<double>() << 1 << QStringList{};
        // The papers are marked out of 60, not 100: 45 / 60 = 75 and 30 / 60 = 50, giving 62.5
        // together.
        QTest::newRow("English end-term P1 45/60 and P3 30/60")
            << kEnglish
            << QList<Score>{{kEnd, kEnglish, 45, u"P1"_s}, {kEnd, kEnglish, 30, u"P3"_s}}
            << std::optional(62.5) << 1 << QStringList{u"P1 75"_s, u"P3 50"_s};
        // The CAT is a single mark of 50 and the end-term is 70 over its two papers: (50 x 15 + 70
        // x 70) / 85 = 66.5. The CAT enters the percentage but not the paper figures.
        QTest::newRow("papers accumulate over papered assessments only")
            << kMaths
            << QList<Score>{{kCat, kMaths, 15, {}},
                            {kEnd, kMaths, 80, u"P1"_s},
                            {kEnd, kMaths, 60, u"P2"_s}}
            << std::optional(66.5) << 2 << QStringList{u"P1 80"_s, u"P2 60"_s};
        // The marks must not be averaged, and the paper that was never entered must not count as
        // 0.
        QTest::newRow("a later mark of the same paper replaces the earlier")
            << kMaths << QList<Score>{{kEnd, kMaths, 10, u"P1"_s}, {kEnd, kMaths, 90, u"P1"_s}}
            << std::optional(90.0) << 1 << QStringList{u"P1 90"_s};
        // A mark without a paper code stands for the whole end-term, and no paper figures are
        // reported.
        QTest::newRow("an end-term single mark when papers are missing")
            << kMaths << QList<Score>{{kEnd, kMaths, 55, {}}} << std::optional(55.0) << 1
            << QStringList{};
        // The subject is still listed because it is allocated to the stream, just without figures.
        QTest::newRow("no marks") << kHistory << QList<Score>{} << std::optional<double>() << 0
                                  << QStringList{};
    }
    void subjectPercentages() {
        QFETCH(QString, subjectId);
        QFETCH(QList<Score>, scores);
        QFETCH(std::optional<double>, pct);
        QFETCH(int, counted);
        QFETCH(QStringList, papers);

        Fixture f;
        const QString student = f.roster(kNorth).first().id;
        QList<std::pair<QString, Score>> marks;
        // Each score is copied because its placeholder is replaced by the id from this test's own
        // stores.
        for (Score s : scores) {
            if (s.assessmentId == u"practice")
                s.assessmentId = practiceQuiz(f.stores);
            else if (s.assessmentId == u"teacher")
                s.assessmentId = f.teacherAssessment;
            else if (s.assessmentId == u"weightless")
                s.assessmentId = f.weightlessAssessment;
            marks.append({student, s});
        }
        f.setMarks(marks);

        const StudentTermResult result = f.result(student);
        const SubjectTermResult* r = subjectOf(result, subjectId);
        // Stops the test here if the subject is not listed, since the lines below follow the
        // pointer.
        QVERIFY(r);
        QCOMPARE(r->pct, pct);
        QCOMPARE(r->assessmentsCounted, counted);
        // A grade must be there exactly when there is a percentage.
        QCOMPARE(r->grade.has_value(), pct.has_value());
        if (pct)
            QCOMPARE(*r->grade, gradeFor(f.stores, kNhh, *pct));
        QCOMPARE(paperLines(*r), papers);
        // No papers means an unset list, which paperLines alone would not tell from an empty one.
        QCOMPARE(r->papers.has_value(), !papers.isEmpty());
    }

    void paperResultsCarryTheirNames() {
        Fixture f;
        const QString student = f.roster(kNorth).first().id;
        // Two paper marks for one assessment, out of 60 each, give 75 and 50.
        f.setMarks(
            {{student, {kEnd, kEnglish, 45, u"P1"_s}}, {student, {kEnd, kEnglish, 30, u"P3"_s}}});
        const StudentTermResult result = f.result(student);
        const SubjectTermResult* r = subjectOf(result, kEnglish);
        QCOMPARE(*r->papers,
                 (QList<PaperResult>{{u"P1"_s, u"Paper 1"_s, 75.0, u"Functional skills"_s},
                                     {u"P3"_s, u"Paper 3"_s, 50.0, u"Creative composition"_s}}));
        QCOMPARE(r->subjectName, u"English"_s);
        QCOMPARE(r->teacherId, u"stf-004"_s);
        QCOMPARE(r->teacherName, u"Grace Achieng"_s);
    }

    // With a mock as well as the end-term, both papered, each paper's figure
    // is its weighted mean over the two, and a paper missing from one counts
    // from the other alone.
    void papersAccumulateOverEveryPaperedAssessment_data() {
        QTest::addColumn<QList<Score>>("scores");
        QTest::addColumn<double>("pct");
        QTest::addColumn<QStringList>("papers");
        // The mock weighs 30 and the end-term 70, so P1 is (40 x 30 + 80 x 70) / 100 = 68 and P2
        // is 60 in both. Overall the mock is 50 and the end-term 70, which makes 64.
        QTest::newRow("both papers in both") << QList<Score>{{u"mock"_s, kMaths, 40, u"P1"_s},
                                                             {u"mock"_s, kMaths, 60, u"P2"_s},
                                                             {kEnd, kMaths, 80, u"P1"_s},
                                                             {kEnd, kMaths, 60, u"P2"_s}}
                                             << 64.0 << QStringList{u"P1 68"_s, u"P2 60"_s};
        // The mock is now P1 alone, 40, so the subject is (40 x 30 + 70 x 70) / 100 = 61. P2 comes
        // from the end-term only and stays at 60.
        QTest::newRow("the mock's P2 missing") << QList<Score>{{u"mock"_s, kMaths, 40, u"P1"_s},
                                                               {kEnd, kMaths, 80, u"P1"_s},
                                                               {kEnd, kMaths, 60, u"P2"_s}}
                                               << 61.0 << QStringList{u"P1 68"_s, u"P2 60"_s};
        // The mock's 50 counts towards the subject, giving 64 again, but belongs to no paper, so
        // P1 and P2 show the end-term alone.
        QTest::newRow("a mock single mark, papers at end-term")
            << QList<Score>{{u"mock"_s, kMaths, 50, {}},
                            {kEnd, kMaths, 80, u"P1"_s},
                            {kEnd, kMaths, 60, u"P2"_s}}
            << 64.0 << QStringList{u"P1 80"_s, u"P2 60"_s};
    }
    void papersAccumulateOverEveryPaperedAssessment() {
        QFETCH(QList<Score>, scores);
        QFETCH(double, pct);
        QFETCH(QStringList, papers);

        Fixture f;
        Assessment mock;
        mock.id = u"ass-nhh-t2-mock"_s;
        mock.schoolId = kNhh;
        mock.termId = kTerm;
        mock.name = u"Mock"_s;
        mock.type = u"mock"_s;
        mock.weight = 30;
        mock.maxScore = 100;
        // Added straight to the school's formal assessments, so it has to be in place before
        // results are computed. Its weight of 30 with the end-term's 70 keeps the sums over 100.
        f.stores.assessments.formal.append(mock);
        const QString student = f.roster(kNorth).first().id;
        QList<std::pair<QString, Score>> marks;
        for (Score s : scores) {
            if (s.assessmentId == u"mock")
                s.assessmentId = mock.id;
            marks.append({student, s});
        }
        f.setMarks(marks);

        const StudentTermResult result = f.result(student);
        const SubjectTermResult* r = subjectOf(result, kMaths);
        QVERIFY(r);
        QCOMPARE(r->pct, std::optional(pct));
        // Counts assessments, not papers: up to four marks still make two.
        QCOMPARE(r->assessmentsCounted, 2);
        QCOMPARE(paperLines(*r), papers);
    }

    void teacherAssessmentCountsOnlyWhereMarked() {
        Fixture f;
        const QList<Student> north = f.roster(kNorth);
        const QString south = f.roster(kSouth).first().id;
        QList<std::pair<QString, Score>> marks;
        // Three students get the same formal marks, worth 70.0, so any difference below comes from
        // the essay.
        for (const QString& s : {north.at(0).id, north.at(1).id, south})
            for (const Score& score : {Score{kCat, kHistory, 24, {}}, Score{kMid, kHistory, 60, {}},
                                       Score{kEnd, kHistory, 70, {}}})
                marks.append({s, score});
        // Only the first student has an essay mark. For the second student of the same stream, and
        // for the one in 4 South, its weight must not enter the division.
        marks.append({north.at(0).id, {f.teacherAssessment, kHistory, 10, {}}});
        f.setMarks(marks);
        QCOMPARE(pctOf(f.result(north.at(0).id), kHistory), 68.2);
        QCOMPARE(pctOf(f.result(north.at(1).id), kHistory), 70.0);
        QCOMPARE(pctOf(f.result(south), kHistory), 70.0);
    }

    // The results are read from the marks as they stand after each write,
    // however the writes leave the rows: a new mark added at the end, a score
    // changed in place, one assessment's marks split by others, marks taken
    // out, and a new load of every mark.
    void resultsFollowEveryWrite() {
        Fixture f;
        const QList<Student> n = f.roster(kNorth);
        const QString a = n[0].id;
        const QString b = n[1].id;
        f.setMarks({{a, {kCat, kMaths, 15, {}}}}); // 50.0
        // Recomputes the result from the stores on every call, so each check sees the write just
        // before it.
        const auto mathsOf = [&](const QString& id) { return pctOf(f.result(id), kMaths); };
        QCOMPARE(mathsOf(a), 50.0);

        saveMarks(f.stores, kNhh, kEnd, kMaths, {{a, 80, {}}}, u"stf-003"_s);
        QCOMPARE(mathsOf(a), 74.7); // (50 x 15 + 80 x 70) / 85
        // One call both changes a's existing CAT score, 15 to 30, and adds a first CAT mark for b.
        saveMarks(f.stores, kNhh, kCat, kMaths, {{a, 30, {}}, {b, 3, {}}}, u"stf-003"_s);
        QCOMPARE(mathsOf(a), 83.5); // (100 x 15 + 80 x 70) / 85
        QCOMPARE(mathsOf(b), 10.0); // its CAT mark comes after a's end-term mark
        saveMarks(f.stores, kNhh, kEnd, kMaths, {{b, 40, {}}}, u"stf-003"_s);
        QCOMPARE(mathsOf(b), 34.7); // (10 x 15 + 40 x 70) / 85

        const QString essay = f.teacherAssessment;
        saveMarks(f.stores, kNhh, essay, kHistory, {{a, 10, {}}}, u"stf-007"_s);
        // The essay is the only history mark, 10 out of 20, so its own 50 is the whole result.
        QCOMPARE(pctOf(f.result(a), kHistory), 50.0);
        // Deleting the assessment has to take its marks with it, which leaves history without a
        // percentage. The maths figure checked afterwards shows that the other rows survive.
        QVERIFY(deleteTeacherAssessment(f.stores, essay));
        QCOMPARE(pctOf(f.result(a), kHistory), std::nullopt);
        QCOMPARE(mathsOf(b), 34.7);

        // After this load the only mark is b's mid-term, so a loses the percentage it had.
        f.setMarks({{b, {kMid, kMaths, 90, {}}}});
        QCOMPARE(mathsOf(a), std::nullopt);
        QCOMPARE(mathsOf(b), 90.0);
    }

    void totalsMeansAndPositions() {
        Fixture f;
        const QList<Student> n = f.roster(kNorth);
        const QList<Student> s = f.roster(kSouth);
        // Most marks are CAT marks out of 30, so 21 gives 70.0. The set holds ties within a stream
        // and across the two, and sums that sit on a rounding edge.
        f.setMarks({
            {n[0].id, {kCat, kHistory, 21, {}}},      // 70.0
            {n[1].id, {kCat, kHistory, 21, {}}},      // 70.0
            {n[2].id, {kCat, kMaths, 19.59, {}}},     // 65.3
            {n[2].id, {kCat, kHistory, 21.06, {}}},   // 70.2
            {n[3].id, {kEnd, kEnglish, 45, u"P1"_s}}, // 75.0
            {n[3].id, {kEnd, kEnglish, 30, u"P3"_s}}, // 50.0: 62.5
            {n[4].id, {kCat, kHistory, 20.4, {}}},    // 68.0
            {n[5].id, {kCat, kMaths, 15.09, {}}},     // 50.3
            {n[5].id, {kCat, kHistory, 15.12, {}}},   // 50.4
            {s[0].id, {kCat, kHistory, 21.72, {}}},   // 72.4
            {s[1].id, {kCat, kHistory, 20.4, {}}},    // 68.0
            {s[2].id, {kCat, kHistory, 21.72, {}}},   // 72.4
        });

        const StudentTermResult both = f.result(n[2].id);
        QCOMPARE(both.total, 135.5);
        QCOMPARE(both.mean, 67.8); // 67.75 rounds up
        // All three allocated subjects are listed, though English has no mark.
        QCOMPARE(both.subjects.size(), 3);
        // 50.3 + 50.4 adds up to just under 100.7 in binary; the rounded total gives 50.4.
        QCOMPARE(f.result(n[5].id).total, 100.7);
        QCOMPARE(f.result(n[5].id).mean, 50.4);

        // A student without marks still gets a full record, with mean 0 and the grade that the
        // scale gives to 0.
        const StudentTermResult none = f.result(n[9].id);
        QCOMPARE(none.total, 0.0);
        QCOMPARE(none.mean, 0.0);
        QCOMPARE(none.meanGrade, gradeWithScale(gradingScale(f.stores, kNhh), 0));

        const QList<StudentTermResult> all = termResults(f.stores, kNhh, kTerm).records();
        // Streams in store order (4 North, 4 South, then the other forms), best first.
        QCOMPARE(all.at(0).streamName, kNorth);
        // Each Form 4 stream has ten students, so 4 South starts at index 10.
        QCOMPARE(all.at(10).streamName, kSouth);
        QStringList southOrder;
        QList<int> southPositions;
        for (qsizetype i = 10; i < 20; ++i) {
            southOrder << all.at(i).studentId;
            southPositions << all.at(i).positionInStream;
            QCOMPARE(all.at(i).streamSize, 10);
        }
        QCOMPARE(southOrder.mid(0, 3), (QStringList{s[0].id, s[2].id, s[1].id}));
        // Two share first place, so the next is third. The seven without marks all have mean 0 and
        // share fourth.
        QCOMPARE(southPositions, (QList<int>{1, 1, 3, 4, 4, 4, 4, 4, 4, 4}));
        // Students without marks keep the roster's name order at the end.
        QCOMPARE(southOrder.mid(3),
                 (QStringList{s[3].id, s[4].id, s[5].id, s[6].id, s[7].id, s[8].id, s[9].id}));

        // Form 4 ranks both streams together; equal means share a position.
        const QHash<QString, int> expectedClass{
            {s[0].id, 1}, {s[2].id, 1}, {n[0].id, 3}, {n[1].id, 3},  {n[4].id, 5}, {s[1].id, 5},
            {n[2].id, 7}, {n[3].id, 8}, {n[5].id, 9}, {n[9].id, 10}, {s[9].id, 10}};
        // Streams of other classes are in the same table and are passed over.
        for (const StudentTermResult& r : all) {
            if (r.className != u"Form 4")
                continue;
            QCOMPARE(r.classSize, 20);
            // Only some students are listed in the map. Nine have marks, so the eleven with mean 0
            // share position 10.
            if (expectedClass.contains(r.studentId))
                QCOMPARE(r.positionInClass, expectedClass.value(r.studentId));
        }
        QCOMPARE(f.result(n[0].id).positionInStream, 1);
        QCOMPARE(f.result(n[1].id).positionInStream, 1);
        QCOMPARE(f.result(n[4].id).positionInStream, 3);
    }

    // A mean outside 0 to 100 (a mark above its maximum) still takes its
    // place in the class.
    void classPositionsRankAnyMean() {
        Fixture f;
        const QList<Student> n = f.roster(kNorth);
        const QList<Student> s = f.roster(kSouth);
        // 45 out of 30 is 150 percent and is kept as it is, not cut to 100.
        f.setMarks({
            {n[0].id, {kCat, kHistory, 45, {}}}, // 150.0
            {n[1].id, {kCat, kHistory, 21, {}}}, // 70.0
            {s[0].id, {kCat, kHistory, 21, {}}}, // 70.0
        });
        const StudentTermResult top = f.result(n[0].id);
        QCOMPARE(top.mean, 150.0);
        QCOMPARE(top.positionInClass, 1);
        QCOMPARE(f.result(n[1].id).positionInClass, 2);
        QCOMPARE(f.result(s[0].id).positionInClass, 2);
        // One student is first and two share second, so those with mean 0 come fourth.
        QCOMPARE(f.result(s[1].id).positionInClass, 4);
        QCOMPARE(f.result(s[1].id).classSize, 20);
    }

    void rostersFollowTheRegistersOrder() {
        Stores stores = Stores::demonstration();
        // A lower-case and an accented first letter show how names are compared: by plain
        // character codes "aaron" and "Ábel" would both come after every name that starts with an
        // unaccented capital.
        admitStudent(stores, {kNhh, u"aaron Zulu"_s, u"NHH/2026/100"_s, u"M"_s, u"Form 4"_s, kNorth,
                              u"Parent"_s, u"+254 700 000 001"_s, u"Father"_s});
        admitStudent(stores, {kNhh, u"Ábel Kamau"_s, u"NHH/2026/101"_s, u"M"_s, u"Form 4"_s, kNorth,
                              u"Parent"_s, u"+254 700 000 002"_s, u"Father"_s});
        for (const QString& school : {kNhh, u"sch-mpa"_s}) {
            // SchoolRosters covers a whole school at once; each of its rosters must list the same
            // students in the same order as a separate streamRoster call.
            const SchoolRosters rosters(stores, school);
            for (const Stream& stream : streamsOf(stores, school)) {
                QStringList expected;
                for (const Student& s : streamRoster(stores, school, stream.name))
                    expected << s.id;
                QStringList got;
                for (const Student* s : rosters.roster(stream.name))
                    got << s->id;
                QCOMPARE(got, expected);
            }
        }
    }

    void studentsOffTheRostersHaveNoResult() {
        Fixture f;
        // No result is reported as nullopt, not as an empty record, both for a student who is off
        // the roster and for an unknown id.
        QCOMPARE(studentTermResult(f.stores, kNhh, u"stu-003"_s, kTerm), std::nullopt); // suspended
        QCOMPARE(studentTermResult(f.stores, kNhh, u"stu-missing"_s, kTerm), std::nullopt);
        const StudentTermResult r = f.result(u"stu-001"_s);
        QCOMPARE(r.className, u"Form 4"_s);
        QCOMPARE(r.admissionNo, u"NHH/2023/014"_s);
    }

    void streamResultsIgnoreEmptyMeans() {
        Fixture f;
        const QList<Student> s = f.roster(kSouth);
        // Three of the ten students have marks. Counting the other seven as 0 would bring the
        // stream mean down from 70.9 to 21.3.
        f.setMarks({{s[0].id, {kCat, kHistory, 21.72, {}}},
                    {s[1].id, {kCat, kHistory, 20.4, {}}},
                    {s[2].id, {kCat, kHistory, 21.72, {}}}});
        const StreamResults r = streamResults(f.stores, kNhh, kSouth, kTerm);
        QCOMPARE(r.streamName, kSouth);
        QCOMPARE(r.students.size(), 10);
        QCOMPARE(r.streamMean, 70.9); // (72.4 + 72.4 + 68.0) / 3
        QCOMPARE(r.students.first().studentId, s[0].id);
        const GradingScale scale = gradingScale(f.stores, kNhh);
        // A subject that nobody has a mark in is still listed, with mean 0 and the grade for 0.
        QCOMPARE(
            r.subjectMeans,
            (QList<SubjectMean>{
                {kHistory,
                 u"History & Government"_s,
                 70.9,
                 gradeWithScale(scale, 70.9),
                 {u"Faith Moraa"_s}},
                {kGeography, u"Geography"_s, 0, gradeWithScale(scale, 0), {u"David Ouma"_s}}}));

        // An unknown stream gives an empty result, unlike an unknown class, which gives none.
        const StreamResults empty = streamResults(f.stores, kNhh, u"9 East"_s, kTerm);
        QVERIFY(empty.students.isEmpty());
        QCOMPARE(empty.streamMean, 0.0);
    }

    void teacherPerformance() {
        Fixture f;
        const QList<Student> n = f.roster(kNorth);
        // The first two are this term's marks, 80 and 60 percent. The third belongs to another
        // term and must show only in the trend.
        f.setMarks({{n[0].id, {kCat, kHistory, 24, {}}},
                    {n[1].id, {kCat, kHistory, 18, {}}},
                    {n[2].id, {u"ass-nhh-t1-cat"_s, kHistory, 30, {}}}});
        const QList<TermOption> options = termOptions(f.stores, kNhh);

        // The namespace has to be written out because this test method has the same name and would
        // hide the function.
        const TeacherPerformance p =
            kitabora::teacherPerformance(f.stores, kNhh, u"stf-007"_s, kTerm, options);
        QCOMPARE(p.staffName, u"David Ouma"_s);
        // An allocation without marks has no mean and a count of 0. It stays out of the overall
        // mean, which is therefore 70.0 and not 35.0.
        QCOMPARE(p.allocations, (QList<AllocationPerformance>{
                                    {kHistory, u"History & Government"_s, kNorth, 70.0, 2},
                                    {kGeography, u"Geography"_s, kSouth, std::nullopt, 0}}));
        QCOMPARE(p.overallMean, 70.0);
        QCOMPARE(p.termTrend.size(), options.size());
        // The trend has one point per term option, in the same order. A term without marks keeps
        // its point with no mean, so it is not read as 0.
        for (qsizetype i = 0; i < options.size(); ++i) {
            QCOMPARE(p.termTrend.at(i).termId, options.at(i).id);
            QCOMPARE(p.termTrend.at(i).termLabel, options.at(i).label);
            const std::optional<double> expected = options.at(i).id == kTerm ? std::optional(70.0)
                                                   : options.at(i).id == u"term-nhh-26-1"
                                                       ? std::optional(100.0)
                                                       : std::nullopt;
            QCOMPARE(p.termTrend.at(i).mean, expected);
        }

        // This teacher has no allocations, so there is nothing to average, but the trend points
        // are still there.
        const TeacherPerformance idle =
            kitabora::teacherPerformance(f.stores, kNhh, u"stf-011"_s, kTerm, options);
        QCOMPARE(idle.overallMean, std::nullopt);
        QVERIFY(idle.allocations.isEmpty());
        for (const TermTrendPoint& t : idle.termTrend)
            QCOMPARE(t.mean, std::nullopt);

        // An unknown staff id is shown in place of the name.
        QCOMPARE(kitabora::teacherPerformance(f.stores, kNhh, u"stf-none"_s, kTerm, {}).staffName,
                 u"stf-none"_s);
    }

    // The class and subject views over the marks of totalsMeansAndPositions.
    void classAndSubjectViews() {
        Fixture f;
        const QList<Student> n = f.roster(kNorth);
        const QList<Student> s = f.roster(kSouth);
        f.setMarks({
            {n[0].id, {kCat, kHistory, 21, {}}},      // 70.0
            {n[1].id, {kCat, kHistory, 21, {}}},      // 70.0
            {n[2].id, {kCat, kMaths, 19.59, {}}},     // 65.3
            {n[2].id, {kCat, kHistory, 21.06, {}}},   // 70.2
            {n[3].id, {kEnd, kEnglish, 45, u"P1"_s}}, // 62.5 over P1 and P3
            {n[3].id, {kEnd, kEnglish, 30, u"P3"_s}},
            {n[4].id, {kCat, kHistory, 20.4, {}}},  // 68.0
            {n[5].id, {kCat, kHistory, 15.12, {}}}, // 50.4
            {s[0].id, {kCat, kHistory, 21.72, {}}}, // 72.4
            {s[1].id, {kCat, kHistory, 20.4, {}}},  // 68.0
            {s[2].id, {kCat, kHistory, 21.72, {}}}, // 72.4
        });
        // Computed once and handed to every view below, so all of them work from the same figures.
        const TermResults term = termResults(f.stores, kNhh, kTerm);

        const ClassResults form4 = classResults(f.stores, kNhh, u"cls-nhh-f4"_s, term).value();
        QCOMPARE(form4.className, u"Form 4"_s);
        QCOMPARE(form4.students.size(), 20);
        // Neighbours may share a position, so the order must only never go down.
        for (qsizetype i = 1; i < form4.students.size(); ++i)
            QVERIFY(form4.students.at(i - 1).positionInClass <=
                    form4.students.at(i).positionInClass);
        QCOMPARE(form4.students.first().studentId, s[0].id);
        // Students without marks are listed but left out of every mean.
        QCOMPARE(form4.classMean, 66.8); // 601.5 / 9
        // The best stream comes first, although 4 North is first in the stores. The 4 North mean
        // covers its six marked students, 388.7 / 6 = 64.8, while the last number counts all ten.
        QCOMPARE(form4.streamComparison,
                 (QList<StreamComparison>{{u"str-nhh-f4s"_s, kSouth, 70.9, 10},
                                          {u"str-nhh-f4n"_s, kNorth, 64.8, 10}}));
        // History leads with 67.7, ahead of maths at 65.3 and English at 62.5, though both were
        // allocated earlier.
        QCOMPARE(form4.subjectMeans.first().subjectId, kHistory);
        QCOMPARE(form4.subjectMeans.first().mean, 67.7);

        const SubjectClassResults history =
            subjectClassResults(f.stores, kNhh, kHistory, u"cls-nhh-f4"_s, term).value();
        QCOMPARE(history.subjectName, u"History & Government"_s);
        // Both streams take history, so all 20 students belong to the total. Nine have marks of
        // some kind, but one of them has English only, which leaves 8.
        QCOMPARE(history.studentsTotal, 20);
        QCOMPARE(history.studentsWithMarks, 8);
        QCOMPARE(history.mean, 67.7); // 541.4 / 8
        QCOMPARE(history.grade, gradeWithScale(gradingScale(f.stores, kNhh), 67.7));
        QCOMPARE(history.teacherNames.size(), 2); // one teacher per stream
        // Ties go to the better-placed student: s[0] and s[2] share 72.4.
        QCOMPARE(history.best->studentId, s[0].id);
        QCOMPARE(history.best->pct, 72.4);
        QCOMPARE(history.worst->studentId, n[5].id);
        QCOMPARE(history.worst->pct, 50.4);
        // The distribution has one entry per grade band in sorted order, including bands nobody
        // falls in.
        const QList<GradeBand> bands = sortedBands(gradingScale(f.stores, kNhh).bands);
        QCOMPARE(history.distribution.size(), bands.size());
        int counted = 0;
        for (qsizetype i = 0; i < bands.size(); ++i) {
            QCOMPARE(history.distribution.at(i).grade, bands.at(i).grade);
            counted += history.distribution.at(i).count;
        }
        // Every student with a history mark falls in exactly one band, and those without are not
        // counted in the lowest.
        QCOMPARE(counted, 8);

        // Taught in one stream only, with nobody marked; not taught at all.
        const SubjectClassResults geography =
            subjectClassResults(f.stores, kNhh, kGeography, u"cls-nhh-f4"_s, term).value();
        // Only 4 South takes geography, so the total is its ten students and not the whole class.
        QCOMPARE(geography.studentsTotal, 10);
        QCOMPARE(geography.studentsWithMarks, 0);
        QCOMPARE(geography.mean, 0.0);
        // With no marks there is no best or worst student, even though the mean reads 0.
        QVERIFY(!geography.best && !geography.worst);
        // A known subject that no stream of the class takes still gives a result, with nobody in
        // it. An unknown subject id, further down, gives none.
        QCOMPARE(
            subjectClassResults(f.stores, kNhh, u"sub-003"_s, u"cls-nhh-f4"_s, term)->studentsTotal,
            0);

        // Unknown ids and another school's records are not found.
        const QString otherClass = classesOf(f.stores, u"sch-mpa"_s).first().id;
        QVERIFY(!classResults(f.stores, kNhh, u"cls-none"_s, term));
        QVERIFY(!classResults(f.stores, kNhh, otherClass, term));
        QVERIFY(!subjectClassResults(f.stores, kNhh, u"sub-none"_s, u"cls-nhh-f4"_s, term));
        QVERIFY(!subjectClassResults(f.stores, kNhh, kHistory, otherClass, term));
    }

    // The table holds the register it read, so it reads the same once the
    // stores have changed or are gone.
    void termTableOutlivesItsStores() {
        // Held by pointer so that the stores can be destroyed while the table is still in use.
        auto stores = std::make_unique<Stores>(Stores::demonstration());
        const TermResults term = termResults(*stores, kNhh, kTerm);
        const QList<StudentTermResult> before = term.records();
        // Makes sure the table holds real figures; otherwise the comparisons below would show
        // little.
        QVERIFY(std::any_of(before.cbegin(), before.cend(),
                            [](const StudentTermResult& r) { return r.mean > 0; }));
        // Students are kept in two lists, and both are renamed. Records carry the student's name,
        // so a table that read the stores again would no longer match.
        for (QList<Student>* part : {&stores->students.base, &stores->students.synthetic})
            for (Student& s : *part)
                s.name = u"Renamed"_s;
        QCOMPARE(term.records(), before);
        stores.reset();
        QCOMPARE(term.records(), before);
    }

    // Every school and term of the demonstration data, with marks added
    // after the synthesised ones (each starts a run of rows of its own), a
    // mark replaced, and a paper code the subject does not have.
    void engineAgreesWithThePlainRules() {
        Stores stores = Stores::demonstration();
        const QList<Student> north = streamRoster(stores, kNhh, kNorth);
        // P9 is not a paper of English. The plain calculation looks marks up by the subject's own
        // paper codes, so it never uses this one, and the engine has to agree.
        saveMarks(stores, kNhh, kEnd, kEnglish,
                  {{north[0].id, 44, u"P1"_s}, {north[1].id, 51, u"P9"_s}}, u"stf-004"_s);
        saveMarks(stores, kNhh, kCat, kHistory, {{north[2].id, 29, {}}}, u"stf-007"_s);
        // Saved a second time for the same student and assessment, so 3 must stand in place of 29.
        saveMarks(stores, kNhh, kCat, kHistory, {{north[2].id, 3, {}}}, u"stf-007"_s);
        int compared = 0;
        for (const School& school : schools(stores)) {
            // Each term is taken once, in the order in which the assessments first mention it.
            QStringList terms;
            for (const Assessment& a : assessments(stores, school.id))
                if (!terms.contains(a.termId))
                    terms << a.termId;
            for (const QString& term : std::as_const(terms)) {
                const QList<StudentTermResult> expected = plainTermResults(stores, school.id, term);
                const QList<StudentTermResult> got = termResults(stores, school.id, term).records();
                // A failed QCOMPARE leaves the test function, so the loop below never reads past
                // the end of the shorter list.
                QCOMPARE(got.size(), expected.size());
                // Whole records are compared, in order: names, papers, grades, positions and sizes
                // as well as percentages. The message names the term and the student that differ.
                for (qsizetype i = 0; i < got.size(); ++i)
                    QVERIFY2(got.at(i) == expected.at(i),
                             qPrintable(term + u' ' + expected.at(i).studentId));
                compared += int(got.size());
            }
        }
        // Without this the test would pass even if no term had any student to compare.
        QVERIFY(compared > 0);
    }

    // What the service sends reads back as the very records the engine made.
    void resultsTravelAsJson() {
        Stores stores = Stores::demonstration();
        const TermResults computed = termResults(stores, kNhh, kTerm);
        const QList<StudentTermResult> term = computed.records();
        // Makes sure that at least one subject has both papers and a percentage, so the optional
        // fields really make the trip.
        QVERIFY(std::any_of(term.cbegin(), term.cend(), [](const StudentTermResult& r) {
            return std::any_of(r.subjects.cbegin(), r.subjects.cend(),
                               [](const SubjectTermResult& s) { return s.papers && s.pct; });
        }));
        // Goes through actual JSON text and not just the object in memory, so numbers must also
        // survive being written and parsed. It takes objects and arrays alike.
        const auto bytes = [](const auto& json) {
            return QJsonDocument(json).toJson(QJsonDocument::Compact);
        };
        QCOMPARE(
            studentTermResultsFromJson(QJsonDocument::fromJson(bytes(toJsonArray(term))).array()),
            term);
        const ClassResults c = *classResults(stores, kNhh, u"cls-nhh-f4"_s, computed);
        QCOMPARE(classResultsFromJson(QJsonDocument::fromJson(bytes(toJson(c))).object()), c);
        const SubjectClassResults s =
            *subjectClassResults(stores, kNhh, kHistory, u"cls-nhh-f4"_s, computed);
        QCOMPARE(subjectClassResultsFromJson(QJsonDocument::fromJson(bytes(toJson(s))).object()),
                 s);
        const TeacherPerformance t = kitabora::teacherPerformance(stores, kNhh, u"stf-007"_s, kTerm,
                                                                  termOptions(stores, kNhh));
        QCOMPARE(teacherPerformanceFromJson(QJsonDocument::fromJson(bytes(toJson(t))).object()), t);
        // A missing percentage travels as null, absent papers not at all.
        SubjectTermResult blank;
        blank.subjectId = kMaths;
        StudentTermResult r;
        r.subjects = {blank};
        // Reads the JSON object directly, because a null and an absent key could both read back as
        // an unset value.
        const QJsonObject sent = toJson(r).value(u"subjects"_s).toArray().first().toObject();
        QVERIFY(sent.value(u"pct"_s).isNull());
        QVERIFY(!sent.contains(u"papers"_s));
        QCOMPARE(studentTermResultFromJson(toJson(r)), r);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
