#include "core/academics/results.h"

#include "core/academics/marks.h"
#include "core/academics/resultsbyclass.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"
#include "core/util/simd.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One counting assessment of the term.
struct Counting {
    const Assessment* assessment;
    double maxScore;
    double weight;
    bool single; // the mark without paper code is read unless maxScore <= 0
    bool papered;
};

// One paper of a subject as its marks are read.
struct PaperStep {
    size_t slot; // 0 for a paper with a maximum of 0 or less: never read
    double maxScore;
    double weight;
};

// How the paper codes of a subject of the table map to the mark slots of a
// cell: slot 0 is the mark without paper code, slot 1 + i the first paper
// bearing the code of paper i.
struct PaperSlots {
    QVarLengthArray<qint32, 4> paperTexts; // the codes' numbers in the mark store
    QVarLengthArray<PaperStep, 4> papers;
    // The subject's marks are columns of one mark per student: one column
    // for each counting assessment, and one for each paper besides in a
    // papered one. `offsets` says where each assessment's columns begin,
    // `stride` how many there are.
    QVarLengthArray<size_t, 4> offsets;
    size_t stride = 0;
    size_t paperBlock = 0; // where its papers' sums begin, a column per paper
};

// round1(x) is tenthsOf(x) / 10.0: the same floor, worked out without a
// library call for every value a result can hold. The engine rounds tens of
// thousands of values per call.
inline double tenthsOf(double x) {
    const double t = x * 10.0 + 0.5;
    if (!(std::fabs(t) < 1e15))
        return std::floor(t);
    const auto k = double(qint64(t));
    return k > t ? k - 1 : k;
}

// k / 10.0 for the tenths of every percentage from 0 to 100, worked out by
// the compiler: a look-up costs less than a division.
constexpr auto kTenths = [] {
    std::array<double, 1001> out{};
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = double(k) / 10.0;
    return out;
}();

// The k with value == k / 10.0 for k from 0 to 1000; -1 for any other value.
inline qsizetype tenthOf(double value) {
    if (!(value >= 0 && value <= 100))
        return -1;
    const auto k = size_t(value * 10 + 0.5);
    return kTenths[k] == value ? qsizetype(k) : -1;
}

inline double fromTenths(double tenths) {
    return tenths >= 0 && tenths <= 1000 ? kTenths[size_t(tenths)] : tenths / 10.0;
}

// The index in `grades` of gradeWithScale of a rounded percentage. Each
// one-decimal value from 0 to 100 is looked up once, and the scale is read
// once for all the values between two cut-offs: the band it picks depends
// only on which cut-offs a value reaches. Equal grades share one entry.
class GradeIndex {
public:
    GradeIndex(const GradingScale& scale, QList<GradeResult>& grades)
        : m_scale(scale)
        , m_grades(grades)
        , m_byTenth(1001, -1) {
        const QList<GradeBand> bands =
            scale.bands.isEmpty() ? fallbackGradingScale().bands : scale.bands;
        for (const GradeBand& band : bands)
            if (std::isfinite(band.minScore))
                m_cutOffs.push_back(band.minScore);
        std::sort(m_cutOffs.begin(), m_cutOffs.end());
        m_cutOffs.erase(std::unique(m_cutOffs.begin(), m_cutOffs.end()), m_cutOffs.end());
        m_byStep.assign(m_cutOffs.size() + 1, -1);
    }

    // For value = tenths / 10.0, its tenths already known.
    qint32 ofRounded(double tenths, double value) {
        if (tenths >= 0 && tenths <= 1000)
            if (const qint32 at = m_byTenth[size_t(tenths)]; at >= 0)
                return at;
        return lookUp(tenths, value);
    }

private:
    qint32 lookUp(double tenths, double value) {
        if (!(tenths >= 0 && tenths <= 1000))
            return indexOf(gradeWithScale(m_scale, value));
        const auto step = size_t(std::upper_bound(m_cutOffs.cbegin(), m_cutOffs.cend(), value) -
                                 m_cutOffs.cbegin());
        qint32& grade = m_byStep[step];
        if (grade < 0)
            grade = indexOf(gradeWithScale(m_scale, value));
        m_byTenth[size_t(tenths)] = grade;
        return grade;
    }

    qint32 indexOf(const GradeResult& grade) {
        const qsizetype at = m_grades.indexOf(grade);
        if (at >= 0)
            return qint32(at);
        m_grades.append(grade);
        return qint32(m_grades.size() - 1);
    }

    const GradingScale& m_scale;
    QList<GradeResult>& m_grades;
    std::vector<qint32> m_byTenth;
    std::vector<double> m_cutOffs; // the finite ones, ascending, each once
    std::vector<qint32> m_byStep;  // by how many cut-offs a value reaches
};

// One allocation of a stream: its subject and teacher in the table.
struct Taught {
    qint32 subject;
    qint32 teacher;
};

// Whether mean a goes before mean b: higher first, and a mean that is not a
// number after every number, so that sorting has a strict order whatever
// the data holds.
bool ranksBefore(double a, double b) {
    return a > b || (std::isnan(b) && !std::isnan(a));
}

