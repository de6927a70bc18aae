/*
 * Checks the marks of a school from their synthesis to their later changes: which sheets are
 * filled and submitted, how absences lower a score, and how saving, submitting, unlocking,
 * deleting, loading and resetting act on them. A sheet is one assessment, subject and stream, and
 * its submission decides, together with the assessment's own lock, whether entry is closed. Marks
 * are synthesised from the assessments, teaching allocations and attendance in the stores, so a
 * test has to set those up before it reads marks. A version number tells readers that marks may
 * have changed, and many tests count its steps. Each test works on its own stores with a fixed
 * clock.
 */
#include "core/academics/marks.h"
#include "core/academics/marksynthesiser.h"
#include "core/academics/results.h"
#include "core/attendance/attendancedemo.h"
#include "core/attendance/history.h"
#include "core/attendance/registers.h"
#include "core/store/stores.h"
#include "core/util/hash.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;
const QString kCurrentTerm = u"term-nhh-26-2"_s;
const QString kPastTerm = u"term-nhh-26-1"_s;
// Stamps are compared with this text as strings, so it must keep the form in which they are
// written: UTC with whole seconds.
const QString kNow = u"2026-08-13T11:05:00Z"_s;

// Attendance is added along with the marks because absences can lower a synthesised score. The
// clock is fixed so that the times of edits, submissions and unlocks can be compared exactly.
Stores demonstrationStores() {
    Stores stores = Stores::demonstration();
    addDemonstrationAttendance(stores);
    addDemonstrationMarks(stores);
    stores.clock.now = [] { return QDateTime::fromString(kNow, Qt::ISODate); };
    return stores;
}

// Leaves createdBy, subjectId and streamId unset, so the assessment belongs to no teacher and one
// id covers the sheets of several streams. With maxScore at 100 a score reads directly as a
// percentage.
Assessment formal(const QString& id, const QString& type, bool locked,
                  const QString& date = u"2026-08-05"_s) {
    Assessment a;
    a.id = id;
    a.schoolId = kNhh;
    a.termId = kCurrentTerm;
    a.name = u"Sheet"_s;
    a.type = type;
    a.weight = 10;
    a.maxScore = 100;
    a.isLocked = locked;
    a.date = date;
    return a;
}

// An assessment id whose sheet for the allocation draws k.
QString idDrawing(int k, const TeachingAllocation& alloc) {
    // Tries ass-k-0, ass-k-1 and so on until the hash of id and allocation id, modulo 100, is k.
    // The loop has no other end, so k must be below 100. The text hashed here has to match the one
    // the synthesiser hashes, or the rows that use it lose their meaning.
    for (int n = 0;; ++n) {
        const QString id = u"ass-k-"_s + QString::number(n);
        if (int(hashText(QString(id + u'-' + alloc.id)) % 100) == k)
            return id;
    }
}

QStringList studentIds(const QList<Student>& students) {
    QStringList out;
    for (const Student& s : students)
        out << s.id;
    return out;
}

// Distinct students with a mark, in the roster's order.
QStringList markedStudents(const QList<Mark>& marks, const QList<Student>& roster) {
    // A subject with papers gives a student several marks, so the ids go into a set first. Walking
    // the roster afterwards restores its order and drops students of other streams.
    QSet<QString> marked;
    for (const Mark& m : marks)
        marked.insert(m.studentId);
    QStringList out;
    for (const Student& s : roster)
        if (marked.contains(s.id))
            out << s.id;
    return out;
}

QString streamName(const Stores& stores, const QString& streamId) {
    // The id must name a stream in the stores, as the result is dereferenced without a check.
    return streamById(stores, streamId)->name;
}

// Stored records for every day of the window: present, except the given days.
void attendWindow(Stores& stores, const Student& s, const QStringList& absentDays) {
    // Covers every school day of the window, so each day's state is set by the test and not left
    // to the demonstration attendance. Records are placed ahead of those already stored.
    for (const QString& day : schoolDayWindow())
        stores.attendance.studentRecords.prepend(
            {u"sar-t-"_s + s.id + day, s.schoolId, day, s.id, s.name, s.className, s.stream,
             absentDays.contains(day) ? u"absent"_s : u"present"_s, std::nullopt});
    // Histories are derived from the records. Clearing the flag has them built again, so that the
    // new records count even if histories were built earlier.
    stores.attendance.historiesBuilt = false;
}

// An active student who is illness-impacted and affected in a subject without papers.
std::pair<Student, QString> impactedAndAffected(const Stores& stores) {
    // Looks for the first student and subject that meet the conditions under which absences cost
    // marks. The default pair at the end has an empty student id, which tells the caller that none
    // was found.
    for (const Student& s : studentsOf(stores, kNhh)) {
        if (s.status != u"active" || !isAttendanceImpacted(s.id))
            continue;
        // Subjects without papers give one mark per student, so a penalty shows up in a single
        // score.
        for (const QString& subject : {u"sub-007"_s, u"sub-008"_s, u"sub-010"_s})
            if (hashText(QString(s.id + u'-' + subject + u"-affected")) % 100 < 50)
                return {s, subject};
    }
    return {};
}

