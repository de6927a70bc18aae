/*
 * Fills a mark store with made-up marks whose variation comes from hashes of ids, not from random
 * numbers. For each school it first plans one sheet per allocation and matching assessment,
 * deciding how many students are marked and adding submissions, and then writes the rows in a
 * second pass. A score starts from a percentage made of ability, noise and an absence penalty,
 * which is then scaled to the maximum score or spread over papers. The free functions at the end
 * offer the same arithmetic for a single student.
 */
#include "core/academics/marksynthesiser.h"

#include "core/academics/marks.h"
#include "core/academics/rosters.h"
#include "core/attendance/history.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct EntryTime {
    const char16_t* assessmentId;
    const char16_t* time;
};

constexpr EntryTime kEntryTimes[] = {
    {u"ass-nhh-t3-25-mid", u"2025-10-08T14:30:00Z"},
    {u"ass-nhh-t3-25-end", u"2025-11-19T10:00:00Z"},
    {u"ass-mpa-t3-25-end", u"2025-11-17T09:45:00Z"},
    {u"ass-nhh-t1-cat", u"2026-02-18T11:20:00Z"},
    {u"ass-nhh-t1-mid", u"2026-03-02T15:40:00Z"},
    {u"ass-nhh-t1-end", u"2026-04-07T09:30:00Z"},
    {u"ass-nhh-t2-cat", u"2026-06-05T10:15:00Z"},
    {u"ass-nhh-t2-mid", u"2026-06-24T14:05:00Z"},
    {u"ass-nhh-t2-end", u"2026-08-12T16:45:00Z"},
    {u"ass-mpa-t1-prj", u"2026-03-10T12:00:00Z"},
    {u"ass-mpa-t1-end", u"2026-04-06T10:10:00Z"},
    {u"ass-mpa-t2-prj", u"2026-07-03T11:30:00Z"},
    {u"ass-mpa-t2-end", u"2026-08-10T15:20:00Z"},
};
// Used for formal assessments not listed above and for teacher assessments without a date.
constexpr char16_t kDefaultTime[] = u"2026-06-01T09:00:00Z";
constexpr char16_t kUndatedSubmission[] = u"2026-04-01T16:00:00Z";

// hashText of the parts written one after another, without building the key
// text: the synthesiser asks for several keys per mark.
std::uint32_t hashOf(std::initializer_list<QStringView> parts) {
    // The parts run together, so {"ab", "c"} and {"a", "bc"} hash alike; callers pass u"-" between
    // ids to keep them apart. Changing a key or its order changes the generated marks.
    std::uint32_t h = 2166136261u;
    for (QStringView part : parts) {
        const char16_t* units = part.utf16();
        for (qsizetype i = 0, n = part.size(); i < n; ++i) {
            h ^= units[i];
            h *= 16777619u;
        }
    }
    return h;
}

// Both ends are included: for -10 to 10 the remainder is taken by 21, giving 0 to 20 before lo is
// added. hi must not be below lo.
int rangeOf(std::initializer_list<QStringView> parts, int lo, int hi) {
    return lo + int(hashOf(parts) % std::uint32_t(hi - lo + 1));
}

// Nearest integer, halves towards +infinity.
double roundUp(double x) {
    // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
    return std::floor(x + 0.5);
}

int penaltyFor(int absences) {
    // One absence costs 11 points and two cost 14; seven cost 29, and from eight on the limit of
    // 30 applies.
    return absences == 0 ? 0 : std::min(30, 8 + 3 * absences);
}

int absencesBefore(const QList<QDate>& absences, const QDate& date) {
    int n = 0;
    for (const QDate& d : absences) {
        // Negative for an absence after the date, so it is not counted. An absence on the day
        // itself or exactly seven days earlier is.
        const qint64 days = d.daysTo(date);
        if (days >= 0 && days <= 7)
            ++n;
    }
    return n;
}