// Competition ranks of results already sorted by mean, highest first.
template <typename Mean, typename Assign> void rank(qsizetype count, Mean meanAt, Assign assign) {
    qsizetype first = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && meanAt(i) != meanAt(i - 1))
            first = i;
        assign(i, int(first) + 1);
    }
}

// Equal texts, told cheaply when both share their data, as copies of one
// text do, and otherwise by their characters alone.
bool sameText(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    return a.constData() == b.constData() ||
           std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0;
}

// Whether texts equal one text, remembering the data of the last text found
// equal and of the last found different: the register's texts are mostly
// copies of a few, which are then told apart without reading them.
class TextMatch {
public:
    explicit TextMatch(const QString& text)
        : m_text(text) {}

    bool operator()(const QString& text) {
        if (text.size() != m_text.size())
            return false;
        if (text.constData() == m_equal)
            return true;
        if (text.constData() == m_different)
            return false;
        const bool equal = sameText(text, m_text);
        (equal ? m_equal : m_different) = text.constData();
        return equal;
    }

private:
    const QString& m_text;
    const QChar* m_equal = nullptr;
    const QChar* m_different = nullptr;
};

// A student's sum of subject percentages, how many there are, and what
// follows from them.
struct StudentTotal {
    double pcts = 0;
    int withPct = 0;
    double total = 0;
    double mean = 0;
    qint32 meanGrade = 0;
    int position = 0; // in the stream
};

class TermEngine {
public:
    TermEngine(const Stores& stores, const QString& schoolId, const QString& termId)
        : m_stores(stores)
        , m_schoolId(schoolId)
        , m_all(assessments(stores, schoolId, termId))
        , m_scale(gradingScale(stores, schoolId))
        , m_marks(markStore(stores)) {
        for (const Assessment& a : std::as_const(m_all))
            if (!a.practiceOnly.value_or(false))
                m_counting.push_back({&a, a.maxScore, a.weight, !(a.maxScore <= 0), isPapered(a)});
    }