QList<SubjectPaper> chemistryPapers() {
    return subjectById(Stores::demonstration(), u"sub-004"_s)->papers.value();
}

} // namespace

class TestMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formalSheetCompleteness_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("expectedShare"); // percent of the roster, before flooring
        QTest::addColumn<bool>("submitted");
        // The drawn number k decides how full an open sheet is, with limits that depend on the
        // type. For an end-term, 30 gives a complete sheet, 60 an empty one, and 55 and 61 both
        // the first 60 %, so the empty case sits inside the partial range. A locked assessment is
        // complete whatever k is.
        QTest::newRow("open end-term, k 30: complete")
            << u"endterm"_s << false << 30 << 100 << true;
        QTest::newRow("open end-term, k 60: nobody") << u"endterm"_s << false << 60 << 0 << false;
        QTest::newRow("open end-term, k 61: first 60 %")
            << u"endterm"_s << false << 61 << 60 << false;
        QTest::newRow("open end-term, k 55: first 60 %")
            << u"endterm"_s << false << 55 << 60 << false;
        QTest::newRow("open mid-term, k 84: complete")
            << u"midterm"_s << false << 84 << 100 << true;
        QTest::newRow("open mid-term, k 87: nobody") << u"midterm"_s << false << 87 << 0 << false;
        QTest::newRow("open CAT, k 99: complete") << u"CAT"_s << false << 99 << 100 << true;
        QTest::newRow("locked end-term, k 60: complete")
            << u"endterm"_s << true << 60 << 100 << true;
        QTest::newRow("locked end-term, k 61: complete")
            << u"endterm"_s << true << 61 << 100 << true;
    }
    void formalSheetCompleteness() {
        QFETCH(QString, type);
        QFETCH(bool, locked);
        QFETCH(int, k);
        QFETCH(int, expectedShare);
        QFETCH(bool, submitted);

        Stores stores = demonstrationStores();
        const TeachingAllocation alloc = teachingAllocations(stores, kNhh).first();
        // The id is searched for this very allocation, since the same id draws another number for
        // another stream or subject.
        const Assessment a = formal(idDrawing(k, alloc), type, locked);
        stores.assessments.formal.append(a);

        const QList<Student> roster =
            streamRoster(stores, kNhh, streamName(stores, alloc.streamId));
        // Pins the roster size that the shares rely on: 60 % of 10 students is 6.
        QCOMPARE(roster.size(), 10);
        const QList<Mark> sheet =
            marks(stores, kNhh, {a.id, alloc.subjectId, std::nullopt, std::nullopt});
        // Integer division floors the share. The marked students must be the first ones of the
        // roster, not just the right number of them.
        const qsizetype count = roster.size() * expectedShare / 100;
        QCOMPARE(markedStudents(sheet, roster), studentIds(roster.mid(0, count)));
        // The filter has no stream, so marks from other streams taking the subject can be in the
        // list; they have other teachers and are passed over.
        for (const Mark& m : sheet) {
            if (!studentIds(roster).contains(m.studentId))
                continue;
            QCOMPARE(m.enteredBy, alloc.staffId);
            // An assessment that is not built in gets this fixed entry time, whatever its own
            // date.
            QCOMPARE(m.enteredAt, u"2026-06-01T09:00:00Z"_s);
            // Only the start of the id is compared, because a paper code may follow the student
            // id.
            QVERIFY(m.id.startsWith(u"mark-"_s + a.id + u'-' + alloc.streamId + u'-' +
                                    alloc.subjectId + u'-' + m.studentId));
        }

        const std::optional<MarkSubmission> s =
            submissionFor(stores, kNhh, a.id, alloc.subjectId, alloc.streamId);
        // Only a complete sheet comes with a submission; a partial one counts as still being
        // entered.
        QCOMPARE(s.has_value(), submitted);
        if (s) {
            QCOMPARE(s->id, u"sub-"_s + a.id + u'-' + alloc.streamId + u'-' + alloc.subjectId);
            QCOMPARE(s->staffId, alloc.staffId);
            QCOMPARE(s->status, u"locked"_s);
            QCOMPARE(s->submittedAt, u"2026-06-01T09:00:00Z"_s);
        }
        // Either lock is enough: the assessment's own or that of the sheet's submission.
        QCOMPARE(isMarkEntryLocked(stores, kNhh, a.id, alloc.subjectId, alloc.streamId),
                 locked || submitted);
    }

    void builtInAssessmentsUseTheirEntryTimes() {
        const Stores stores = demonstrationStores();
        // An empty filter field sets no limit, so this takes the marks of every subject, student
        // and stream.
        const QList<Mark> end = marks(stores, kNhh, {u"ass-nhh-t1-end"_s, {}, {}, {}});
        // Without this check the loop would pass on an empty list and prove nothing.
        QVERIFY(!end.isEmpty());
        for (const Mark& m : end)
            QCOMPARE(m.enteredAt, u"2026-04-07T09:30:00Z"_s);
        for (const MarkSubmission& s : submissions(stores, kNhh, u"ass-nhh-t1-end"_s))
            QCOMPARE(s.submittedAt, u"2026-04-07T09:30:00Z"_s);
        // Past terms are locked: every allocation submitted.
        QCOMPARE(submissions(stores, kNhh, u"ass-nhh-t1-end"_s).size(),
                 teachingAllocations(stores, kNhh).size());
    }

    void teacherAssessmentSubmissions_data() {
        QTest::addColumn<QString>("termId");
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<std::optional<QString>>("submittedAt");
        QTest::addColumn<QString>("enteredAt");
        // The date sets the day of both times: marks are entered at 10:00 and submitted at 16:00.
        QTest::newRow("past term")
            << kPastTerm << std::optional(u"2026-02-10"_s)
            << std::optional(u"2026-02-10T16:00:00Z"_s) << u"2026-02-10T10:00:00Z"_s;
        // Without a date the two times come from separate fallbacks, so they do not share a day.
        QTest::newRow("past term, undated")
            << kPastTerm << std::optional<QString>() << std::optional(u"2026-04-01T16:00:00Z"_s)
            << u"2026-06-01T09:00:00Z"_s;
        QTest::newRow("current term") << kCurrentTerm << std::optional(u"2026-07-20"_s)
                                      << std::optional<QString>() << u"2026-07-20T10:00:00Z"_s;
        // A term that cannot be found is not taken for a past one: the sheet gets marks but no
        // submission.
        QTest::newRow("term not found") << u"term-nhh-99-9"_s << std::optional(u"2026-02-10"_s)
                                        << std::optional<QString>() << u"2026-02-10T10:00:00Z"_s;
    }
    void teacherAssessmentSubmissions() {
        QFETCH(QString, termId);
        QFETCH(std::optional<QString>, date);
        QFETCH(std::optional<QString>, submittedAt);
        QFETCH(QString, enteredAt);

        Stores stores = demonstrationStores();
        // The assessment is tied to one allocation's subject and stream, so it has a single sheet.
        const TeachingAllocation alloc = teachingAllocations(stores, kNhh).at(3);
        AssessmentDraft d;
        d.schoolId = kNhh;
        d.termId = termId;
        d.name = u"Topic check"_s;
        d.type = u"quiz"_s;
        d.maxScore = 20;
        d.subjectId = alloc.subjectId;
        d.streamId = alloc.streamId;
        d.createdBy = u"stf-020"_s;
        d.date = date;
        d.practiceOnly = true;
        d.topic = u"Algebra"_s;
        // The id to look up is the one createAssessment gives, as the draft has none.
        const Assessment a = createAssessment(stores, d);

        const std::optional<MarkSubmission> s =
            submissionFor(stores, kNhh, a.id, alloc.subjectId, alloc.streamId);
        QCOMPARE(s.has_value(), submittedAt.has_value());
        if (s) {
            QCOMPARE(s->submittedAt, *submittedAt);
            // Submission and marks name the creator of the assessment here, whereas a formal sheet
            // names the teacher of the allocation.
            QCOMPARE(s->staffId, u"stf-020"_s);
            QCOMPARE(s->status, u"locked"_s);
        }
        const QList<Student> roster =
            streamRoster(stores, kNhh, streamName(stores, alloc.streamId));
        const QList<Mark> sheet = marks(stores, kNhh, {a.id, {}, {}, {}});
        // One mark per student: the sheet is complete even in the current term, where it has no
        // submission yet.
        QCOMPARE(sheet.size(), roster.size());
        for (const Mark& m : sheet) {
            QCOMPARE(m.enteredBy, u"stf-020"_s);
            QCOMPARE(m.enteredAt, enteredAt);
            QVERIFY(m.score >= 1 && m.score <= 20);
        }
    }

    void generatedPracticeFollowsItsTerm() {
        const Stores stores = demonstrationStores();
        for (const QString& termId : {kPastTerm, kCurrentTerm}) {
            int practice = 0;
            for (const Assessment& a : assessments(stores, kNhh, termId)) {
                // practiceOnly can be absent, which counts as not being practice.
                if (!a.practiceOnly.value_or(false))
                    continue;
                ++practice;
                // A practice assessment must carry its subject and stream, which are dereferenced
                // here to find its only sheet.
                const auto s = submissionFor(stores, kNhh, a.id, *a.subjectId, *a.streamId);
                QCOMPARE(s.has_value(), termId == kPastTerm);
                if (s)
                    QCOMPARE(s->staffId, *a.createdBy);
            }
            // Makes sure each term really had practice assessments; otherwise the checks in the
            // loop would never have run.
            QVERIFY(practice > 0);
        }
    }

    void absencePenalty_data() {
        QTest::addColumn<QStringList>("absences");
        QTest::addColumn<int>("penalty");
        // The assessment sits on Wednesday 2026-08-12.
        QTest::newRow("no absence") << QStringList{} << 0;
        // The penalties fit 8 plus 3 for each absent day that counts: one day costs 8 + 3 = 11,
        // two cost 14 and six cost 8 + 18 = 26. A day counts from 7 days before the assessment up
        // to the day itself, here 5 to 12 August.
        QTest::newRow("the same day") << QStringList{u"2026-08-12"_s} << 11;
        QTest::newRow("two days, 0 and 7 before")
            << QStringList{u"2026-08-12"_s, u"2026-08-05"_s} << 14;
        QTest::newRow("8 days before does not count") << QStringList{u"2026-08-04"_s} << 0;
        // Only 5 August falls in the range, so the cost is that of one day, 11 and not 14.
        QTest::newRow("7 and 8 days before") << QStringList{u"2026-08-05"_s, u"2026-08-04"_s} << 11;
        QTest::newRow("the day after does not count") << QStringList{u"2026-08-13"_s} << 0;
        QTest::newRow("every school day of the week")
            << QStringList{u"2026-08-05"_s, u"2026-08-06"_s, u"2026-08-07"_s,
                           u"2026-08-10"_s, u"2026-08-11"_s, u"2026-08-12"_s}
            << 26;
    }
    void absencePenalty() {
        QFETCH(QStringList, absences);
        QFETCH(int, penalty);
        Stores stores = demonstrationStores();
        const auto [student, subject] = impactedAndAffected(stores);
        // Stops when no suitable student was found, as the checks below would then test nobody.
        QVERIFY(!student.id.isEmpty());
        // Has to come before the penalties are asked for, since they are worked out from these
        // records.
        attendWindow(stores, student, absences);
        const QString date = u"2026-08-12"_s;
        QCOMPARE(kitabora::absencePenalty(stores, kNhh, student.id, subject, date), penalty);
        // Without an assessment date there is no range of days to look at, so nothing is taken
        // off.
        QCOMPARE(kitabora::absencePenalty(stores, kNhh, student.id, subject, std::nullopt), 0);

        // A subject the illness did not affect, and a student it did not reach, lose nothing.
        for (const QString& other : {u"sub-007"_s, u"sub-008"_s, u"sub-009"_s, u"sub-010"_s})
            if (hashText(QString(student.id + u'-' + other + u"-affected")) % 100 >= 50)
                QCOMPARE(kitabora::absencePenalty(stores, kNhh, student.id, other, date), 0);
        for (const Student& s : studentsOf(stores, kNhh))
            if (s.status == u"active" && !isAttendanceImpacted(s.id)) {
                // This student gets the very same absences, so only not being reached by the
                // illness can explain the 0. One such student is enough, hence the break.
                attendWindow(stores, s, absences);
                QCOMPARE(kitabora::absencePenalty(stores, kNhh, s.id, subject, date), 0);
                break;
            }
    }

    void synthesisedMarksCarryThePenalty() {
        // Each call builds fresh stores that differ in the absences alone, so the gap between two
        // results is the penalty. The assessment and the attendance are in place before marks are
        // read, as both feed the synthesis.
        const auto markWith = [](const QStringList& absences) {
            Stores stores = demonstrationStores();
            // Locked, so the sheet is complete and the student is sure to have a mark.
            stores.assessments.formal.append(formal(u"ass-pen"_s, u"CAT"_s, true, u"2026-08-12"_s));
            const auto [student, subject] = impactedAndAffected(stores);
            attendWindow(stores, student, absences);
            const QList<Mark> m = marks(stores, kNhh, {u"ass-pen"_s, subject, student.id, {}});
            // Returns -1 unless there is exactly one mark, which the range check on the result
            // then rejects.
            return m.size() == 1 ? m.first().score : -1.0;
        };
        const double present = markWith({});
        const double absent = markWith({u"2026-08-11"_s, u"2026-08-12"_s});
        // A score of 99 could be a higher level cut down to the limit, and the difference would
        // then come out smaller than the penalty.
        QVERIFY(present > 0 && present < 99);
        // Both absences lie within 7 days of 12 August, so they cost 8 + 2 × 3 = 14 points, and
        // with a maximum of 100 a point is one mark.
        QCOMPARE(present - absent, 14.0);
    }

    void singleScores_data() {
        QTest::addColumn<int>("p");
        QTest::addColumn<double>("maxScore");
        QTest::addColumn<double>("score");
        QTest::newRow("70 % of 30") << 70 << 30.0 << 21.0;
        // 55 % of 30 is 16.5, which becomes 17; single scores are whole numbers.
        QTest::newRow("55 % of 30 rounds half up") << 55 << 30.0 << 17.0;
        QTest::newRow("5 % of 20") << 5 << 20.0 << 1.0;
        QTest::newRow("99 % of 100") << 99 << 100.0 << 99.0;
    }
    void singleScores() {
        QFETCH(int, p);
        QFETCH(double, maxScore);
        QFETCH(double, score);
        // An empty paper list asks for one entry without a paper code, scaled to the assessment's
        // maximum.
        const QList<MarkEntry> entries =
            synthesisedScores(p, {}, maxScore, u"stu-001"_s, u"sub-007"_s);
        QCOMPARE(entries, (QList<MarkEntry>{{u"stu-001"_s, score, std::nullopt}}));
    }

    void chemistryPapersSpreadAroundTheirLevel() {
        const QList<SubjectPaper> papers = chemistryPapers();
        bool spread = false;
        // Runs over stu-001 to stu-040, because the spread depends on the student and one id would
        // show little.
        for (int n = 1; n <= 40; ++n) {
            const QString student = u"stu-"_s + QString::number(n).rightJustified(3, u'0');
            const QList<MarkEntry> entries =
                synthesisedScores(70, papers, 100, student, u"sub-004"_s);
            QCOMPARE(entries.size(), 3);
            double weighted = 0;
            QSet<double> percents;
            for (qsizetype i = 0; i < 3; ++i) {
                // Entries must come in the order of the papers, as the weights below are looked up
                // by position.
                QCOMPARE(entries.at(i).paperCode, papers.at(i).code);
                // Papers have different maxima, so scores are turned into percentages before they
                // are weighted.
                const double pct = entries.at(i).score / papers.at(i).maxScore * 100;
                weighted += pct * papers.at(i).weight;
                percents.insert(pct);
            }
            // The weights add up to 200, so dividing by it gives the weighted mean. Single papers
            // may differ from the level of 70, but together they must stay within 1.5 points of
            // it.
            QVERIFY2(qAbs(weighted / 200 - 70) <= 1.5, qPrintable(student));
            // Three equal percentages are allowed for one student; it is enough that some student
            // has papers that differ.
            spread = spread || percents.size() > 1;

            // At the highest and the lowest level the spread must not push a paper over its
            // limits. The bounds 79.5 and 2 are scores on a paper, not percentages.
            for (const MarkEntry& e : synthesisedScores(99, papers, 100, student, u"sub-004"_s))
                QVERIFY(e.score <= 79.5);
            for (const MarkEntry& e : synthesisedScores(5, papers, 100, student, u"sub-004"_s))
                QVERIFY(e.score >= 2);
        }
        QVERIFY(spread);
    }

    void saveMarks_data() {
        QTest::addColumn<QString>("assessmentId");
        QTest::addColumn<std::optional<QString>>("paperCode");
        QTest::addColumn<double>("delta"); // added to the stored score, when there is one
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("idSuffix");
        // Saving the score already stored writes nothing and sets no edit time.
        QTest::newRow("equal score")
            << u"ass-nhh-t1-end"_s << std::optional(u"P1"_s) << 0.0 << 0 << false << u"-P1"_s;
        QTest::newRow("changed score")
            << u"ass-nhh-t1-end"_s << std::optional(u"P1"_s) << 1.0 << 1 << true << u"-P1"_s;
        // The CAT has no P3 mark to start with, so this row adds one. A new mark is not an edit,
        // hence written is 1 while edited is false.
        QTest::newRow("new paper code")
            << u"ass-nhh-t1-cat"_s << std::optional(u"P3"_s) << 0.0 << 1 << false << u"-P3"_s;
        // An empty code has to find the mark that has no code at all; treating it as a code of its
        // own would add a second mark.
        QTest::newRow("empty paper code is the single mark")
            << u"ass-nhh-t1-cat"_s << std::optional(QString()) << 2.0 << 1 << true << QString();
    }
    void saveMarks() {
        QFETCH(QString, assessmentId);
        QFETCH(std::optional<QString>, paperCode);
        QFETCH(double, delta);
        QFETCH(int, written);
        QFETCH(bool, edited);
        QFETCH(QString, idSuffix);

        Stores stores = demonstrationStores();
        const QString subject = u"sub-004"_s;
        const QString student = u"stu-001"_s;
        const MarkFilter sheet{assessmentId, subject, student, std::nullopt};
        const QList<Mark> before = marks(stores, kNhh, sheet);
        // Finds the mark the save is aimed at, with an empty code treated as none, just as saving
        // is expected to do. The same lookup serves before and after.
        const auto stored = [&](const QList<Mark>& list) -> std::optional<Mark> {
            const std::optional<QString> code =
                paperCode && !paperCode->isEmpty() ? paperCode : std::nullopt;
            for (const Mark& m : list)
                if (m.paperCode == code)
                    return m;
            return std::nullopt;
        };
        const std::optional<Mark> old = stored(before);
        // With nothing stored yet the score starts from 12, so the row for a new code saves 12 +
        // 0.
        const double score = (old ? old->score : 12) + delta;
        const int version = marksVersion(stores);

        QCOMPARE(kitabora::saveMarks(stores, kNhh, assessmentId, subject,
                                     {{student, score, paperCode}}, u"stf-005"_s),
                 written);
        // The version goes up by one per call, even in the row where no mark is written.
        QCOMPARE(marksVersion(stores), version + 1);
        const std::optional<Mark> now = stored(marks(stores, kNhh, sheet));
        QVERIFY(now);
        QCOMPARE(now->score, score);
        QCOMPARE(now->editedAt.has_value(), edited);
        if (edited)
            QCOMPARE(*now->editedAt, kNow);
        QVERIFY2(now->id.endsWith(student + idSuffix), qPrintable(now->id));
        // An existing mark keeps its id and entry time and only gains an edit time, so references
        // to it stay valid.
        if (old) {
            QCOMPARE(now->id, old->id);
            QCOMPARE(now->enteredAt, old->enteredAt);
        } else {
            // A mark made by saving has no stream id in its own id, unlike a synthesised one; code
            // that reads a stream out of a mark id would fail here.
            QCOMPARE(now->id,
                     u"mark-"_s + assessmentId + u'-' + subject + u'-' + student + idSuffix);
            QCOMPARE(now->enteredAt, kNow);
            QCOMPARE(now->enteredBy, u"stf-005"_s);
            // New marks go to the end of the list, leaving the positions of the others unchanged.
            QCOMPARE(marks(stores, kNhh).last(), *now);
        }
    }

    void saveMarksSkipsScoresThatAreNotNumbers() {
        Stores stores = demonstrationStores();
        const qsizetype count = marks(stores, kNhh).size();
        // NaN and infinity are skipped, not stored as 0 and not reported: the count of 0 written
        // is the only sign the caller gets.
        QCOMPARE(kitabora::saveMarks(
                     stores, kNhh, u"ass-nhh-t2-cat"_s, u"sub-007"_s,
                     {{u"stu-001"_s, qQNaN(), std::nullopt}, {u"stu-002"_s, qInf(), std::nullopt}},
                     u"stf-007"_s),
                 0);
        QCOMPARE(marks(stores, kNhh).size(), count);
    }

    void unlockAndLockState() {
        Stores stores = demonstrationStores();
        const MarkSubmission s = submissions(stores, kNhh, u"ass-nhh-t2-cat"_s).first();
        // The rest of the test opens this sheet again, so it has to start out closed.
        QVERIFY(isMarkEntryLocked(stores, kNhh, s.assessmentId, s.subjectId, s.streamId));

        const QList<MarkSubmission> all = submissions(stores, kNhh);
        int version = marksVersion(stores);
        QVERIFY(!unlockSubmission(stores, u"sub-unknown"_s, u"principal"_s));
        // An unknown id is refused, yet the version still goes up; a reader may therefore see a
        // new version with the same submissions.
        QCOMPARE(marksVersion(stores), ++version);
        QCOMPARE(submissions(stores, kNhh), all);

        QVERIFY(unlockSubmission(stores, s.id, u"principal"_s));
        QCOMPARE(marksVersion(stores), ++version);
        const MarkSubmission open =
            *submissionFor(stores, kNhh, s.assessmentId, s.subjectId, s.streamId);
        // Unlocking keeps the submission and changes its status, noting who did it and when, so
        // the sheet still has a record of having been submitted.
        QCOMPARE(open.status, u"unlocked"_s);
        QCOMPARE(open.unlockedBy, u"principal"_s);
        QCOMPARE(open.unlockedAt, kNow);
        QVERIFY(!isMarkEntryLocked(stores, kNhh, s.assessmentId, s.subjectId, s.streamId));

        // A school-wide lock closes the sheet whatever its submission says.
        QVERIFY(setAssessmentLock(stores, s.assessmentId, true));
        QVERIFY(isMarkEntryLocked(stores, kNhh, s.assessmentId, s.subjectId, s.streamId));
    }

    // A first submission makes the sheet's submission; submitting again
    // after an unlock locks the same one again for the teacher who submits.
    void submitMarksLocksTheSheet() {
        Stores stores = demonstrationStores();
        const TeachingAllocation alloc = teachingAllocations(stores, kNhh).first();
        // The id must be one that draws no submission for the first allocation. With another id
        // the sheet might be submitted already, and the count below would not grow by one.
        const Assessment a = formal(u"ass-submit"_s, u"endterm"_s, false);
        stores.assessments.formal.append(a);
        const qsizetype before = submissions(stores, kNhh).size();
        int version = marksVersion(stores);

        const MarkSubmission first =
            submitMarks(stores, kNhh, a.id, alloc.subjectId, alloc.streamId, u"stf-042"_s);
        QCOMPARE(marksVersion(stores), ++version);
        QCOMPARE(first.id, u"sub-ass-submit-"_s + alloc.streamId + u'-' + alloc.subjectId);
        QCOMPARE(first.status, u"locked"_s);
        QCOMPARE(first.staffId, u"stf-042"_s);
        QCOMPARE(first.submittedAt, kNow);
        QCOMPARE(submissions(stores, kNhh).size(), before + 1);
        QVERIFY(isMarkEntryLocked(stores, kNhh, a.id, alloc.subjectId, alloc.streamId));

        // Unlocking fills in who opened the sheet and when, so the second submission has something
        // to clear.
        QVERIFY(unlockSubmission(stores, first.id, u"stf-001"_s));
        const MarkSubmission again =
            submitMarks(stores, kNhh, a.id, alloc.subjectId, alloc.streamId, u"stf-043"_s);
        // The same submission is used again and the count stays at one more than before, so a
        // sheet never has two. The teacher becomes the latest one to submit, and both unlock
        // fields are emptied.
        QCOMPARE(again.id, first.id);
        QCOMPARE(again.status, u"locked"_s);
        QCOMPARE(again.staffId, u"stf-043"_s);
        QCOMPARE(again.unlockedBy, std::nullopt);
        QCOMPARE(again.unlockedAt, std::nullopt);
        QCOMPARE(submissions(stores, kNhh).size(), before + 1);
        QCOMPARE(*submissionFor(stores, kNhh, a.id, alloc.subjectId, alloc.streamId), again);
    }

    void deleteTeacherAssessment() {
        Stores stores = demonstrationStores();
        const int version = marksVersion(stores);
        // Formal and unknown assessments are both refused, and here the version stays as it was,
        // unlike a refused unlock.
        QVERIFY(!kitabora::deleteTeacherAssessment(stores, u"ass-nhh-t1-end"_s));
        QVERIFY(!kitabora::deleteTeacherAssessment(stores, u"ass-missing"_s));
        QCOMPARE(marksVersion(stores), version);
        QVERIFY(!marks(stores, kNhh, {u"ass-nhh-t1-end"_s, {}, {}, {}}).isEmpty());

        Assessment practice;
        // Takes the first assessment of the past term that has a creator. It has to be a past
        // term, because only there do such assessments come with submissions to remove.
        for (const Assessment& a : assessments(stores, kNhh, kPastTerm))
            if (a.createdBy) {
                practice = a;
                break;
            }
        QVERIFY(!marks(stores, kNhh, {practice.id, {}, {}, {}}).isEmpty());
        QVERIFY(!submissions(stores, kNhh, practice.id).isEmpty());
        const qsizetype before = marks(stores, kNhh).size();
        // Counted before the removal, since afterwards these marks can no longer be found.
        const qsizetype own = marks(stores, kNhh, {practice.id, {}, {}, {}}).size();

        QVERIFY(kitabora::deleteTeacherAssessment(stores, practice.id));
        // Assessment, marks and submissions go in one step, so the version moves by one only.
        QCOMPARE(marksVersion(stores), version + 1);
        QVERIFY(marks(stores, kNhh, {practice.id, {}, {}, {}}).isEmpty());
        QVERIFY(submissions(stores, kNhh, practice.id).isEmpty());
        QVERIFY(!assessmentById(stores, practice.id));
        QCOMPARE(marks(stores, kNhh).size(), before - own);

        // Writes after the removal still find the marks that moved up.
        const Mark m = marks(stores, kNhh).last();
        QCOMPARE(kitabora::saveMarks(stores, kNhh, m.assessmentId, m.subjectId,
                                     {{m.studentId, m.score, m.paperCode}}, u"stf-003"_s),
                 0);
    }

    void markFilters() {
        const Stores stores = demonstrationStores();
        const QList<Mark> all = marks(stores, kNhh);
        qsizetype byTerms = 0;
        for (const Term& t : termsOf(stores, kNhh)) {
            // The fields are assessment, subject, student and term, in that order. A mark holds no
            // term itself, so the term is checked through its assessment.
            const QList<Mark> ofTerm = marks(stores, kNhh, {{}, {}, {}, t.id});
            for (const Mark& m : ofTerm)
                QCOMPARE(assessmentById(stores, m.assessmentId)->termId, t.id);
            byTerms += ofTerm.size();
        }
        // The sum is right only if every mark falls in exactly one term, so this catches marks
        // left out as well as marks returned twice.
        QCOMPARE(byTerms, all.size());
        for (const Mark& m : marks(stores, kNhh, {{}, u"sub-002"_s, u"stu-001"_s, {}})) {
            QCOMPARE(m.subjectId, u"sub-002"_s);
            QCOMPARE(m.studentId, u"stu-001"_s);
        }
        // Unknown ids give an empty list, not an error and not an unfiltered one.
        QVERIFY(marks(stores, kNhh, {{}, u"sub-unknown"_s, {}, {}}).isEmpty());
        QVERIFY(marks(stores, u"sch-none"_s).isEmpty());
        QVERIFY(marks(stores, kNhh, {{}, {}, {}, u"term-none"_s}).isEmpty());
    }

    void completionBySubjectCountsSheets() {
        Stores stores = demonstrationStores();
        loadTeachingAllocations(
            stores,
            {{u"alc-1"_s, kNhh, u"stf-003"_s, u"sub-001"_s, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
             {u"alc-2"_s, kNhh, u"stf-004"_s, u"sub-002"_s, u"cls-nhh-f4"_s, u"str-nhh-f4n"_s},
             {u"alc-3"_s, kNhh, u"stf-020"_s, u"sub-001"_s, u"cls-nhh-f4"_s, u"str-nhh-f4s"_s}});
        // Needed after loading allocations, so that the marks are made again from the new three
        // and not from the demonstration's.
        resetMarks(stores);

        const QList<SubjectCompletion> past = completionBySubject(stores, kNhh, kPastTerm);
        // Expected sheets are the term's 3 formal assessments times the allocations of the
        // subject: 3 × 2 = 6 for sub-001 and 3 × 1 = 3 for sub-002. In a past term all are
        // submitted.
        QCOMPARE(past, (QList<SubjectCompletion>{{u"sub-001"_s, 6, 6}, {u"sub-002"_s, 3, 3}}));

        const QList<SubjectCompletion> current = completionBySubject(stores, kNhh, kCurrentTerm);
        QCOMPARE(current.size(), 2);
        QCOMPARE(current.first().subjectId, u"sub-001"_s);
        QCOMPARE(current.first().expected, 6);
        int locked = 0;
        // Counts by hand what the function should report: locked sheets of the subject in the
        // current term, leaving out assessments made by a teacher.
        for (const MarkSubmission& s : submissions(stores, kNhh))
            if (s.subjectId == u"sub-001" && s.status == u"locked" &&
                !assessmentById(stores, s.assessmentId)->createdBy &&
                assessmentById(stores, s.assessmentId)->termId == kCurrentTerm)
                ++locked;
        QCOMPARE(current.first().submitted, locked);

        // Unlocking a sheet takes it out of the count.
        const MarkSubmission s = submissions(stores, kNhh, u"ass-nhh-t1-cat"_s).first();
        unlockSubmission(stores, s.id, u"principal"_s);
        // Both subjects are added up because it does not matter which one the opened sheet belongs
        // to: 6 + 3 = 9 submitted, less 1, is 8.
        QCOMPARE(completionBySubject(stores, kNhh, kPastTerm).first().submitted +
                     completionBySubject(stores, kNhh, kPastTerm).last().submitted,
                 8);
    }

    void resetFollowsTheStoresOfTheNextLoad() {
        Stores stores = demonstrationStores();
        QVERIFY(!marks(stores, kNhh).isEmpty());
        // Leaves a saved mark in sub-001 behind, which the reset must drop along with the
        // synthesised ones.
        kitabora::saveMarks(stores, kNhh, u"ass-nhh-t2-cat"_s, u"sub-001"_s,
                            {{u"stu-001"_s, 29, std::nullopt}}, u"stf-003"_s);
        const int version = marksVersion(stores);

        // A load brings one allocation only; the marks must follow it.
        loadTeachingAllocations(stores, {{u"alc-1"_s, kNhh, u"stf-003"_s, u"sub-007"_s,
                                          u"cls-nhh-f4"_s, u"str-nhh-f4n"_s}});
        resetMarks(stores);
        // The version counts on through a reset and does not go back to 0, so a reader that kept
        // an older number still notices the change.
        QCOMPARE(marksVersion(stores), version + 1);
        const QList<Mark> after = marks(stores, kNhh);
        QVERIFY(!after.isEmpty());
        for (const Mark& m : after)
            QCOMPARE(m.subjectId, u"sub-007"_s);

        // Without the synthesiser the store stays empty; the version starts at 0.
        Stores plain = Stores::demonstration();
        plain.assessments.marks.synthesiserEnabled = false;
        QVERIFY(marks(plain, kNhh).isEmpty());
        QCOMPARE(marksVersion(plain), 0);
        QCOMPARE(marksVersion(demonstrationStores()), 0);
    }

    void loadedMarksGiveTheSameMarksAndResults() {
        const Stores client = demonstrationStores();
        QList<Mark> all;
        QList<MarkSubmission> subs;
        // Takes the marks of all schools, school by school; the list read back later is gathered
        // the same way, so the two can be compared in order.
        for (const School& s : schools(client)) {
            all += marks(client, s.id);
            subs += submissions(client, s.id);
        }
        // An id that does not follow the synthesiser's pattern, with an edit time, shows that
        // loaded marks are kept as given and not made anew. The score is left alone so that the
        // results still agree.
        Mark odd = all.first();
        odd.id = u"custom-7"_s;
        odd.editedAt = kNow;
        all[0] = odd;

        Stores service = Stores::demonstration();
        // The second stores need the same attendance, so that the marks are the only input that
        // reaches them by another way.
        addDemonstrationAttendance(service);
        loadMarks(service, all, subs);
        QList<Mark> back;
        for (const School& s : schools(service))
            back += marks(service, s.id);
        QCOMPARE(back, all);

        // Compares the results worked out from the marks as well, for a past and a running term.
        for (const QString& term : {kPastTerm, kCurrentTerm})
            QCOMPARE(termResults(service, kNhh, term).records(),
                     termResults(client, kNhh, term).records());
    }

    void appliedChangesReplaceInPlaceOrAppend() {
        Stores stores = demonstrationStores();
        const QList<Mark> before = marks(stores, kNhh);
        Mark changed = before.at(5);
        // The id, assessment, subject, student and paper stay the same, so this must replace the
        // mark at position 5.
        changed.score += 3;
        changed.editedAt = kNow;
        Mark added = before.at(5);
        // A new id alone would leave it a copy of an existing mark; the other assessment and the
        // code P9 make it one that nothing stored matches.
        added.id = u"mark-new"_s;
        added.assessmentId = u"ass-nhh-t2-end"_s;
        added.paperCode = u"P9"_s;
        MarkSubmission sheet = submissions(stores, kNhh).first();
        sheet.status = u"unlocked"_s;
        sheet.unlockedBy = u"usr-001"_s;
        // The id changes while assessment, subject and stream stay, and the submission must still
        // be replaced. Submissions are therefore matched by their sheet and not by id.
        sheet.id = u"sub-service-1"_s;
        MarkSubmission fresh = sheet;
        // Copied after the id was set, so it shares its id with the other one; only the stream
        // differs, and that is enough to have it appended.
        fresh.streamId = u"str-nhh-none"_s;
        const int version = marksVersion(stores);

        // Marks and submissions are applied in one call, which moves the version by one however
        // many entries it brings.
        applyMarkChanges(stores, {changed, added}, {sheet, fresh});
        QCOMPARE(marksVersion(stores), version + 1);
        const QList<Mark> after = marks(stores, kNhh);
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.at(5), changed);
        QCOMPARE(after.last(), added);
        QCOMPARE(submissions(stores, kNhh).first(), sheet);
        QCOMPARE(submissions(stores, kNhh).last(), fresh);
    }
};

// Runs with a core application and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestMarks)
#include "tst_marks.moc"