// The paper scores for an overall percentage p: offsets per paper, centred
// on their weighted mean so that the papers spread around p.
void paperScores(int p, const QList<SubjectPaper>& papers, const QString& studentId,
                 const QString& subjectId, QVarLengthArray<double, 4>& out) {
    // Weights 40 and 60 with offsets 10 and -5 give a centre of (400 - 300) / 100 = 1. For p = 60
    // the papers get 69 and 54, whose weighted mean is 60 again. Clamping can move that mean for
    // very high or low p.
    double weights = 0;
    double weighted = 0;
    QVarLengthArray<int, 4> offsets;
    for (const SubjectPaper& paper : papers) {
        const int o = rangeOf({studentId, u"-", subjectId, u"-", paper.code, u"-paper"}, -12, 12);
        offsets.append(o);
        weights += paper.weight;
        weighted += paper.weight * o;
    }
    // Without any weight the offsets are used as they are, which also avoids a division by zero.
    const double centre = weights > 0 ? weighted / weights : 0;
    for (qsizetype i = 0; i < papers.size(); ++i) {
        const double u = std::clamp(p + offsets[i] - centre, 5.0, 99.0);
        // u is a percentage of this paper's own maximum: 69 on a paper out of 80 is 55.2, stored
        // as 55.
        out.append(roundUp(u / 100 * papers.at(i).maxScore));
    }
}

// One roster student as the synthesiser needs them, worked out once per school.
struct Learner {
    const Student* student = nullptr;
    qint32 index = -1;     // in the store's text table
    bool impacted = false; // illness-impacted
    QList<QDate> absences; // of the history; impacted students only
};

class Synthesiser {
public:
    Synthesiser(const Stores& stores, MarkStore& into)
        : m_stores(stores)
        , m_out(into) {}

    void run() {
        for (const School& school : schools(m_stores))
            runSchool(school.id);
    }

private:
    // One assessment of one allocation, and how many roster students it marks.
    struct Sheet {
        // These pointers lead into lists local to runSchool, so a sheet must not outlive that
        // call.
        const TeachingAllocation* alloc;
        const Assessment* assessment;
        QList<SubjectPaper> papers;
        const QList<Learner>* roster;
        qint32 assessmentText;
        qint32 subjectText;
        qint32 streamText;
        // Runs parallel to papers: the code at position i belongs to the paper at position i.
        QVarLengthArray<qint32, 4> paperCodes;
        qsizetype count = 0;
        qint32 enteredBy = -1;
        qint32 enteredAt = -1;
    };