    TermResults run() {
        const QList<Stream> streams = streamsOf(m_stores, m_schoolId);
        const QList<TeachingAllocation> allocations = teachingAllocations(m_stores, m_schoolId);
        QHash<QString, qsizetype> streamAt;
        for (qsizetype i = 0; i < streams.size(); ++i)
            if (!streamAt.contains(streams.at(i).id))
                streamAt.insert(streams.at(i).id, i);
        // Streams sharing an id share its allocations, as a lookup by id gives.
        std::vector<std::vector<const TeachingAllocation*>> byStream(size_t(streams.size()));
        for (const TeachingAllocation& a : allocations)
            if (const auto it = streamAt.constFind(a.streamId); it != streamAt.cend())
                byStream[size_t(*it)].push_back(&a);
        std::vector<std::vector<Taught>> taught(size_t(streams.size()));
        for (qsizetype i = 0; i < streams.size(); ++i)
            for (const TeachingAllocation* a : byStream[size_t(streamAt.value(streams.at(i).id))])
                taught[size_t(i)].push_back({subjectOf(a->subjectId), teacherOf(a->staffId)});
        // Every teacher's name from one pass over the staff: the first of an id.
        std::vector<bool> named(size_t(m_out.teachers.size()), false);
        for (const StaffMember& m : m_stores.staff.members)
            if (const auto it = m_teacherAt.constFind(m.id); it != m_teacherAt.cend())
                if (!named[size_t(*it)]) {
                    named[size_t(*it)] = true;
                    m_out.teachers[*it].name = m.name;
                }
        QHash<QString, QString> classNames;
        for (const SchoolClass& c : classesOf(m_stores, m_schoolId))
            if (!classNames.contains(c.id))
                classNames.insert(c.id, c.name);

        const std::vector<std::vector<qint32>> rosters = rostersOf(streams);
        // A slot per student of the rosters with marks in the store; the same
        // id on two rosters shares its slot, as marks are filed by student id.
        // Students without any mark have none (-1).
        m_studentOf.assign(size_t(m_marks.texts.size()), -1);
        std::vector<std::vector<qint32>> slotsOf(rosters.size());
        qsizetype subjectResults = 0;
        for (size_t i = 0; i < rosters.size(); ++i) {
            subjectResults += qsizetype(rosters[i].size() * taught[i].size());
            slotsOf[i].reserve(rosters[i].size());
            for (const qint32 s : rosters[i]) {
                const qint32 t = m_textOf[size_t(s)];
                if (t >= 0 && m_studentOf[size_t(t)] < 0)
                    m_studentOf[size_t(t)] = m_studentCount++;
                slotsOf[i].push_back(t < 0 ? -1 : m_studentOf[size_t(t)]);
            }
        }
        // The look-ups above leave the wide vector registers in use; what
        // follows is mostly double arithmetic.
        clearUpperVectorState();
        indexMarks();
        scoreSubjects();

        qsizetype papers = 0;
        for (size_t i = 0; i < rosters.size(); ++i)
            for (const Taught& t : taught[i])
                papers += qsizetype(rosters[i].size()) * m_out.subjects.at(t.subject).papers.size();
        m_out.subjectResults.reserve(subjectResults);
        m_out.paperResults.reserve(papers);
        qsizetype everyone = 0;
        for (const std::vector<qint32>& roster : rosters)
            everyone += qsizetype(roster.size());
        m_out.students.reserve(everyone);
        m_out.streamNames.reserve(streams.size());
        std::vector<std::pair<double, qsizetype>> order;
        for (qsizetype i = 0; i < streams.size(); ++i) {
            const Stream& stream = streams.at(i);
            const std::vector<qint32>& roster = rosters[size_t(i)];
            const std::vector<Taught>& teaching = taught[size_t(i)];
            const auto className = classNames.constFind(stream.classId);
            m_out.streamNames.append(stream.name);
            const auto firstSubject = qint32(m_out.subjectResults.size());
            m_totals.assign(roster.size(), {});
            addStreamResults(teaching, slotsOf[size_t(i)]);
            // Each student's total and mean.
            for (StudentTotal& sum : m_totals) {
                sum.total = tenthsOf(sum.pcts) / 10.0;
                if (sum.withPct > 0) {
                    const double tenths = tenthsOf(sum.total / sum.withPct);
                    sum.mean = fromTenths(tenths);
                    sum.meanGrade = m_grade.ofRounded(tenths, sum.mean);
                } else {
                    sum.mean = 0;
                    sum.meanGrade = m_grade.ofRounded(0, 0);
                }
            }
            // Best first; equal means in the roster's order: by name in the
            // register's collation, then in register order. Sorted by mean
            // first, so that names are compared only within a run of equal
            // means, which are few and short.
            order.resize(roster.size());
            for (size_t n = 0; n < roster.size(); ++n)
                order[n] = {m_totals[n].mean, qsizetype(n)};
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                if (ranksBefore(a.first, b.first) || ranksBefore(b.first, a.first))
                    return ranksBefore(a.first, b.first);
                return a.second < b.second;
            });
            const auto equalMeans = [](const auto& a, const auto& b) {
                return !ranksBefore(a.first, b.first) && !ranksBefore(b.first, a.first);
            };
            for (auto run = order.begin(); run != order.end();) {
                auto end = std::next(run);
                while (end != order.end() && equalMeans(*run, *end))
                    ++end;
                if (end - run > 1)
                    std::sort(run, end, [&](const auto& a, const auto& b) {
                        if (const int c =
                                collator().compare(m_out.registered(roster[size_t(a.second)]).name,
                                                   m_out.registered(roster[size_t(b.second)]).name);
                            c != 0)
                            return c < 0;
                        return a.second < b.second;
                    });
                run = end;
            }
            rank(
                qsizetype(order.size()), [&](qsizetype k) { return order[size_t(k)].first; },
                [&](qsizetype k, int position) {
                    m_totals[size_t(order[size_t(k)].second)].position = position;
                });
            for (const auto& [mean, at] : order) {
                const auto n = size_t(at);
                const StudentTotal& sum = m_totals[n];
                TermStudentResult& r = m_out.students.emplace_back();
                r.student = roster[n];
                r.className = className == classNames.cend() ? m_out.registered(r.student).className
                                                             : *className;
                r.stream = qint32(i);
                r.firstSubject = firstSubject + qint32(n * teaching.size());
                r.subjectCount = qint32(teaching.size());
                r.total = sum.total;
                r.mean = sum.mean;
                r.meanGrade = sum.meanGrade;
                r.positionInStream = sum.position;
                r.streamSize = int(roster.size());
            }
        }
        rankClasses();
        return std::move(m_out);
    }

