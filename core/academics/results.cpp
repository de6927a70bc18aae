#include "core/academics/results.h"

#include "core/academics/marks.h"
#include "core/academics/rosters.h"
#include "core/store/stores.h"
#include "core/util/numeric.h"

#include <algorithm>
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
    qint32 cell;
    qint32 counting; // index into the counting assessments
    qint32 slot;
    double score;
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
        , m_rosters(stores, schoolId) {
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
        for (const Stream& stream : streams)
            for (const Student* s : m_rosters.roster(stream.name))
                studentSlot(s->id);
        indexMarks();

        QList<StudentTermResult> out;
        for (const Stream& stream : streams) {
            const QList<const Student*>& roster = m_rosters.roster(stream.name);
            const QList<TeachingAllocation> allocations = byStream.value(stream.id);
            const auto className = classNames.constFind(stream.classId);
            std::vector<StudentTermResult> results;
            results.reserve(roster.size());
            for (const Student* s : roster) {
                StudentTermResult r;
                r.studentId = s->id;
                r.studentName = s->name;
                r.admissionNo = s->admissionNo;
                r.className = className == classNames.cend() ? s->className : *className;
                r.streamName = stream.name;
                r.streamSize = int(roster.size());
                double sum = 0;
                int withPct = 0;
                r.subjects.reserve(allocations.size());
                for (const TeachingAllocation& a : allocations) {
                    SubjectTermResult subject = subjectResult(m_studentSlots.value(s->id), a);
                    subject.teacherId = a.staffId;
                    subject.teacherName = staffNames.value(a.staffId, a.staffId);
                    if (subject.pct) {
                        sum += *subject.pct;
                        ++withPct;
                    }
                    r.subjects.append(std::move(subject));
                }
                r.total = round1(sum);
                r.mean = withPct > 0 ? round1(r.total / withPct) : 0;
                r.meanGrade = gradeWithScale(m_scale, r.mean);
                results.push_back(std::move(r));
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

    void studentSlot(const QString& studentId) {
        if (!m_studentSlots.contains(studentId))
            m_studentSlots.insert(studentId, int(m_studentSlots.size()));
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
        const MarkStore& st = markStore(m_stores);
        const qint32 school = st.find(m_schoolId);
        m_slots = slotsPerCell();
        const qsizetype cells = qsizetype(m_studentSlots.size()) * qsizetype(m_subjects.size());
        m_cellStart.assign(size_t(cells) + 1, 0);
        if (school < 0 || cells == 0 || m_counting.empty())
            return;

        std::vector<qint32> countingOf(size_t(st.texts.size()), -1);
        std::vector<qint32> studentOf(size_t(st.texts.size()), -1);
        std::vector<qint32> subjectOf(size_t(st.texts.size()), -1);
        for (size_t c = 0; c < m_counting.size(); ++c)
            if (const qint32 t = st.find(m_counting[c].assessment->id); t >= 0)
                countingOf[size_t(t)] = qint32(c);
        for (auto it = m_studentSlots.cbegin(); it != m_studentSlots.cend(); ++it)
            if (const qint32 t = st.find(it.key()); t >= 0)
                studentOf[size_t(t)] = it.value();
        for (size_t j = 0; j < m_subjects.size(); ++j) {
            SubjectSlot& s = m_subjects[j];
            if (const qint32 t = st.find(s.id); t >= 0)
                subjectOf[size_t(t)] = qint32(j);
            for (qsizetype i = 0; i < s.papers.size(); ++i)
                s.paperTexts[i] = st.find(s.papers.at(i).code);
        }

        std::vector<Hit> hits;
        for (const MarkRow& row : st.rows) {
            if (row.school != school)
                continue;
            const qint32 c = countingOf[size_t(row.assessment)];
            const qint32 s = studentOf[size_t(row.student)];
            const qint32 j = subjectOf[size_t(row.subject)];
            if (c < 0 || s < 0 || j < 0)
                continue;
            qint32 slot = 0;
            if (row.paper >= 0) {
                const SubjectSlot& subject = m_subjects[size_t(j)];
                slot = -1;
                for (qsizetype i = 0; i < subject.paperTexts.size() && slot < 0; ++i)
                    if (subject.paperTexts[i] == row.paper)
                        slot = qint32(i) + 1;
                if (slot < 0)
                    continue; // a code the subject has no paper for is never read
            }
            const qint32 cell = s * qint32(m_subjects.size()) + j;
            hits.push_back({cell, c, slot, row.score});
            ++m_cellStart[size_t(cell) + 1];
        }
        std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
        m_hits.resize(hits.size());
        std::vector<qsizetype> next(m_cellStart.begin(), m_cellStart.end() - 1);
        for (const Hit& h : hits)
            m_hits[size_t(next[size_t(h.cell)]++)] = h;

        m_scratch.assign(m_counting.size() * size_t(m_slots), 0);
        m_stamp.assign(m_counting.size() * size_t(m_slots), 0);
    }

    SubjectTermResult subjectResult(int studentSlot, const TeachingAllocation& alloc) {
        const int j = m_subjectSlots.value(alloc.subjectId);
        const SubjectSlot& subject = m_subjects[size_t(j)];
        SubjectTermResult r;
        r.subjectId = subject.id;
        r.subjectName = subject.name;

        const qsizetype cell = qsizetype(studentSlot) * qsizetype(m_subjects.size()) + j;
        const qsizetype begin = m_cellStart.empty() ? 0 : m_cellStart[size_t(cell)];
        const qsizetype end = m_cellStart.empty() ? 0 : m_cellStart[size_t(cell) + 1];
        if (begin == end)
            return r;

        // The cell's marks by (assessment, slot), the last one winning; the
        // stamp tells this cell's values from those left by earlier cells.
        ++m_generation;
        QVarLengthArray<qint32, 16> touched;
        for (qsizetype h = begin; h < end; ++h) {
            const Hit& hit = m_hits[size_t(h)];
            const size_t at = size_t(hit.counting) * size_t(m_slots) + size_t(hit.slot);
            bool seen = false;
            for (int q = 0; q < m_slots && !seen; ++q)
                seen = m_stamp[size_t(hit.counting) * size_t(m_slots) + size_t(q)] == m_generation;
            if (!seen)
                touched.append(hit.counting);
            m_scratch[at] = hit.score;
            m_stamp[at] = m_generation;
        }
        std::sort(touched.begin(), touched.end());

        const auto markAt = [&](qint32 c, int slot) -> std::optional<double> {
            const size_t at = size_t(c) * size_t(m_slots) + size_t(slot);
            if (m_stamp[at] != m_generation)
                return std::nullopt;
            return m_scratch[at];
        };
        const QList<SubjectPaper> none;
        double acc = 0;
        double wsum = 0;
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
            ++r.assessmentsCounted;
            for (qsizetype i = 0; i < papers.size(); ++i) {
                const std::optional<double> mark = markAt(c, subject.slotOfPaper[i]);
                if (!mark || !std::isfinite(*mark) || papers.at(i).maxScore <= 0)
                    continue;
                paperSum[i] += *mark / papers.at(i).maxScore * 100 * a.weight;
                paperWeight[i] += a.weight;
            }
        }
        if (wsum > 0) {
            r.pct = round1(acc / wsum);
            r.grade = gradeWithScale(m_scale, *r.pct);
        }
        QList<PaperResult> paperResults;
        for (qsizetype i = 0; i < subject.papers.size(); ++i)
            if (paperWeight[i] > 0) {
                const SubjectPaper& paper = subject.papers.at(i);
                paperResults.append({paper.code, paper.name, round1(paperSum[i] / paperWeight[i]),
                                     paper.description});
            }
        if (!paperResults.isEmpty())
            r.papers = std::move(paperResults);
        return r;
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
    const SchoolRosters m_rosters;
    std::vector<Counting> m_counting;
    std::vector<SubjectSlot> m_subjects;
    QHash<QString, int> m_subjectSlots;
    QHash<QString, int> m_studentSlots;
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

    const GradingScale scale = gradingScale(stores, schoolId);
    QHash<QString, qsizetype> subjectAt;
    QList<QList<double>> percentages;
    for (const StudentTermResult& r : std::as_const(out.students))
        for (const SubjectTermResult& s : r.subjects) {
            auto it = subjectAt.constFind(s.subjectId);
            if (it == subjectAt.cend()) {
                it = subjectAt.insert(s.subjectId, out.subjectMeans.size());
                out.subjectMeans.append({s.subjectId, s.subjectName, 0, {}, {}});
                percentages.append(QList<double>());
            }
            SubjectMean& m = out.subjectMeans[*it];
            if (!m.teacherNames.contains(s.teacherName))
                m.teacherNames.append(s.teacherName);
            if (s.pct)
                percentages[*it].append(*s.pct);
        }
    for (qsizetype i = 0; i < out.subjectMeans.size(); ++i) {
        SubjectMean& m = out.subjectMeans[i];
        m.mean = roundedMean(percentages.at(i)).value_or(0);
        m.grade = gradeWithScale(scale, m.mean);
    }
    std::stable_sort(out.subjectMeans.begin(), out.subjectMeans.end(),
                     [](const SubjectMean& a, const SubjectMean& b) { return a.mean > b.mean; });
    return out;
}

TeacherPerformance teacherPerformance(const Stores& stores, const QString& schoolId,
                                      const QString& staffId, const QString& termId,
                                      const QList<TermOption>& termOptions) {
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
        const QList<StudentTermResult> results = termResults(stores, schoolId, term);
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