    // Plans every sheet of the school (adding the submissions in loop order),
    // then writes the marks into rows reserved for exactly that many.
    void runSchool(const QString& schoolId) {
        // Must stay alive until the sheets are written, because learners keep pointers to the
        // students it hands out.
        const SchoolRosters rosters(m_stores, schoolId);
        const QList<Assessment> all = assessments(m_stores, schoolId);
        const QList<TeachingAllocation> allocations = teachingAllocations(m_stores, schoolId);
        QHash<QString, Stream> streams;
        for (const Stream& s : streamsOf(m_stores, schoolId))
            streams.insert(s.id, s);
        QHash<QString, QList<SubjectPaper>> papers;
        for (const Subject& s : subjects(m_stores, schoolId))
            if (!papers.contains(s.id))
                papers.insert(s.id, s.papers.value_or(QList<SubjectPaper>{}));
        QSet<QString> terms;
        for (const Term& t : termsOf(m_stores, schoolId))
            terms.insert(t.id);
        const std::optional<QString> current = currentTermId(m_stores, schoolId);

        m_school = m_out.intern(schoolId);
        // Cached learners hold one school's students and absences, so they must not carry over to
        // the next school.
        m_learners.clear();
        std::vector<QList<Learner>> rostersOfAllocations;
        // Each sheet keeps a pointer to an element of this vector. At most one roster is added per
        // allocation, so with this reserve the vector never reallocates and the pointers stay
        // valid.
        rostersOfAllocations.reserve(size_t(allocations.size()));
        std::vector<Sheet> sheets;
        qsizetype rows = 0;
        for (const TeachingAllocation& alloc : allocations) {
            const auto stream = streams.constFind(alloc.streamId);
            // An allocation to a stream the school does not have produces no sheets.
            if (stream == streams.cend())
                continue;
            rostersOfAllocations.push_back(learners(schoolId, rosters.roster(stream->name)));
            const QList<SubjectPaper>& subjectPapers = papers[alloc.subjectId];
            for (const Assessment& a : all) {
                // An assessment without a subject or stream applies to all of them; one that names
                // either is matched only with allocations that have the same.
                if ((a.subjectId && *a.subjectId != alloc.subjectId) ||
                    (a.streamId && *a.streamId != alloc.streamId))
                    continue;
                Sheet sheet{&alloc,
                            &a,
                            isPapered(a) ? subjectPapers : QList<SubjectPaper>{},
                            &rostersOfAllocations.back(),
                            m_out.intern(a.id),
                            m_out.intern(alloc.subjectId),
                            m_out.intern(alloc.streamId),
                            {}};
                for (const SubjectPaper& paper : std::as_const(sheet.papers))
                    sheet.paperCodes.append(m_out.intern(paper.code));
                // The second argument says whether the term is over: a known term other than the
                // current one. If there is no current term, every known term counts as past.
                if (a.createdBy)
                    planTeacherSheet(sheet, terms.contains(a.termId) && a.termId != current);
                else
                    planFormalSheet(sheet);
                // A sheet of 40 students with 3 papers makes 120 rows; without papers the factor
                // is 1, not 0.
                rows += sheet.count * std::max<qsizetype>(1, sheet.papers.size());
                sheets.push_back(std::move(sheet));
            }
        }
        m_out.rows.reserve(m_out.rows.size() + rows);
        for (const Sheet& sheet : sheets)
            writeSheet(sheet);
    }

    void planTeacherSheet(Sheet& sheet, bool pastTerm) {
        const Assessment& a = *sheet.assessment;
        // Only sheets of a past term get a submission, so those of the current term stay open for
        // entry.
        if (pastTerm)
            submit(sheet, *a.createdBy,
                   a.date ? *a.date + u"T16:00:00Z" : QString::fromUtf16(kUndatedSubmission));
        // Entry is set at 10:00 on the assessment's day, before the 16:00 of a submission made
        // above.
        sheet.enteredAt =
            m_out.intern(a.date ? *a.date + u"T10:00:00Z" : QString::fromUtf16(kDefaultTime));
        sheet.enteredBy = m_out.intern(*a.createdBy);
        sheet.count = sheet.roster->size();
    }

    void planFormalSheet(Sheet& sheet) {
        const Assessment& a = *sheet.assessment;
        // A number from 0 to 99, fixed for this assessment and allocation. An unlocked endterm is
        // complete for k below 55 and a midterm for k below 85; other types and locked assessments
        // always are.
        const std::uint32_t k = hashOf({a.id, u"-", sheet.alloc->id}) % 100;
        const bool complete = a.isLocked || (a.type == u"endterm"   ? k < 55
                                             : a.type == u"midterm" ? k < 85
                                                                    : true);
        const qsizetype size = sheet.roster->size();
        // An incomplete sheet is empty when k divides by 3, otherwise the first 60% of the roster
        // is marked. For an unlocked endterm with 32 students, k = 57 gives none and k = 58 gives
        // 19.
        sheet.count = complete ? size : k % 3 == 0 ? 0 : qsizetype(std::floor(size * 0.6));
        const QString time = formalEntryTime(a.id);
        sheet.enteredAt = m_out.intern(time);
        sheet.enteredBy = m_out.intern(sheet.alloc->staffId);
        if (complete)
            submit(sheet, sheet.alloc->staffId, time);
    }

