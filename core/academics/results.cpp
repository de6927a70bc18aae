#include "core/academics/results.h"

#include "core/academics/marks.h"
#include "core/academics/resultsbyclass.h"
#include "core/academics/rosters.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One counting assessment of the term.
struct Counting {
    const Assessment* assessment;
    bool papered;
};

// One subject taught in the school, with how its paper codes map to the
// mark slots of a cell: slot 0 is the mark without paper code, slot 1 + i
// the first paper bearing the code of paper i.
struct SubjectSlot {
    QString id;
    QString name;
    QList<SubjectPaper> papers;
    QVarLengthArray<qint32, 4> paperTexts; // the codes' numbers in the mark store
    QVarLengthArray<int, 4> slotOfPaper;
};

// A mark that a term result may read, filed under its (student, subject) cell.
struct Hit {
    qint32 counting; // index into the counting assessments
    qint32 slot;
    double score;
};

// gradeWithScale of every one-decimal value from 0 to 100, worked out once
// each: results only ever grade rounded percentages.
class GradeTable {
public:
    explicit GradeTable(const GradingScale& scale)
        : m_scale(scale)
        , m_grades(1001) {}

    const GradeResult& operator()(double value) {
        if (!std::isfinite(value)) {
            m_other = gradeWithScale(m_scale, value);
            return m_other;
        }
        const double clamped = std::clamp(value, 0.0, 100.0);
        const auto tenths = long(clamped * 10 + 0.5);
        if (tenths / 10.0 != clamped) {
            m_other = gradeWithScale(m_scale, value);
            return m_other;
        }
        std::optional<GradeResult>& g = m_grades[size_t(tenths)];
        if (!g)
            g = gradeWithScale(m_scale, clamped);
        return *g;
    }

private:
    const GradingScale& m_scale;
    std::vector<std::optional<GradeResult>> m_grades;
    GradeResult m_other;
};

// One allocation of a stream: its subject's slot and its teacher.
struct Taught {
    int subject;
    QString teacherId;
    QString teacherName;
};

// Competition ranks of results already sorted by mean, highest first.
template <typename Mean, typename Assign> void rank(qsizetype count, Mean meanAt, Assign assign) {
    qsizetype first = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && meanAt(i) != meanAt(i - 1))
            first = i;
        assign(i, int(first) + 1);
    }
}

class TermEngine {
public:
    TermEngine(const Stores& stores, const QString& schoolId, const QString& termId)
        : m_stores(stores)
        , m_schoolId(schoolId)
        , m_all(assessments(stores, schoolId, termId))
        , m_scale(gradingScale(stores, schoolId))
        , m_rosters(stores, schoolId)
        , m_marks(markStore(stores)) {
        for (const Assessment& a : std::as_const(m_all))
            if (!a.practiceOnly.value_or(false))
                m_counting.push_back({&a, isPapered(a)});
    }