private:
    // Active students of each stream name, in register order. The results
    // hold the register they point into.
    std::vector<std::vector<qint32>> rostersOf(const QList<Stream>& streams) {
        // Reading the register once builds its synthetic part (no student has
        // an empty school, so nothing is compared but lengths).
        studentById(m_stores, QString(), QString());
        m_out.registerBase = m_stores.students.base;
        m_out.registerSynthetic = m_stores.students.synthetic;
        QHash<QString, qsizetype> nameAt;
        std::vector<std::vector<qint32>> byName;
        for (const Stream& stream : streams)
            if (!nameAt.contains(stream.name)) {
                nameAt.insert(stream.name, qsizetype(byName.size()));
                byName.emplace_back();
            }
        const QString active = u"active"_s;
        TextMatch ofSchool(m_schoolId);
        TextMatch isActive(active);
        const QString* lastStream = nullptr;
        qsizetype lastAt = -1;
        qint32 index = -1;
        m_textOf.assign(size_t(m_out.registerBase.size() + m_out.registerSynthetic.size()), -1);
        for (const QList<Student>* part : {&m_out.registerBase, &m_out.registerSynthetic})
            for (const Student& s : *part) {
                ++index;
                if (!ofSchool(s.schoolId) || !isActive(s.status))
                    continue;
                // Students of one stream mostly follow each other.
                if (!lastStream || !sameText(s.stream, *lastStream)) {
                    lastStream = &s.stream;
                    lastAt = nameAt.value(s.stream, -1);
                }
                if (lastAt >= 0) {
                    byName[size_t(lastAt)].push_back(index);
                    // Its marks are filed under its id's number in the store,
                    // looked up while the record is at hand.
                    m_textOf[size_t(index)] = m_marks.find(s.id);
                }
            }
        std::vector<std::vector<qint32>> out;
        out.reserve(size_t(streams.size()));
        for (const Stream& stream : streams)
            out.push_back(byName[size_t(nameAt.value(stream.name))]);
        return out;
    }

    const QCollator& collator() {
        if (!m_collator)
            m_collator.emplace(QLocale(QLocale::English, QLocale::Kenya));
        return *m_collator;
    }

    qint32 teacherOf(const QString& staffId) {
        if (const auto it = m_teacherAt.constFind(staffId); it != m_teacherAt.cend())
            return *it;
        const auto at = qint32(m_out.teachers.size());
        m_teacherAt.insert(staffId, at);
        m_out.teachers.append({staffId, staffId});
        return at;
    }

    qint32 subjectOf(const QString& subjectId) {
        if (const auto it = m_subjectAt.constFind(subjectId); it != m_subjectAt.cend())
            return *it;
        TermSubject subject{subjectId, subjectId, {}};
        for (const Subject& s : m_stores.subjects.subjects)
            if (s.id == subjectId) {
                subject.name = s.name;
                // papersFor: the papers of the school's own subject.
                if (s.schoolId == m_schoolId) {
                    subject.papers = s.papers.value_or(QList<SubjectPaper>{});
                    break;
                }
            }
        PaperSlots slots;
        for (qsizetype i = 0; i < subject.papers.size(); ++i) {
            // The first paper bearing this code holds its mark.
            qsizetype first = i;
            for (qsizetype j = 0; j < i; ++j)
                if (subject.papers.at(j).code == subject.papers.at(i).code) {
                    first = j;
                    break;
                }
            slots.paperTexts.append(-1);
            const SubjectPaper& paper = subject.papers.at(i);
            slots.papers.append(
                {paper.maxScore <= 0 ? 0 : size_t(first) + 1, paper.maxScore, paper.weight});
        }
        const auto at = qint32(m_out.subjects.size());
        m_subjectAt.insert(subjectId, at);
        m_out.subjects.append(std::move(subject));
        m_paperSlots.push_back(std::move(slots));
        return at;
    }

    // Lays out each subject's columns, and finds the runs of rows that hold
    // the school's marks of the counting assessments, by subject.
    void indexMarks() {
        const MarkStore& st = m_marks;
        const qint32 school = st.find(m_schoolId);
        const size_t subjects = size_t(m_out.subjects.size());
        for (size_t j = 0; j < subjects; ++j) {
            PaperSlots& slots = m_paperSlots[j];
            slots.offsets.clear();
            slots.stride = 0;
            for (const Counting& counting : m_counting) {
                slots.offsets.append(slots.stride);
                slots.stride += counting.papered ? size_t(slots.papers.size()) + 1 : 1;
            }
            m_widest = std::max(m_widest, slots.stride);
            slots.paperBlock = m_paperColumns;
            m_paperColumns += size_t(m_studentCount) * size_t(slots.papers.size());
        }
        m_runsOf.assign(subjects, {});
        if (school < 0 || m_widest == 0 || m_studentCount == 0)
            return;
        m_scored = true;

        std::vector<qint32> countingOf(size_t(st.texts.size()), -1);
        std::vector<qint32> subjectOf(size_t(st.texts.size()), -1);
        for (size_t c = 0; c < m_counting.size(); ++c)
            if (const qint32 t = st.find(m_counting[c].assessment->id); t >= 0)
                countingOf[size_t(t)] = qint32(c);
        for (size_t j = 0; j < subjects; ++j) {
            const TermSubject& s = m_out.subjects.at(qsizetype(j));
            if (const qint32 t = st.find(s.id); t >= 0)
                subjectOf[size_t(t)] = qint32(j);
            PaperSlots& slots = m_paperSlots[j];
            for (qsizetype i = 0; i < s.papers.size(); ++i)
                slots.paperTexts[i] = st.find(s.papers.at(i).code);
        }
        for (const MarkRowRun& run : rowRuns(st)) {
            if (run.school != school)
                continue;
            const qint32 c = countingOf[size_t(run.assessment)];
            const qint32 j = subjectOf[size_t(run.subject)];
            if (c >= 0 && j >= 0)
                m_runsOf[size_t(j)].push_back({&run, c});
        }
    }

    // Files a subject's marks under their key (assessment, slot, student), so
    // that every student's mark of one assessment lies side by side, in a
    // block used by one subject after another. The runs are read in the rows'
    // order, so a later mark of the same key replaces an earlier one.
    void fillColumns(size_t subject) {
        const PaperSlots& slots = m_paperSlots[subject];
        const size_t n = size_t(m_studentCount);
        // A key without a mark reads as not a number, as a mark that is not
        // a finite number does: neither counts.
        std::fill_n(m_scores.begin(), slots.stride * n, std::numeric_limits<double>::quiet_NaN());
        const MarkRow* rows = m_marks.rows.constData();
        for (const auto& [run, c] : m_runsOf[subject]) {
            const bool papered = m_counting[size_t(c)].papered;
            double* column = m_scores.data() + slots.offsets[qsizetype(c)] * n;
            for (qsizetype r = run->begin; r < run->end; ++r) {
                const MarkRow& row = rows[r];
                const qint32 s = m_studentOf[size_t(row.student)];
                if (s < 0)
                    continue;
                size_t slot = 0;
                if (row.paper >= 0) {
                    for (qsizetype i = 0; i < slots.paperTexts.size() && slot == 0; ++i)
                        if (slots.paperTexts[i] == row.paper)
                            slot = size_t(i) + 1;
                    // A code the subject has no paper for is never read, nor
                    // is a paper of an assessment that is not papered.
                    if (slot == 0 || !papered)
                        continue;
                }
                column[slot * n + size_t(s)] = row.score;
            }
        }
    }

    // Every student's result in every subject, worked out a column at a
    // time: an assessment's (or a paper's) marks of all students lie side by
    // side, and each step runs down them as plain arrays. Per student this is
    // assessmentPercentWith over the counting assessments in their order,
    // with the same operations in the same order, so the figures are the
    // same to the last bit; a mark that is missing or not a finite number
    // adds nothing (adding 0 to a sum that started at 0 leaves it as it is).
    void scoreSubjects() {
        if (!m_scored)
            return;
        const size_t n = size_t(m_studentCount);
        const size_t subjects = m_paperSlots.size();
        m_scores.resize(m_widest * n);
        m_subjectPct.resize(subjects * n);
        m_subjectGrade.resize(subjects * n);
        m_subjectCounted.assign(subjects * n, 0);
        m_paperSum.assign(m_paperColumns, 0.0);
        m_paperWeight.assign(m_paperColumns, 0.0);
        std::vector<double> sum(n), weights(n), papersSum(n), papersWeight(n), tenths(n);
        std::vector<char> counts(n);
        for (size_t j = 0; j < subjects; ++j) {
            const PaperSlots& slots = m_paperSlots[j];
            fillColumns(j);
            const double* block = m_scores.data();
            qint32* counted = m_subjectCounted.data() + j * n;
            std::fill(sum.begin(), sum.end(), 0.0);
            std::fill(weights.begin(), weights.end(), 0.0);
            for (size_t c = 0; c < m_counting.size(); ++c) {
                const Counting& step = m_counting[c];
                const double* single = block + slots.offsets[qsizetype(c)] * n;
                if (!step.papered || slots.papers.isEmpty()) {
                    if (step.single)
                        addSingles(step, single, sum.data(), weights.data(), counted, n);
                    continue;
                }
                // The papers' weighted mean, else the mark without paper code.
                std::fill(papersSum.begin(), papersSum.end(), 0.0);
                std::fill(papersWeight.begin(), papersWeight.end(), 0.0);
                for (const PaperStep& paper : slots.papers)
                    if (paper.slot != 0)
                        addPaper(paper, single + paper.slot * n, papersSum.data(),
                                 papersWeight.data(), n);
                addPapered(step, single, papersSum.data(), papersWeight.data(), sum.data(),
                           weights.data(), counted, counts.data(), n);
                // Each paper found adds to its own sums when the assessment counts.
                for (qsizetype i = 0; i < slots.papers.size(); ++i)
                    if (slots.papers[i].slot != 0)
                        addToPaper(slots.papers[i], step.weight, single + slots.papers[i].slot * n,
                                   counts.data(),
                                   m_paperSum.data() + slots.paperBlock + size_t(i) * n,
                                   m_paperWeight.data() + slots.paperBlock + size_t(i) * n, n);
            }
            double* pct = m_subjectPct.data() + j * n;
            qint32* grade = m_subjectGrade.data() + j * n;
            meanTenths(sum.data(), weights.data(), tenths.data(), n);
            for (size_t s = 0; s < n; ++s) {
                grade[s] = -1;
                if (weights[s] > 0) {
                    pct[s] = fromTenths(tenths[s]);
                    grade[s] = m_grade.ofRounded(tenths[s], pct[s]);
                }
            }
        }
    }

    // Each student's weighted mean in tenths, tenthsOf(sum / weights) for
    // every one at once (floor is what tenthsOf works out); read only where
    // the weights are above 0.
    KITABORA_AVX2_CLONES static void meanTenths(const double* sum, const double* weights,
                                                double* tenths, size_t n) {
        for (size_t s = 0; s < n; ++s)
            tenths[s] = std::floor(sum[s] / weights[s] * 10.0 + 0.5);
    }

    // An assessment read by its mark without paper code.
    KITABORA_AVX2_CLONES static void addSingles(const Counting& step, const double* marks,
                                                double* sum, double* weights, qint32* counted,
                                                size_t n) {
        const double maxScore = step.maxScore;
        const double weight = step.weight;
        for (size_t s = 0; s < n; ++s) {
            const bool ok = std::isfinite(marks[s]);
            const double pct = marks[s] / maxScore * 100;
            sum[s] += ok ? pct * weight : 0.0;
            weights[s] += ok ? weight : 0.0;
            counted[s] += ok;
        }
    }

    // One paper of a papered assessment, into the papers' weighted mean.
    KITABORA_AVX2_CLONES static void addPaper(const PaperStep& paper, const double* marks,
                                              double* sum, double* weights, size_t n) {
        const double maxScore = paper.maxScore;
        const double weight = paper.weight;
        for (size_t s = 0; s < n; ++s) {
            const bool ok = std::isfinite(marks[s]);
            const double pct = marks[s] / maxScore * 100;
            sum[s] += ok ? pct * weight : 0.0;
            weights[s] += ok ? weight : 0.0;
        }
    }

    // A papered assessment: the papers' weighted mean, else the mark without
    // paper code. `counts` says for whom it counted.
    KITABORA_AVX2_CLONES static void addPapered(const Counting& step, const double* single,
                                                const double* papersSum, const double* papersWeight,
                                                double* sum, double* weights, qint32* counted,
                                                char* counts, size_t n) {
        const double maxScore = step.maxScore;
        const double weight = step.weight;
        const bool readSingle = step.single;
        for (size_t s = 0; s < n; ++s) {
            const bool fromPapers = papersWeight[s] > 0;
            const bool ok = fromPapers | (readSingle & std::isfinite(single[s]));
            const double pct =
                fromPapers ? papersSum[s] / papersWeight[s] : single[s] / maxScore * 100;
            sum[s] += ok ? pct * weight : 0.0;
            weights[s] += ok ? weight : 0.0;
            counted[s] += ok;
            counts[s] = ok;
        }
    }

    // A paper's own sums over the assessments: its percentage in an
    // assessment that counted, where its mark was found.
    KITABORA_AVX2_CLONES static void addToPaper(const PaperStep& paper, double weight,
                                                const double* marks, const char* counts,
                                                double* sum, double* weights, size_t n) {
        const double maxScore = paper.maxScore;
        for (size_t s = 0; s < n; ++s) {
            const bool ok = bool(counts[s]) & std::isfinite(marks[s]);
            const double pct = marks[s] / maxScore * 100;
            sum[s] += ok ? pct * weight : 0.0;
            weights[s] += ok ? weight : 0.0;
        }
    }

    // A stream's results in each of its allocations, added to the subject
    // results (and their papers' to the paper results), student by student,
    // and to each student's total. They are read a subject at a time, where
    // the scored columns lie side by side, and written to their places: a
    // student's subjects one after the other, then each subject's papers.
    void addStreamResults(const std::vector<Taught>& teaching, const std::vector<qint32>& slots) {
        const size_t students = slots.size();
        const size_t taught = teaching.size();
        const qsizetype first = m_out.subjectResults.size();
        m_out.subjectResults.resize(first + qsizetype(students * taught));
        TermSubjectResult* out = m_out.subjectResults.data() + first;
        const bool scored = m_scored;
        const size_t n = size_t(m_studentCount);
        // Each result's subject figures, and how many papers it has.
        for (size_t k = 0; k < taught; ++k) {
            const Taught& t = teaching[k];
            const size_t column = size_t(t.subject) * n;
            const PaperSlots& papers = m_paperSlots[size_t(t.subject)];
            for (size_t at = 0; at < students; ++at) {
                TermSubjectResult& r = out[at * taught + k];
                r.subject = t.subject;
                r.teacher = t.teacher;
                const qint32 slot = slots[at];
                if (slot < 0 || !scored)
                    continue;
                const size_t cell = column + size_t(slot);
                r.assessmentsCounted = m_subjectCounted[cell];
                if (m_subjectGrade[cell] >= 0) {
                    r.pct = m_subjectPct[cell];
                    r.grade = m_subjectGrade[cell];
                    m_totals[at].pcts += m_subjectPct[cell];
                    ++m_totals[at].withPct;
                }
                const double* weight = m_paperWeight.data() + papers.paperBlock + size_t(slot);
                for (qsizetype i = 0; i < papers.papers.size(); ++i)
                    r.paperCount += weight[size_t(i) * n] > 0;
            }
        }
        // Where each result's papers begin.
        auto next = qint32(m_out.paperResults.size());
        for (size_t r = 0; r < students * taught; ++r) {
            out[r].firstPaper = next;
            next += out[r].paperCount;
        }
        m_out.paperResults.resize(next);
        TermPaperResult* paperOut = m_out.paperResults.data();
        for (size_t k = 0; k < taught; ++k) {
            const PaperSlots& papers = m_paperSlots[size_t(teaching[k].subject)];
            if (papers.papers.isEmpty())
                continue;
            for (size_t at = 0; at < students; ++at) {
                const TermSubjectResult& r = out[at * taught + k];
                if (r.paperCount == 0)
                    continue;
                const size_t cell = papers.paperBlock + size_t(slots[at]);
                TermPaperResult* to = paperOut + r.firstPaper;
                for (qsizetype i = 0; i < papers.papers.size(); ++i)
                    if (const double weight = m_paperWeight[cell + size_t(i) * n]; weight > 0)
                        *to++ = {qint32(i), m_paperSum[cell + size_t(i) * n], weight};
            }
        }
    }

    // Class positions rank every stream of the class together; the output
    // order stays as it is.
    void rankClasses() {
        QList<TermStudentResult>& out = m_out.students;
        QHash<QString, std::vector<qsizetype>> byClass;
        const QString* lastClass = nullptr;
        std::vector<qsizetype>* ofLastClass = nullptr;
        for (qsizetype i = 0; i < out.size(); ++i) {
            // The students of a stream mostly share their class name's text.
            if (!lastClass || !sameText(out.at(i).className, *lastClass)) {
                lastClass = &out.at(i).className;
                ofLastClass = &byClass[*lastClass];
            }
            ofLastClass->push_back(i);
        }
        TermStudentResult* students = out.data();
        std::vector<int> above(kTenths.size());
        std::vector<std::pair<double, qsizetype>> ranked;
        for (const SchoolClass& c : classesOf(m_stores, m_schoolId)) {
            const auto found = byClass.constFind(c.name);
            if (found == byClass.cend())
                continue;
            const std::vector<qsizetype>& members = *found;
            const int size = int(members.size());
            // A student's position is one more than the number of the class
            // with a higher mean. Means are tenths from 0 to 100, so they are
            // counted by tenth rather than sorted.
            std::fill(above.begin(), above.end(), 0);
            bool counted = true;
            for (const qsizetype i : members) {
                const qsizetype tenth = tenthOf(students[i].mean);
                if (tenth < 0) {
                    counted = false;
                    break;
                }
                ++above[size_t(tenth)];
            }
            if (counted) {
                // above[t] becomes the number of means higher than tenth t.
                int higher = 0;
                for (size_t t = kTenths.size(); t-- > 0;) {
                    const int here = above[t];
                    above[t] = higher;
                    higher += here;
                }
                for (const qsizetype i : members) {
                    TermStudentResult& r = students[i];
                    r.positionInClass = above[size_t(tenthOf(r.mean))] + 1;
                    r.classSize = size;
                }
                continue;
            }
            // Any other mean: by mean, equal means in output order.
            ranked.clear();
            for (const qsizetype i : members)
                ranked.emplace_back(students[i].mean, i);
            std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
                return ranksBefore(a.first, b.first);
            });
            rank(
                qsizetype(ranked.size()), [&](qsizetype i) { return ranked[size_t(i)].first; },
                [&](qsizetype i, int position) {
                    TermStudentResult& r = students[ranked[size_t(i)].second];
                    r.positionInClass = position;
                    r.classSize = size;
                });
        }
    }

    const Stores& m_stores;
    const QString m_schoolId;
    const QList<Assessment> m_all;
    const GradingScale m_scale;
    TermResults m_out;
    GradeIndex m_grade{m_scale, m_out.grades};
    std::optional<QCollator> m_collator;
    std::vector<Counting> m_counting;
    std::vector<PaperSlots> m_paperSlots; // beside m_out.subjects
    QHash<QString, qint32> m_subjectAt;
    QHash<QString, qint32> m_teacherAt;
    const MarkStore& m_marks;
    // A rostered student's place in the register -> its id's text number.
    std::vector<qint32> m_textOf;
    std::vector<qint32> m_studentOf; // the store's text number of a student id -> slot
    qint32 m_studentCount = 0;
    // The runs of each subject's marks to read, with their counting assessment.
    std::vector<std::vector<std::pair<const MarkRowRun*, qint32>>> m_runsOf;
    bool m_scored = false; // whether any mark can count
    size_t m_widest = 0;   // the most columns a subject has
    // One subject's marks at a time, by assessment, slot and student.
    std::vector<double> m_scores;
    // Each subject's result of every student, by subject and student.
    std::vector<double> m_subjectPct;
    std::vector<qint32> m_subjectGrade; // -1 without a percentage
    std::vector<qint32> m_subjectCounted;
    // Each paper's sums over the counting assessments, by subject, paper and
    // student.
    std::vector<double> m_paperSum;
    std::vector<double> m_paperWeight;
    size_t m_paperColumns = 0;
    std::vector<StudentTotal> m_totals;
};

