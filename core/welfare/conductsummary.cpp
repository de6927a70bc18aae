/*
 * Computes conduct statistics for a list of records, one student, or a school or class. The
 * private helpers work on pointers to records, so the public functions can pass either a caller's
 * list or a selection from the store without copying it. The student profile adds the gaps between
 * incidents, and the summary adds rankings by student and stream. Nothing is cached or written
 * here: figures are worked out again on each call, and the pointers must not outlive the list they
 * point into.
 */
#include "core/welfare/conductsummary.h"

#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/calendar.h"
#include "core/util/numeric.h"
#include "core/welfare/conductregister.h"

#include <QMap>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool isIncident(const ConductRecord& r) {
    return r.kind == u"incident";
}

bool isMerit(const ConductRecord& r) {
    return r.kind == u"merit";
}

// A record of another kind counts in neither total.
void count(const ConductRecord& r, int& incidents, int& merits) {
    if (isIncident(r))
        ++incidents;
    else if (isMerit(r))
        ++merits;
}

using RecordRefs = QList<const ConductRecord*>;

// The pointers hold only while the given list is alive and unchanged, so callers use the result at
// once.
RecordRefs refs(const QList<ConductRecord>& records) {
    RecordRefs out;
    out.reserve(records.size());
    for (const ConductRecord& r : records)
        out.append(&r);
    return out;
}

QList<ConductCategoryCount> byCategory(const RecordRefs& records) {
    QHash<QString, int> counts;
    for (const ConductRecord* r : records)
        if (isIncident(*r))
            ++counts[r->category];
    QList<ConductCategoryCount> out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    // Hash order is arbitrary, so the tie on name is what makes the result repeatable: Uniform 5,
    // Lateness 3 and Bullying 3 come out as Uniform, Bullying, Lateness.
    std::sort(out.begin(), out.end(),
              [](const ConductCategoryCount& a, const ConductCategoryCount& b) {
                  return a.count != b.count ? a.count > b.count : a.category < b.category;
              });
    return out;
}

QList<ConductMonth> byMonth(const RecordRefs& records) {
    // An ordered map keyed by YYYY-MM gives the months oldest first, since such keys sort as text
    // in calendar order.
    QMap<QString, ConductMonth> months;
    for (const ConductRecord* record : records) {
        const ConductRecord& r = *record;
        // The date 2026-08-13 falls under 2026-08, and the label is taken from the first of that
        // month.
        const QString month = r.date.left(7);
        auto it = months.find(month);
        if (it == months.end())
            it = months.insert(month, {month, monthLabel(QString(month + u"-01")), 0, 0});
        count(r, it->incidents, it->merits);
    }
    return months.values();
}

QList<ConductWeek> byWeek(const RecordRefs& records, double* meanOut, double* stddevOut) {
    // Many records share a date; the Monday of each is worked out once.
    QHash<QString, QString> mondays;
    // Keyed by the Monday's ISO date, so the values come out oldest first.
    QMap<QString, ConductWeek> weeks;
    for (const ConductRecord* record : records) {
        const ConductRecord& r = *record;
        auto monday = mondays.find(r.date);
        if (monday == mondays.end())
            monday = mondays.insert(r.date, weekStart(r.date));
        if (monday->isEmpty()) // not a calendar date: belongs to no week
            continue;
        auto it = weeks.find(*monday);
        if (it == weeks.end())
            it = weeks.insert(*monday, {*monday, monday->mid(5), 0, 0, false});
        count(r, it->incidents, it->merits);
    }
    QList<ConductWeek> out = weeks.values();

    // A week holding only merits enters as zero, while a week without records is absent and does
    // not pull the mean down.
    QList<double> incidents;
    incidents.reserve(out.size());
    for (const ConductWeek& w : out)
        incidents.append(w.incidents);
    const double m = mean(incidents);
    // A spike lies strictly more than one deviation above the mean: with mean 2 and deviation 1.5,
    // a week of 4 is flagged and a week of 3 is not. When the deviation is zero no week is
    // flagged.
    const double sd = stdDev(incidents);
    // Compared unrounded: the rounded figures are for display only.
    for (ConductWeek& w : out)
        w.spike = sd > 0 && w.incidents > m + sd;
    if (meanOut)
        *meanOut = m;
    if (stddevOut)
        *stddevOut = sd;
    return out;
}

} // namespace

QList<ConductCategoryCount> conductByCategory(const QList<ConductRecord>& records) {
    return byCategory(refs(records));
}

QList<ConductMonth> conductByMonth(const QList<ConductRecord>& records) {
    return byMonth(refs(records));
}

QList<ConductWeek> conductByWeek(const QList<ConductRecord>& records, double* mean,
                                 double* stddev) {
    return byWeek(refs(records), mean, stddev);
}