    QList<StudentTermResult> run() {
        const QList<Stream> streams = streamsOf(m_stores, m_schoolId);
        QHash<QString, QList<TeachingAllocation>> byStream;
        for (const TeachingAllocation& a : teachingAllocations(m_stores, m_schoolId))
            byStream[a.streamId].append(a);
        QHash<QString, QString> classNames;
        for (const SchoolClass& c : classesOf(m_stores, m_schoolId))
            if (!classNames.contains(c.id))
                classNames.insert(c.id, c.name);
        QHash<QString, QString> staffNames;
        for (const StaffMember& m : m_stores.staff.members)
            if (!staffNames.contains(m.id))
                staffNames.insert(m.id, m.name);

        for (const Stream& stream : streams)
            for (const TeachingAllocation& a : byStream.value(stream.id))
                subjectSlot(a.subjectId);
        // One slot per student of the rosters, in output order; the same id
        // on two rosters shares its slot, as marks are filed by student id.
        std::vector<int> entrySlots;
        m_studentOf.assign(size_t(m_marks.texts.size()), -1);
        for (const Stream& stream : streams)
            for (const Student* s : m_rosters.roster(stream.name)) {
                const qint32 t = m_marks.find(s->id);
                if (t < 0) {
                    entrySlots.push_back(m_studentCount++);
                    continue;
                }
                if (m_studentOf[size_t(t)] < 0)
                    m_studentOf[size_t(t)] = m_studentCount++;
                entrySlots.push_back(m_studentOf[size_t(t)]);
            }
        indexMarks();
        size_t entry = 0;

        QList<StudentTermResult> out;
        qsizetype everyone = 0;
        for (const Stream& stream : streams)
            everyone += m_rosters.roster(stream.name).size();
        out.reserve(everyone);
        for (const Stream& stream : streams) {
            const QList<const Student*>& roster = m_rosters.roster(stream.name);
            std::vector<Taught> taught;
            for (const TeachingAllocation& a : byStream.value(stream.id))
                taught.push_back({m_subjectSlots.value(a.subjectId), a.staffId,
                                  staffNames.value(a.staffId, a.staffId)});
            const auto className = classNames.constFind(stream.classId);
            std::vector<StudentTermResult> results(size_t(roster.size()));
            for (qsizetype n = 0; n < roster.size(); ++n) {
                const Student* s = roster.at(n);
                StudentTermResult& r = results[size_t(n)];
                r.studentId = s->id;
                r.studentName = s->name;
                r.admissionNo = s->admissionNo;
                r.className = className == classNames.cend() ? s->className : *className;
                r.streamName = stream.name;
                r.streamSize = int(roster.size());
                const int student = entrySlots[entry++];
                double sum = 0;
                int withPct = 0;
                r.subjects.resize(qsizetype(taught.size()));
                SubjectTermResult* subject = r.subjects.data();
                for (const Taught& t : taught) {
                    *subject = subjectResult(student, t);
                    if (subject->pct) {
                        sum += *subject->pct;
                        ++withPct;
                    }
                    ++subject;
                }
                r.total = round1(sum);
                r.mean = withPct > 0 ? round1(r.total / withPct) : 0;
                r.meanGrade = m_grade(r.mean);
            }
            std::vector<qsizetype> order(results.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return results[a].mean > results[b].mean;
            });
            rank(
                qsizetype(order.size()), [&](qsizetype i) { return results[order[i]].mean; },
                [&](qsizetype i, int position) { results[order[i]].positionInStream = position; });
            for (qsizetype i : order)
                out.append(std::move(results[i]));
        }
        rankClasses(out);
        return out;
    }

