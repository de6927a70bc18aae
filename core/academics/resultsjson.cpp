/*
 * Turns student results, class and subject views and teacher performance into Qt JSON values and
 * back. Writers nest from the outside in: a class holds subject means, streams and students, a
 * student holds subjects, and a subject may hold papers. Readers mirror them, with listOf applying
 * one item reader to each entry of an array. Writer and reader share a key only by its spelling,
 * so a key renamed on one side alone makes the reader fall back to an empty value without any
 * error. Nothing is recomputed or sorted here: means, grades, positions and list order pass
 * through as stored.
 */
#include "core/academics/resultsjson.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Writes null instead of 0, so that a missing percentage stays distinct from a real 0 percent.
QJsonValue optionalNumber(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// isDouble holds for any JSON number, whole ones included. Null, a missing key and a number
// written as text all come back as no value.
std::optional<double> optionalNumberOf(const QJsonValue& value) {
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

QJsonArray textArray(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

// A value that is not an array gives an empty list. An entry that is not text becomes an empty
// string and keeps its place.
QStringList textsOf(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out.append(v.toString());
    return out;
}

// T appears only in the return type, so callers must name it, while Read is deduced from the
// function or lambda passed.
template <typename T, typename Read> QList<T> listOf(const QJsonValue& value, Read read) {
    QList<T> out;
    // toArray yields an empty array for null, a missing key or any other type, so the loop then
    // simply does not run.
    const QJsonArray items = value.toArray();
    out.reserve(items.size());
    // An entry that is not an object is read as an empty one, not skipped: an array of one object
    // and the number 5 gives two items, the second with the reader's defaults. The list thus keeps
    // the array's length and order.
    for (const QJsonValue& v : items)
        out.append(read(v.toObject()));
    return out;
}

QJsonObject toJson(const PaperResult& paper) {
    QJsonObject o{{u"code"_s, paper.code}, {u"name"_s, paper.name}, {u"pct"_s, paper.pct}};
    if (paper.description)
        o.insert(u"description"_s, *paper.description);
    return o;
}

PaperResult paperFromJson(const QJsonObject& o) {
    PaperResult p{o.value(u"code"_s).toString(), o.value(u"name"_s).toString(),
                  o.value(u"pct"_s).toDouble(), std::nullopt};
    // The type check keeps a missing description unset, whereas one present but empty is read as
    // an empty string.
    if (o.value(u"description"_s).isString())
        p.description = o.value(u"description"_s).toString();
    return p;
}

QJsonObject toJson(const SubjectTermResult& s) {
    QJsonObject o{{u"subjectId"_s, s.subjectId},
                  {u"subjectName"_s, s.subjectName},
                  {u"pct"_s, optionalNumber(s.pct)},
                  {u"grade"_s, s.grade ? QJsonValue(toJson(*s.grade)) : QJsonValue()},
                  {u"teacherId"_s, s.teacherId},
                  {u"teacherName"_s, s.teacherName},
                  {u"assessmentsCounted"_s, s.assessmentsCounted}};
    // An engaged but empty list is written as an empty array, and only an unset one drops the key,
    // so the two stay distinct when read back.
    if (s.papers) {
        QJsonArray papers;
        for (const PaperResult& p : *s.papers)
            papers.append(toJson(p));
        o.insert(u"papers"_s, papers);
    }
    return o;
}

SubjectTermResult subjectFromJson(const QJsonObject& o) {
    SubjectTermResult s;
    s.subjectId = o.value(u"subjectId"_s).toString();
    s.subjectName = o.value(u"subjectName"_s).toString();
    s.pct = optionalNumberOf(o.value(u"pct"_s));
    if (o.value(u"grade"_s).isObject())
        s.grade = gradeResultFromJson(o.value(u"grade"_s).toObject());
    s.teacherId = o.value(u"teacherId"_s).toString();
    s.teacherName = o.value(u"teacherName"_s).toString();
    // toInt gives 0 for a missing value and also for a number that is not whole, such as 2.5.
    s.assessmentsCounted = o.value(u"assessmentsCounted"_s).toInt();
    // Without this check listOf would turn a missing key into an empty list, and a subject without
    // papers would look like one with zero of them.
    if (o.value(u"papers"_s).isArray())
        s.papers = listOf<PaperResult>(o.value(u"papers"_s), paperFromJson);
    return s;
}

// The identity fields go into a nested student object with the percentage beside it, although the
// struct is flat; standingFromJson undoes the same nesting.
QJsonObject toJson(const SubjectStanding& s) {
    return {{u"student"_s, QJsonObject{{u"id"_s, s.studentId},
                                       {u"name"_s, s.name},
                                       {u"admissionNo"_s, s.admissionNo},
                                       {u"streamName"_s, s.streamName}}},
            {u"pct"_s, s.pct}};
}

// Takes the raw value rather than an object, because toObject would turn null into an empty object
// and hide that there is no standing. An object lacking its inner keys still yields a standing,
// with empty texts and 0.
std::optional<SubjectStanding> standingFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonObject student = o.value(u"student"_s).toObject();
    return SubjectStanding{student.value(u"id"_s).toString(), student.value(u"name"_s).toString(),
                           student.value(u"admissionNo"_s).toString(),
                           student.value(u"streamName"_s).toString(), o.value(u"pct"_s).toDouble()};
}

} // namespace

QJsonObject toJson(const GradeResult& grade) {
    QJsonObject o{{u"grade"_s, grade.grade}, {u"remark"_s, grade.remark}};
    // The key appears only when points are set, so a grade without points differs from one worth
    // 0.
    if (grade.points)
        o.insert(u"points"_s, *grade.points);
    return o;
}

GradeResult gradeResultFromJson(const QJsonObject& o) {
    GradeResult g{o.value(u"grade"_s).toString(), o.value(u"remark"_s).toString(), std::nullopt};
    if (o.value(u"points"_s).isDouble())
        g.points = o.value(u"points"_s).toInt();
    return g;
}

QJsonObject toJson(const StudentTermResult& r) {
    QJsonArray subjects;
    for (const SubjectTermResult& s : r.subjects)
        subjects.append(toJson(s));
    // Positions and group sizes travel with the record, so a reader holding a single student can
    // show the rank without the rest of the class.
    return {{u"studentId"_s, r.studentId},
            {u"studentName"_s, r.studentName},
            {u"admissionNo"_s, r.admissionNo},
            {u"className"_s, r.className},
            {u"streamName"_s, r.streamName},
            {u"subjects"_s, subjects},
            {u"total"_s, r.total},
            {u"mean"_s, r.mean},
            {u"meanGrade"_s, toJson(r.meanGrade)},
            {u"positionInStream"_s, r.positionInStream},
            {u"streamSize"_s, r.streamSize},
            {u"positionInClass"_s, r.positionInClass},
            {u"classSize"_s, r.classSize}};
}

// Keeps the list's order, which for a class is its ranking.
QJsonArray toJsonArray(const QList<StudentTermResult>& results) {
    QJsonArray out;
    for (const StudentTermResult& r : results)
        out.append(toJson(r));
    return out;
}

StudentTermResult studentTermResultFromJson(const QJsonObject& o) {
    StudentTermResult r;
    r.studentId = o.value(u"studentId"_s).toString();
    r.studentName = o.value(u"studentName"_s).toString();
    r.admissionNo = o.value(u"admissionNo"_s).toString();
    r.className = o.value(u"className"_s).toString();
    r.streamName = o.value(u"streamName"_s).toString();
    r.subjects = listOf<SubjectTermResult>(o.value(u"subjects"_s), subjectFromJson);
    r.total = o.value(u"total"_s).toDouble();
    r.mean = o.value(u"mean"_s).toDouble();
    // A missing mean grade reads as a grade with empty texts and no points, since this field is
    // not optional.
    r.meanGrade = gradeResultFromJson(o.value(u"meanGrade"_s).toObject());
    r.positionInStream = o.value(u"positionInStream"_s).toInt();
    r.streamSize = o.value(u"streamSize"_s).toInt();
    r.positionInClass = o.value(u"positionInClass"_s).toInt();
    r.classSize = o.value(u"classSize"_s).toInt();
    return r;
}

QList<StudentTermResult> studentTermResultsFromJson(const QJsonArray& a) {
    // The array converts implicitly to the QJsonValue that listOf expects and is unpacked again
    // there.
    return listOf<StudentTermResult>(a, studentTermResultFromJson);
}

QJsonObject toJson(const SubjectMean& m) {
    return {{u"subjectId"_s, m.subjectId},
            {u"subjectName"_s, m.subjectName},
            {u"mean"_s, m.mean},
            {u"grade"_s, toJson(m.grade)},
            {u"teacherNames"_s, textArray(m.teacherNames)}};
}

SubjectMean subjectMeanFromJson(const QJsonObject& o) {
    // The values fill SubjectMean by position, so their order here must follow the order of its
    // members.
    return {o.value(u"subjectId"_s).toString(), o.value(u"subjectName"_s).toString(),
            o.value(u"mean"_s).toDouble(), gradeResultFromJson(o.value(u"grade"_s).toObject()),
            textsOf(o.value(u"teacherNames"_s))};
}

// The lists arrive already sorted from classResults, and their array order is what carries the
// ranking. Each student is written in full, subjects and papers included.
QJsonObject toJson(const ClassResults& c) {
    QJsonArray means;
    for (const SubjectMean& m : c.subjectMeans)
        means.append(toJson(m));
    QJsonArray streams;
    for (const StreamComparison& s : c.streamComparison)
        streams.append(QJsonObject{{u"streamId"_s, s.streamId},
                                   {u"streamName"_s, s.streamName},
                                   {u"mean"_s, s.mean},
                                   {u"students"_s, s.students}});
    return {{u"classId"_s, c.classId},        {u"className"_s, c.className},
            {u"classMean"_s, c.classMean},    {u"subjectMeans"_s, means},
            {u"streamComparison"_s, streams}, {u"students"_s, toJsonArray(c.students)}};
}

ClassResults classResultsFromJson(const QJsonObject& o) {
    ClassResults c;
    c.classId = o.value(u"classId"_s).toString();
    c.className = o.value(u"className"_s).toString();
    // Read as stored rather than derived from the students below, so the two agree only as far as
    // the JSON does.
    c.classMean = o.value(u"classMean"_s).toDouble();
    c.subjectMeans = listOf<SubjectMean>(o.value(u"subjectMeans"_s), subjectMeanFromJson);
    c.streamComparison =
        listOf<StreamComparison>(o.value(u"streamComparison"_s), [](const QJsonObject& s) {
            // Filled by position: the values must follow the member order of StreamComparison,
            // where swapping the two texts would still compile.
            return StreamComparison{s.value(u"streamId"_s).toString(),
                                    s.value(u"streamName"_s).toString(),
                                    s.value(u"mean"_s).toDouble(), s.value(u"students"_s).toInt()};
        });
    c.students = studentTermResultsFromJson(o.value(u"students"_s).toArray());
    return c;
}

QJsonObject toJson(const SubjectClassResults& s) {
    // An array of grade and count pairs, because a QJsonObject keyed by grade would sort its keys
    // and lose the order of the bands.
    QJsonArray distribution;
    for (const GradeCount& g : s.distribution)
        distribution.append(QJsonObject{{u"grade"_s, g.grade}, {u"count"_s, g.count}});
    // best and worst are written as null when nobody has a percentage, so both keys are present in
    // any case.
    return {{u"subjectId"_s, s.subjectId},
            {u"subjectName"_s, s.subjectName},
            {u"mean"_s, s.mean},
            {u"grade"_s, toJson(s.grade)},
            {u"teacherNames"_s, textArray(s.teacherNames)},
            {u"studentsWithMarks"_s, s.studentsWithMarks},
            {u"studentsTotal"_s, s.studentsTotal},
            {u"best"_s, s.best ? QJsonValue(toJson(*s.best)) : QJsonValue()},
            {u"worst"_s, s.worst ? QJsonValue(toJson(*s.worst)) : QJsonValue()},
            {u"distribution"_s, distribution}};
}

SubjectClassResults subjectClassResultsFromJson(const QJsonObject& o) {
    SubjectClassResults s;
    s.subjectId = o.value(u"subjectId"_s).toString();
    s.subjectName = o.value(u"subjectName"_s).toString();
    s.mean = o.value(u"mean"_s).toDouble();
    s.grade = gradeResultFromJson(o.value(u"grade"_s).toObject());
    s.teacherNames = textsOf(o.value(u"teacherNames"_s));
    s.studentsWithMarks = o.value(u"studentsWithMarks"_s).toInt();
    s.studentsTotal = o.value(u"studentsTotal"_s).toInt();
    // Null or a missing key leaves the standing unset, the state of a subject without marks.
    s.best = standingFromJson(o.value(u"best"_s));
    s.worst = standingFromJson(o.value(u"worst"_s));
    // Bands with a count of 0 are kept like the others, so the distribution regains all the
    // entries written.
    s.distribution = listOf<GradeCount>(o.value(u"distribution"_s), [](const QJsonObject& g) {
        return GradeCount{g.value(u"grade"_s).toString(), g.value(u"count"_s).toInt()};
    });
    return s;
}

QJsonObject toJson(const TeacherPerformance& t) {
    QJsonArray allocations;
    for (const AllocationPerformance& a : t.allocations)
        allocations.append(QJsonObject{{u"subjectId"_s, a.subjectId},
                                       {u"subjectName"_s, a.subjectName},
                                       {u"streamName"_s, a.streamName},
                                       {u"mean"_s, optionalNumber(a.mean)},
                                       {u"studentsWithMarks"_s, a.studentsWithMarks}});
    QJsonArray trend;
    for (const TermTrendPoint& p : t.termTrend)
        trend.append(QJsonObject{{u"termId"_s, p.termId},
                                 {u"termLabel"_s, p.termLabel},
                                 {u"mean"_s, optionalNumber(p.mean)}});
    return {{u"staffId"_s, t.staffId},
            {u"staffName"_s, t.staffName},
            {u"overallMean"_s, optionalNumber(t.overallMean)},
            {u"allocations"_s, allocations},
            {u"termTrend"_s, trend}};
}

TeacherPerformance teacherPerformanceFromJson(const QJsonObject& o) {
    TeacherPerformance t;
    t.staffId = o.value(u"staffId"_s).toString();
    t.staffName = o.value(u"staffName"_s).toString();
    // Taken from its own key, not averaged again from the allocations.
    t.overallMean = optionalNumberOf(o.value(u"overallMean"_s));
    t.allocations =
        listOf<AllocationPerformance>(o.value(u"allocations"_s), [](const QJsonObject& a) {
            return AllocationPerformance{
                a.value(u"subjectId"_s).toString(), a.value(u"subjectName"_s).toString(),
                a.value(u"streamName"_s).toString(), optionalNumberOf(a.value(u"mean"_s)),
                a.value(u"studentsWithMarks"_s).toInt()};
        });
    // Points keep the array's order, and a term without a mean keeps its place in the trend with
    // the mean unset.
    t.termTrend = listOf<TermTrendPoint>(o.value(u"termTrend"_s), [](const QJsonObject& p) {
        return TermTrendPoint{p.value(u"termId"_s).toString(), p.value(u"termLabel"_s).toString(),
                              optionalNumberOf(p.value(u"mean"_s))};
    });
    return t;
}

} // namespace kitabora