StudentConductProfile conductProfile(const Stores& stores, const QString& schoolId,
                                     const QString& studentId) {
    StudentConductProfile p;
    p.studentId = studentId;
    RecordRefs all;
    for (const ConductRecord& r : allConductRecords(stores)) {
        if (r.schoolId != schoolId || r.studentId != studentId)
            continue;
        // Points into the store so that the monthly count covers both kinds; the incident and
        // merit lists hold copies.
        all.append(&r);
        if (isIncident(r))
            p.incidents.append(r);
        else if (isMerit(r))
            p.merits.append(r);
    }
    // ISO dates compare correctly as text. The stable sort keeps store order among incidents of
    // the same day, and the gaps below rely on this newest-first order.
    std::stable_sort(
        p.incidents.begin(), p.incidents.end(),
        [](const ConductRecord& a, const ConductRecord& b) { return a.date > b.date; });

    for (const ConductRecord& r : p.incidents) {
        if (r.status == u"open")
            ++p.openIncidents;
        if (daysBetween(r.date, kReferenceDate) <= 30)
            ++p.recentIncidents;
    }
    p.byCategory = byCategory(refs(p.incidents));
    p.byMonth = byMonth(all);

    QList<double> gaps;
    for (qsizetype i = 0; i + 1 < p.incidents.size(); ++i) {
        // The next entry is the older one, so gaps between valid dates are not negative. Incidents
        // on 20, 13 and 1 August give gaps of 7 and 12 days and a mean of 9.5.
        const int gap = daysBetween(p.incidents[i + 1].date, p.incidents[i].date);
        p.gapsDays.append(gap);
        gaps.append(gap);
    }
    if (p.incidents.size() >= 2)
        p.meanGapDays = round1(mean(gaps));
    return p;
}

ConductSummary conductSummary(const Stores& stores, const QString& schoolId,
                              const std::optional<QString>& className) {
    ConductSummary s;
    s.scopeLabel = className ? *className : u"Whole school"_s;

    // The school's records are only read: pointers into the store spare a
    // copy of every record.
    const QList<ConductRecord>& all = allConductRecords(stores);
    RecordRefs records;
    records.reserve(all.size());
    for (const ConductRecord& r : all)
        if (r.schoolId == schoolId && (!className || r.className == *className))
            records.append(&r);

    QSet<QString> withIncidents;
    // Maps a student to a position in the list below. A position stays valid when appending moves
    // the list's storage, which a pointer would not.
    QHash<QString, qsizetype> studentIndex;
    QList<ConductStudentCount> perStudent;
    QHash<QString, std::pair<int, int>> perStream;
    for (const ConductRecord* record : records) {
        const ConductRecord& r = *record;
        count(r, s.totalIncidents, s.totalMerits);
        if (isIncident(r)) {
            withIncidents.insert(r.studentId);
            if (r.status == u"open")
                ++s.openIncidents;
        }
        if (isPendingNotice(r))
            ++s.pendingNotifications;

        // The first record met for a student supplies the name and stream shown in the ranking;
        // later ones only add to the counts.
        auto at = studentIndex.find(r.studentId);
        if (at == studentIndex.end()) {
            at = studentIndex.insert(r.studentId, perStudent.size());
            perStudent.append({r.studentId, r.studentName, r.stream, 0, 0});
        }
        ConductStudentCount& student = perStudent[*at];
        count(r, student.incidents, student.merits);
        auto& stream = perStream[r.stream];
        count(r, stream.first, stream.second);
    }
    // A student with three incidents counts once here.
    s.studentsWithIncidents = int(withIncidents.size());
    s.byCategory = byCategory(records);
    s.byMonth = byMonth(records);

    // The weekly helper needs the unrounded figures for its spike test, so rounding waits until
    // after the call.
    double m = 0;
    double sd = 0;
    s.byWeek = byWeek(records, &m, &sd);
    s.weeklyMean = round1(m);
    s.weeklyStddev = round1(sd);

    // Students with merits alone are dropped before ranking, so the list can be shorter than eight
    // or empty. Equal incident counts are ordered by name.
    perStudent.removeIf([](const ConductStudentCount& c) { return c.incidents == 0; });
    std::stable_sort(perStudent.begin(), perStudent.end(),
                     [](const ConductStudentCount& a, const ConductStudentCount& b) {
                         return a.incidents != b.incidents ? a.incidents > b.incidents
                                                           : a.studentName < b.studentName;
                     });
    s.topStudents = perStudent.mid(0, 8);

    // Streams of the chosen class only; a class name the school does not
    // have leaves no stream at all.
    std::optional<QString> classId;
    if (className) {
        for (const SchoolClass& c : classesOf(stores, schoolId))
            if (c.name == *className) {
                classId = c.id;
                break;
            }
    }
    // Supplies the head count shown beside each stream; students who are not active are left out
    // although their records still count above.
    QHash<QString, int> activeByStream;
    for (const Student& st : studentsOf(stores, schoolId))
        if (st.status == u"active")
            ++activeByStream[st.stream];
    if (!className || classId) {
        for (const Stream& stream : streamsOf(stores, schoolId)) {
            if (classId && stream.classId != *classId)
                continue;
            // A stream without records yields a pair of zeros, so it is still listed.
            const auto counts = perStream.value(stream.name);
            s.byStream.append(
                {stream.name, counts.first, counts.second, activeByStream.value(stream.name)});
        }
    }
    // Streams with equal incident counts keep the order in which the school lists them.
    std::stable_sort(s.byStream.begin(), s.byStream.end(),
                     [](const ConductStreamCount& a, const ConductStreamCount& b) {
                         return a.incidents > b.incidents;
                     });
    return s;
}

} // namespace kitabora