private:
    void subjectSlot(const QString& subjectId) {
        if (m_subjectSlots.contains(subjectId))
            return;
        SubjectSlot slot;
        slot.id = subjectId;
        slot.name = subjectId;
        for (const Subject& s : m_stores.subjects.subjects)
            if (s.id == subjectId) {
                slot.name = s.name;
                // papersFor: the papers of the school's own subject.
                if (s.schoolId == m_schoolId) {
                    slot.papers = s.papers.value_or(QList<SubjectPaper>{});
                    break;
                }
            }
        for (qsizetype i = 0; i < slot.papers.size(); ++i) {
            // The first paper bearing this code holds its mark.
            qsizetype first = i;
            for (qsizetype j = 0; j < i; ++j)
                if (slot.papers.at(j).code == slot.papers.at(i).code) {
                    first = j;
                    break;
                }
            slot.slotOfPaper.append(int(first) + 1);
            slot.paperTexts.append(-1);
        }
        m_subjectSlots.insert(subjectId, int(m_subjects.size()));
        m_subjects.push_back(std::move(slot));
    }

    int slotsPerCell() const {
        int most = 0;
        for (const SubjectSlot& s : m_subjects)
            most = std::max(most, int(s.papers.size()));
        return most + 1;
    }

    // Files the school's marks of the counting assessments under their cells,
    // keeping store order inside each cell so that a later mark of the same
    // key replaces an earlier one.
    void indexMarks() {
        const MarkStore& st = m_marks;
        const qint32 school = st.find(m_schoolId);
        m_slots = slotsPerCell();
        const qsizetype cells = qsizetype(m_studentCount) * qsizetype(m_subjects.size());
        m_cellStart.assign(size_t(cells) + 1, 0);
        if (school < 0 || cells == 0 || m_counting.empty())
            return;

        std::vector<qint32> countingOf(size_t(st.texts.size()), -1);
        const std::vector<qint32>& studentOf = m_studentOf;
        std::vector<qint32> subjectOf(size_t(st.texts.size()), -1);
        for (size_t c = 0; c < m_counting.size(); ++c)
            if (const qint32 t = st.find(m_counting[c].assessment->id); t >= 0)
                countingOf[size_t(t)] = qint32(c);
        for (size_t j = 0; j < m_subjects.size(); ++j) {
            SubjectSlot& s = m_subjects[j];
            if (const qint32 t = st.find(s.id); t >= 0)
                subjectOf[size_t(t)] = qint32(j);
            for (qsizetype i = 0; i < s.papers.size(); ++i)
                s.paperTexts[i] = st.find(s.papers.at(i).code);
        }

        // Two passes over the rows: count each cell's marks, then file them
        // in store order, each cell's marks side by side.
        const auto cellOf = [&](const MarkRow& row, qint32& c, qint32& slot) -> qsizetype {
            // Most rows belong to other terms: that test comes first.
            c = countingOf[size_t(row.assessment)];
            if (c < 0 || row.school != school)
                return -1;
            const qint32 s = studentOf[size_t(row.student)];
            const qint32 j = subjectOf[size_t(row.subject)];
            if (s < 0 || j < 0)
                return -1;
            slot = 0;
            if (row.paper >= 0) {
                const SubjectSlot& subject = m_subjects[size_t(j)];
                slot = -1;
                for (qsizetype i = 0; i < subject.paperTexts.size() && slot < 0; ++i)
                    if (subject.paperTexts[i] == row.paper)
                        slot = qint32(i) + 1;
                if (slot < 0)
                    return -1; // a code the subject has no paper for is never read
            }
            return qsizetype(s) * qsizetype(m_subjects.size()) + j;
        };
        qint32 c = 0;
        qint32 slot = 0;
        for (const MarkRow& row : st.rows)
            if (const qsizetype cell = cellOf(row, c, slot); cell >= 0)
                ++m_cellStart[size_t(cell) + 1];
        std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
        m_hits.resize(size_t(m_cellStart.back()));
        std::vector<qsizetype> next(m_cellStart.begin(), m_cellStart.end() - 1);
        for (const MarkRow& row : st.rows)
            if (const qsizetype cell = cellOf(row, c, slot); cell >= 0)
                m_hits[size_t(next[size_t(cell)]++)] = {c, slot, row.score};

        m_scratch.assign(m_counting.size() * size_t(m_slots), 0);
        m_stamp.assign(m_counting.size() * size_t(m_slots), 0);
    }

    SubjectTermResult subjectResult(int studentSlot, const Taught& taught) {
        const SubjectSlot& subject = m_subjects[size_t(taught.subject)];
        const qsizetype cell =
            qsizetype(studentSlot) * qsizetype(m_subjects.size()) + taught.subject;
        const qsizetype begin = m_cellStart.empty() ? 0 : m_cellStart[size_t(cell)];
        const qsizetype end = m_cellStart.empty() ? 0 : m_cellStart[size_t(cell) + 1];
        if (begin == end)
            return {subject.id,
                    subject.name,
                    std::nullopt,
                    std::nullopt,
                    taught.teacherId,
                    taught.teacherName,
                    0,
                    std::nullopt};

        // The cell's marks by (assessment, slot), the last one winning; the
        // stamp tells this cell's values from those left by earlier cells.
        ++m_generation;
        QVarLengthArray<qint32, 16> touched;
        for (qsizetype h = begin; h < end; ++h) {
            const Hit& hit = m_hits[size_t(h)];
            const size_t row = size_t(hit.counting) * size_t(m_slots);
            bool seen = false;
            for (int q = 0; q < m_slots && !seen; ++q)
                seen = m_stamp[row + size_t(q)] == m_generation;
            if (!seen) {
                // Kept in assessment order; marks mostly come in that order already.
                qsizetype at = touched.size();
                touched.append(hit.counting);
                for (; at > 0 && touched[at - 1] > hit.counting; --at)
                    std::swap(touched[at - 1], touched[at]);
            }
            m_scratch[row + size_t(hit.slot)] = hit.score;
            m_stamp[row + size_t(hit.slot)] = m_generation;
        }

        const auto markAt = [&](qint32 c, int slot) -> std::optional<double> {
            const size_t at = size_t(c) * size_t(m_slots) + size_t(slot);
            if (m_stamp[at] != m_generation)
                return std::nullopt;
            return m_scratch[at];
        };
        const QList<SubjectPaper> none;
        double acc = 0;
        double wsum = 0;
        int counted = 0;
        QVarLengthArray<double, 4> paperSum(subject.papers.size(), 0.0);
        QVarLengthArray<double, 4> paperWeight(subject.papers.size(), 0.0);
        for (const qint32 c : touched) {
            const Counting& counting = m_counting[size_t(c)];
            const Assessment& a = *counting.assessment;
            const QList<SubjectPaper>& papers = counting.papered ? subject.papers : none;
            const std::optional<double> p =
                assessmentPercentWith(papers, a.maxScore, [&](qsizetype i) {
                    return markAt(c, i < 0 ? 0 : subject.slotOfPaper[i]);
                });
            if (!p)
                continue;
            acc += *p * a.weight;
            wsum += a.weight;
            ++counted;
            for (qsizetype i = 0; i < papers.size(); ++i) {
                const std::optional<double> mark = markAt(c, subject.slotOfPaper[i]);
                if (!mark || !std::isfinite(*mark) || papers.at(i).maxScore <= 0)
                    continue;
                paperSum[i] += *mark / papers.at(i).maxScore * 100 * a.weight;
                paperWeight[i] += a.weight;
            }
        }
        std::optional<double> pct;
        std::optional<GradeResult> grade;
        if (wsum > 0) {
            pct = round1(acc / wsum);
            grade = m_grade(*pct);
        }
        std::optional<QList<PaperResult>> paperResults;
        for (qsizetype i = 0; i < subject.papers.size(); ++i)
            if (paperWeight[i] > 0) {
                if (!paperResults) {
                    paperResults.emplace();
                    paperResults->reserve(subject.papers.size());
                }
                const SubjectPaper& paper = subject.papers.at(i);
                paperResults->append({paper.code, paper.name, round1(paperSum[i] / paperWeight[i]),
                                      paper.description});
            }
        return {subject.id,       subject.name,       std::move(pct), std::move(grade),
                taught.teacherId, taught.teacherName, counted,        std::move(paperResults)};
    }

    // Class positions rank every stream of the class together; the output
    // order stays as it is.
    void rankClasses(QList<StudentTermResult>& out) const {
        QHash<QString, std::vector<qsizetype>> byClass;
        for (qsizetype i = 0; i < out.size(); ++i)
            byClass[out.at(i).className].push_back(i);
        for (const SchoolClass& c : classesOf(m_stores, m_schoolId)) {
            std::vector<qsizetype> members = byClass.value(c.name);
            std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
                return out.at(a).mean > out.at(b).mean;
            });
            rank(
                qsizetype(members.size()), [&](qsizetype i) { return out.at(members[i]).mean; },
                [&](qsizetype i, int position) {
                    StudentTermResult& r = out[members[i]];
                    r.positionInClass = position;
                    r.classSize = int(members.size());
                });
        }
    }

    const Stores& m_stores;
    const QString m_schoolId;
    const QList<Assessment> m_all;
    const GradingScale m_scale;
    GradeTable m_grade{m_scale};
    const SchoolRosters m_rosters;
    std::vector<Counting> m_counting;
    std::vector<SubjectSlot> m_subjects;
    QHash<QString, int> m_subjectSlots;
    const MarkStore& m_marks;
    std::vector<qint32> m_studentOf; // the store's text number of a student id -> slot
    int m_studentCount = 0;
    int m_slots = 1;
    std::vector<qsizetype> m_cellStart;
    std::vector<Hit> m_hits;
    std::vector<double> m_scratch;
    std::vector<quint32> m_stamp;
    quint32 m_generation = 0;
};