    void writeSheet(const Sheet& sheet) {
        const Assessment& a = *sheet.assessment;
        const QString& subjectId = sheet.alloc->subjectId;
        // Without a date this stays invalid, and penalty then returns 0.
        const QDate date = a.date ? parseDate(*a.date) : QDate();
        if (!a.createdBy) {
            for (qsizetype i = 0; i < sheet.count; ++i) {
                const Learner& l = sheet.roster->at(i);
                // Ability reaches from 35 to 90 and noise adds up to 10 either way, so the sum can
                // leave the percentage range; the clamp brings it back to 5 to 99.
                write(sheet, l,
                      std::clamp(ability(l, subjectId) + noise(l, a) - penalty(l, subjectId, date),
                                 5, 99));
            }
            return;
        }
        // Teacher assessments add a topic strength or weakness and a drift
        // that grows through the year.
        const int month = a.date ? QStringView(*a.date).mid(5, 2).toInt() : 6;
        // January gives 0, June 5/7 and August 1; later months go above 1. A drift of 7 thus adds
        // 5 points in June. Undated assessments count as June.
        const double progress = (month - 1) / 7.0;
        for (qsizetype i = 0; i < sheet.count; ++i) {
            const Learner& l = sheet.roster->at(i);
            const QString& id = l.student->id;
            // The key has no subject in it, so a student has the same strength in a topic wherever
            // its text recurs. The range leans towards weakness, from -14 to 10.
            const int topic = a.topic ? rangeOf({id, u"-", *a.topic}, -14, 10) : 0;
            const int drift = rangeOf({id, u"-", subjectId, u"-drift"}, -14, 14);
            write(sheet, l,
                  std::clamp(ability(l, subjectId) + noise(l, a) + topic +
                                 int(roundUp(drift * progress)) - penalty(l, subjectId, date),
                             5, 99));
        }
    }

    QList<Learner> learners(const QString& schoolId, const QList<const Student*>& roster) {
        QList<Learner> out;
        out.reserve(roster.size());
        for (const Student* s : roster) {
            // A student appears in the roster of every subject of their stream; the cache looks up
            // their absences once, not once per allocation.
            auto it = m_learners.constFind(s->id);
            if (it == m_learners.cend()) {
                Learner l;
                l.student = s;
                l.index = m_out.intern(s->id);
                l.impacted = isAttendanceImpacted(s->id);
                if (l.impacted)
                    for (const QString& d : studentAbsenceDates(m_stores, schoolId, s->id))
                        l.absences.append(parseDate(d));
                it = m_learners.insert(s->id, l);
            }
            out.append(*it);
        }
        return out;
    }

    int penalty(const Learner& l, const QString& subjectId, const QDate& date) const {
        // The hash spares an impacted student in about half of the subjects. absencePenalty
        // repeats this key and threshold, so the two must change together or their penalties will
        // differ.
        if (!date.isValid() || !l.impacted ||
            hashOf({l.student->id, u"-", subjectId, u"-affected"}) % 100 >= 50)
            return 0;
        return penaltyFor(absencesBefore(l.absences, date));
    }

    static int ability(const Learner& l, const QString& subjectId) {
        // The remainder is 0 to 55, so ability runs from 35 to 90 and stays the same for a student
        // and subject across assessments.
        return 35 + int(hashOf({l.student->id, u"-", subjectId}) % 56);
    }

    static int noise(const Learner& l, const Assessment& a) {
        // The subject is not in the key: in one assessment a student is off by the same amount in
        // every subject.
        return rangeOf({l.student->id, u"-", a.id}, -10, 10);
    }