std::optional<double> roundedMean(const QList<double>& values) {
    if (values.isEmpty())
        return std::nullopt;
    return round1(mean(values));
}

} // namespace

double TermPaperResult::pct() const {
    return fromTenths(tenthsOf(sum / weight));
}

std::span<const TermSubjectResult> TermResults::subjectsOf(const TermStudentResult& student) const {
    return {subjectResults.constData() + student.firstSubject, size_t(student.subjectCount)};
}

std::span<const TermPaperResult> TermResults::papersOf(const TermSubjectResult& subject) const {
    return {paperResults.constData() + subject.firstPaper, size_t(subject.paperCount)};
}

qsizetype TermResults::subjectIndex(const QString& subjectId) const {
    for (qsizetype i = 0; i < subjects.size(); ++i)
        if (subjects.at(i).id == subjectId)
            return i;
    return -1;
}

StudentTermResult TermResults::record(const TermStudentResult& result) const {
    StudentTermResult r;
    const Student& who = student(result);
    r.studentId = who.id;
    r.studentName = who.name;
    r.admissionNo = who.admissionNo;
    r.className = result.className;
    r.streamName = streamName(result);
    r.subjects.reserve(result.subjectCount);
    for (const TermSubjectResult& s : subjectsOf(result)) {
        const TermSubject& subject = subjects.at(s.subject);
        const TermTeacher& teacher = teachers.at(s.teacher);
        std::optional<GradeResult> grade;
        if (s.grade >= 0)
            grade = grades.at(s.grade);
        std::optional<QList<PaperResult>> papers;
        if (s.paperCount > 0) {
            papers.emplace();
            papers->reserve(s.paperCount);
            for (const TermPaperResult& p : papersOf(s)) {
                const SubjectPaper& paper = subject.papers.at(p.paper);
                papers->append({paper.code, paper.name, p.pct(), paper.description});
            }
        }
        r.subjects.append({subject.id, subject.name, s.pct, std::move(grade), teacher.id,
                           teacher.name, s.assessmentsCounted, std::move(papers)});
    }
    r.total = result.total;
    r.mean = result.mean;
    r.meanGrade = grades.at(result.meanGrade);
    r.positionInStream = result.positionInStream;
    r.streamSize = result.streamSize;
    r.positionInClass = result.positionInClass;
    r.classSize = result.classSize;
    return r;
}