std::optional<double> roundedMean(const QList<double>& values) {
    if (values.isEmpty())
        return std::nullopt;
    return round1(mean(values));
}

} // namespace

QList<StudentTermResult> termResults(const Stores& stores, const QString& schoolId,
                                     const QString& termId) {
    return TermEngine(stores, schoolId, termId).run();
}

std::optional<StudentTermResult> studentTermResult(const Stores& stores, const QString& schoolId,
                                                   const QString& studentId,
                                                   const QString& termId) {
    for (const StudentTermResult& r : termResults(stores, schoolId, termId))
        if (r.studentId == studentId)
            return r;
    return std::nullopt;
}

StreamResults streamResults(const Stores& stores, const QString& schoolId,
                            const QString& streamName, const QString& termId) {
    StreamResults out;
    out.streamName = streamName;
    for (const StudentTermResult& r : termResults(stores, schoolId, termId))
        if (r.streamName == streamName)
            out.students.append(r);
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
    QHash<QString, QList<StudentTermResult>> computed;
    return teacherPerformance(stores, schoolId, staffId, termId, termOptions,
                              [&](const QString& term) -> const QList<StudentTermResult>& {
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
        const QList<StudentTermResult>& results = resultsOf(term);
        QList<double> allocationMeans;
        for (const TeachingAllocation& a : allocations) {
            const std::optional<Stream> stream = streamById(stores, a.streamId);
            const QString streamName = stream ? stream->name : QString();
            const std::optional<Subject> subject = subjectById(stores, a.subjectId);
            QList<double> pcts;
            for (const StudentTermResult& r : results) {
                if (r.streamName != streamName)
                    continue;
                for (const SubjectTermResult& s : r.subjects)
                    if (s.subjectId == a.subjectId) {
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