    void submit(const Sheet& sheet, const QString& staffId, const QString& at) {
        const TeachingAllocation& alloc = *sheet.alloc;
        const QString& assessmentId = sheet.assessment->id;
        MarkSubmission s;
        // The id names the stream before the subject, as the ids of synthesised marks do.
        s.id = u"sub-"_s + assessmentId + u'-' + alloc.streamId + u'-' + alloc.subjectId;
        s.schoolId = alloc.schoolId;
        s.assessmentId = assessmentId;
        s.subjectId = alloc.subjectId;
        s.streamId = alloc.streamId;
        s.staffId = staffId;
        s.submittedAt = at;
        s.status = u"locked"_s;
        m_out.submissions.append(s);
    }

    // The student's marks for a percentage p: one mark, or one per paper
    // spread around p by offsets centred on their weighted mean.
    void write(const Sheet& sheet, const Learner& l, int p) {
        // The row's own id stays -1: with the stream set, markIdOf can build the id from the other
        // parts, so no id text is stored per mark.
        MarkRow row;
        row.school = m_school;
        row.assessment = sheet.assessmentText;
        row.subject = sheet.subjectText;
        row.student = l.index;
        row.stream = sheet.streamText;
        row.enteredBy = sheet.enteredBy;
        row.enteredAt = sheet.enteredAt;
        if (sheet.papers.isEmpty()) {
            // 73% of a maximum of 30 is 21.9, stored as 22.
            row.score = roundUp(p / 100.0 * sheet.assessment->maxScore);
            m_out.rows.append(row);
            return;
        }
        QVarLengthArray<double, 4> scores;
        paperScores(p, sheet.papers, l.student->id, sheet.alloc->subjectId, scores);
        // The same row is appended once per paper with only its score and paper code changed, so a
        // student's papers lie next to each other.
        for (qsizetype i = 0; i < scores.size(); ++i) {
            row.score = scores[i];
            row.paper = sheet.paperCodes[i];
            m_out.rows.append(row);
        }
    }

    const Stores& m_stores;
    MarkStore& m_out;
    qint32 m_school = -1;
    QHash<QString, Learner> m_learners;
};

} // namespace

// Adds to whatever the store already holds; neither the built flag nor the version is touched
// here.
void synthesiseMarks(const Stores& stores, MarkStore& into) {
    Synthesiser(stores, into).run();
}

// Works out for one student what the synthesiser subtracts in writeSheet, reading the absences
// afresh because no learner cache exists here. It is 0 without a date, for a student who is not
// impacted, or in a subject the hash spares.
int absencePenalty(const Stores& stores, const QString& schoolId, const QString& studentId,
                   const QString& subjectId, const std::optional<QString>& assessmentDate) {
    if (!assessmentDate || !isAttendanceImpacted(studentId) ||
        hashOf({studentId, u"-", subjectId, u"-affected"}) % 100 >= 50)
        return 0;
    QList<QDate> absences;
    for (const QString& d : studentAbsenceDates(stores, schoolId, studentId))
        absences.append(parseDate(d));
    return penaltyFor(absencesBefore(absences, parseDate(*assessmentDate)));
}

// Shares paperScores and the rounding with Synthesiser::write, so the same p gives the same
// scores. The result has one entry without a paper code, or one per paper in the order of papers.
QList<MarkEntry> synthesisedScores(int p, const QList<SubjectPaper>& papers, double maxScore,
                                   const QString& studentId, const QString& subjectId) {
    if (papers.isEmpty())
        return {{studentId, roundUp(p / 100.0 * maxScore), std::nullopt}};
    QVarLengthArray<double, 4> scores;
    paperScores(p, papers, studentId, subjectId, scores);
    QList<MarkEntry> out;
    for (qsizetype i = 0; i < scores.size(); ++i)
        out.append({studentId, scores[i], papers.at(i).code});
    return out;
}

QString formalEntryTime(const QString& assessmentId) {
    for (const EntryTime& e : kEntryTimes)
        if (assessmentId == QStringView(e.assessmentId))
            return QString::fromUtf16(e.time);
    return QString::fromUtf16(kDefaultTime);
}

} // namespace kitabora