QList<StudentTermResult> TermResults::records() const {
    QList<StudentTermResult> out;
    out.reserve(students.size());
    for (const TermStudentResult& s : students)
        out.append(record(s));
    return out;
}

TermResults termResults(const Stores& stores, const QString& schoolId, const QString& termId) {
    return TermEngine(stores, schoolId, termId).run();
}

std::optional<StudentTermResult> studentTermResult(const Stores& stores, const QString& schoolId,
                                                   const QString& studentId,
                                                   const QString& termId) {
    const TermResults term = termResults(stores, schoolId, termId);
    for (const TermStudentResult& s : term.students)
        if (term.student(s).id == studentId)
            return term.record(s);
    return std::nullopt;
}

StreamResults streamResults(const Stores& stores, const QString& schoolId,
                            const QString& streamName, const QString& termId) {
    StreamResults out;
    out.streamName = streamName;
    const TermResults term = termResults(stores, schoolId, termId);
    for (const TermStudentResult& s : term.students)
        if (term.streamName(s) == streamName)
            out.students.append(term.record(s));
    std::stable_sort(out.students.begin(), out.students.end(),
                     [](const StudentTermResult& a, const StudentTermResult& b) {
                         return a.positionInStream < b.positionInStream;
                     });

    QList<double> means;
    for (const StudentTermResult& r : std::as_const(out.students))
        if (r.mean > 0)
            means.append(r.mean);
    out.streamMean = roundedMean(means).value_or(0);

    out.subjectMeans = subjectMeansOf(gradingScale(stores, schoolId), out.students);
    return out;
}

TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions) {
    QHash<QString, TermResults> computed;
    return teacherPerformance(stores, schoolId, staffId, termId, termOptions,
                              [&](const QString& term) -> const TermResults& {
                                  auto it = computed.find(term);
                                  if (it == computed.end())
                                      it = computed.insert(term,
                                                           termResults(stores, schoolId, term));
                                  return *it;
                              });
}

TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions,
                                      const TermResultsOf& resultsOf) {
    TeacherPerformance out;
    out.staffId = staffId;
    const std::optional<StaffMember> member = staffById(stores, staffId);
    out.staffName = member ? member->name : staffId;
    const QList<TeachingAllocation> allocations = allocationsOfStaff(stores, schoolId, staffId);

    // The allocations' means in one term, and the overall mean over them.
    const auto termFigures = [&](const QString& term) {
        QList<AllocationPerformance> figures;
        if (allocations.isEmpty())
            return std::pair{figures, std::optional<double>()};
        const TermResults& results = resultsOf(term);
        QList<double> allocationMeans;
        for (const TeachingAllocation& a : allocations) {
            const std::optional<Stream> stream = streamById(stores, a.streamId);
            const QString streamName = stream ? stream->name : QString();
            const std::optional<Subject> subject = subjectById(stores, a.subjectId);
            const qsizetype subjectAt = results.subjectIndex(a.subjectId);
            QList<double> pcts;
            for (const TermStudentResult& r : results.students) {
                if (subjectAt < 0 || results.streamName(r) != streamName)
                    continue;
                for (const TermSubjectResult& s : results.subjectsOf(r))
                    if (s.subject == subjectAt) {
                        if (s.pct)
                            pcts.append(*s.pct);
                        break;
                    }
            }
            const std::optional<double> m = roundedMean(pcts);
            if (m)
                allocationMeans.append(*m);
            figures.append({a.subjectId, subject ? subject->name : a.subjectId, streamName, m,
                            int(pcts.size())});
        }
        return std::pair{figures, roundedMean(allocationMeans)};
    };

    QHash<QString, std::optional<double>> overallOf;
    const auto [figures, overall] = termFigures(termId);
    out.allocations = figures;
    out.overallMean = overall;
    overallOf.insert(termId, overall);
    for (const TermOption& option : termOptions) {
        auto it = overallOf.constFind(option.id);
        if (it == overallOf.cend())
            it = overallOf.insert(option.id, termFigures(option.id).second);
        out.termTrend.append({option.id, option.label, *it});
    }
    return out;
}

} // namespace kitabora
