/*
 * Holds the rules for reading and changing assessments, which live in two lists of the
 * AssessmentStore: formal and teacher. The list queries build on assessments(), which fills in the
 * generated practice rows on first use, filters by school and term, and returns copies; a change
 * therefore has to go through the functions that take an id. Whether createdBy is set decides who
 * may touch a record: updateAssessment and removeAssessment need it set, setAssessmentLock needs
 * it unset.
 */
#include "core/academics/assessments.h"

#include "core/academics/practice.h"
#include "core/store/stores.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

std::optional<QString> trimmedTopic(const QString& topic) {
    const QString t = topic.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

namespace {

struct FormalSeed {
    const char16_t* id;
    const char16_t* termId;
    const char16_t* name;
    const char16_t* type;
    double weight;
    double maxScore;
    bool locked;
    const char16_t* date;
};

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Works on const Stores because the teacher list and the flag are mutable, which lets plain reads
// trigger the generation.
void ensurePractice(const Stores& stores) {
    const AssessmentStore& st = stores.assessments;
    // The flag stays false while the synthesiser is off, so switching it on later still generates
    // the rows at the next read.
    if (st.practiceGenerated || !st.synthesiserEnabled)
        return;
    // Set before the generator runs, so that a read of the assessments from inside it would return
    // at the check above instead of recursing.
    st.practiceGenerated = true;
    // Rows created before the generation keep their place behind the generated ones.
    st.teacher = generatePracticeAssessments(stores) + st.teacher;
}

// The assessment collection: the formal list, then the teacher list.
std::array<const QList<Assessment>*, 2> collection(const Stores& stores) {
    return {&stores.assessments.formal, &stores.assessments.teacher};
}

bool inTerm(const Assessment& a, const std::optional<QString>& termId) {
    return !termId || a.termId == *termId;
}

// The record a mutator may change: a teacher-created assessment in either list
// (a loaded payload may carry teacher-created ones among the formal rows).
Assessment* teacherCreated(Stores& stores, const QString& id) {
    // The first record with the id decides: if it is formal, the result is null and the search
    // ends. The pointer leads into the list itself, so use it before anything is added to or
    // removed from that list.
    for (QList<Assessment>* list : {&stores.assessments.formal, &stores.assessments.teacher})
        for (Assessment& a : *list)
            if (a.id == id)
                return a.createdBy ? &a : nullptr;
    return nullptr;
}

} // namespace

QList<Assessment> demonstrationAssessments() {
    // Past terms are closed; the current term's sheets are still open.
    const FormalSeed seeds[] = {
        {u"ass-nhh-t3-25-mid", u"term-nhh-25-3", u"Mid-Term Exam", u"midterm", 15, 100, true,
         u"2025-10-06"},
        {u"ass-nhh-t3-25-end", u"term-nhh-25-3", u"End-Term Exam", u"endterm", 70, 100, true,
         u"2025-11-10"},
        {u"ass-nhh-t1-cat", u"term-nhh-26-1", u"CAT 1", u"CAT", 15, 30, true, u"2026-02-16"},
        {u"ass-nhh-t1-mid", u"term-nhh-26-1", u"Mid-Term Exam", u"midterm", 15, 100, true,
         u"2026-02-26"},
        {u"ass-nhh-t1-end", u"term-nhh-26-1", u"End-Term Exam", u"endterm", 70, 100, true,
         u"2026-03-30"},
        {u"ass-nhh-t2-cat", u"term-nhh-26-2", u"CAT 1", u"CAT", 15, 30, false, u"2026-06-03"},
        {u"ass-nhh-t2-mid", u"term-nhh-26-2", u"Mid-Term Exam", u"midterm", 15, 100, false,
         u"2026-06-22"},
        {u"ass-nhh-t2-end", u"term-nhh-26-2", u"End-Term Exam", u"endterm", 70, 100, false,
         u"2026-08-05"},
        {u"ass-mpa-t3-25-end", u"term-mpa-25-3", u"End-Term Exam", u"endterm", 70, 100, true,
         u"2025-11-10"},
        {u"ass-mpa-t1-prj", u"term-mpa-26-1", u"Project", u"project", 30, 50, true, u"2026-03-06"},
        {u"ass-mpa-t1-end", u"term-mpa-26-1", u"End-Term Exam", u"endterm", 70, 100, true,
         u"2026-03-30"},
        {u"ass-mpa-t2-prj", u"term-mpa-26-2", u"Project", u"project", 30, 50, false, u"2026-07-01"},
        {u"ass-mpa-t2-end", u"term-mpa-26-2", u"End-Term Exam", u"endterm", 70, 100, false,
         u"2026-08-05"},
    };
    QList<Assessment> out;
    for (const FormalSeed& f : seeds) {
        const QString id = s(f.id);
        Assessment a;
        a.id = id;
        // The school is cut out of the id: "ass-nhh-t1-cat" has "nhh" at positions 4 to 6, giving
        // "sch-nhh". A new seed must keep that id layout. createdBy and subjectId stay unset,
        // which makes these rows formal and open to every subject.
        a.schoolId = u"sch-"_s + id.mid(4, 3);
        a.termId = s(f.termId);
        a.name = s(f.name);
        a.type = s(f.type);
        a.weight = f.weight;
        a.maxScore = f.maxScore;
        a.isLocked = f.locked;
        a.date = s(f.date);
        out.append(a);
    }
    return out;
}

QList<Assessment> assessments(const Stores& stores, const QString& schoolId,
                              const std::optional<QString>& termId) {
    ensurePractice(stores);
    QList<Assessment> out;
    for (const QList<Assessment>* list : collection(stores))
        for (const Assessment& a : *list)
            if (a.schoolId == schoolId && inTerm(a, termId))
                out.append(a);
    return out;
}

QList<Assessment> formalAssessments(const Stores& stores, const QString& schoolId,
                                    const std::optional<QString>& termId) {
    QList<Assessment> out;
    for (const Assessment& a : assessments(stores, schoolId, termId))
        if (!a.createdBy)
            out.append(a);
    return out;
}

QList<Assessment> assessmentsForAllocation(const Stores& stores, const QString& schoolId,
                                           const QString& termId, const QString& subjectId,
                                           const QString& streamId) {
    QList<Assessment> out;
    // An assessment without a subject fits every allocation of the term. One with a subject must
    // match both subject and stream, and an unset stream equals no id.
    for (const Assessment& a : assessments(stores, schoolId, termId))
        if (!a.subjectId || (*a.subjectId == subjectId && a.streamId == streamId))
            out.append(a);
    return out;
}

QList<Assessment> assessmentsCreatedBy(const Stores& stores, const QString& schoolId,
                                       const QString& staffId, const QString& termId) {
    QList<Assessment> out;
    // An unset createdBy never equals a staff id, not even an empty one, so formal assessments
    // drop out here.
    for (const Assessment& a : assessments(stores, schoolId, termId))
        if (a.createdBy == staffId)
            out.append(a);
    return out;
}

// Looks through both lists regardless of school or term; if an id occurred twice, the formal
// list's record would win.
std::optional<Assessment> assessmentById(const Stores& stores, const QString& id) {
    ensurePractice(stores);
    for (const QList<Assessment>* list : collection(stores))
        for (const Assessment& a : *list)
            if (a.id == id)
                return a;
    return std::nullopt;
}

QStringList assessmentTopics(const Stores& stores, const QString& schoolId,
                             const QString& subjectId) {
    QStringList topics;
    // No term is passed, so topics from all terms are gathered. Duplicates are found by exact
    // text: "Algebra" and "algebra" both stay.
    for (const Assessment& a : assessments(stores, schoolId))
        if (a.subjectId == subjectId && a.topic && !a.topic->trimmed().isEmpty() &&
            !topics.contains(*a.topic))
            topics.append(*a.topic);
    // A fixed locale keeps the suggestion order the same on every machine.
    const QCollator collator(QLocale(QLocale::English, QLocale::Kenya));
    // Topics that the collator ranks as equal keep the order in which they were first met.
    std::stable_sort(topics.begin(), topics.end(), [&collator](const QString& x, const QString& y) {
        return collator.compare(x, y) < 0;
    });
    return topics;
}

bool isPapered(const Assessment& assessment) {
    // An unset practiceOnly counts as false, so a formal end-term exam is papered.
    return (assessment.type == u"endterm" || assessment.type == u"mock") &&
           !assessment.practiceOnly.value_or(false);
}

std::optional<double> assessmentPercent(const QList<SubjectPaper>& papers, double maxScore,
                                        const MarkLookup& lookup) {
    // Translates the index into a paper code, with -1 becoming the empty code. For papers of
    // maxScore 80 and 40 with weights 60 and 40, marks of 60 and 20 give (75 × 60 + 50 × 40) / 100
    // = 65. Without the second mark only the first paper counts, giving 75.
    return assessmentPercentWith(papers, maxScore, [&](qsizetype i) {
        return lookup(i < 0 ? QString() : papers.at(i).code);
    });
}

bool setAssessmentLock(Stores& stores, const QString& id, bool locked) {
    // Teacher-created assessments are never locked school-wide.
    for (Assessment& a : stores.assessments.formal)
        if (a.id == id && !a.createdBy) {
            // True means that the assessment was found, even if its lock already had this value.
            a.isLocked = locked;
            return true;
        }
    return false;
}

Assessment createAssessment(Stores& stores, const AssessmentDraft& draft) {
    ensurePractice(stores);
    AssessmentStore& st = stores.assessments;
    Assessment a;
    // The counter is raised before use and shared by all schools: from 0, the first two ids end in
    // 1 and 2 even if the schools differ. Removing an assessment does not lower it, so its number
    // is not handed out again.
    a.id = u"ass-cust-"_s + draft.schoolId + u"-"_s + QString::number(++st.customCounter);
    a.schoolId = draft.schoolId;
    a.termId = draft.termId;
    a.name = draft.name;
    a.type = draft.type;
    // A practice-only assessment weighs 0 whatever the draft says; updateAssessment keeps the same
    // rule.
    a.weight = draft.practiceOnly ? 0 : draft.weight;
    a.maxScore = draft.maxScore;
    a.isLocked = false;
    // An empty date counts as none, so the field stays unset.
    if (draft.date && !draft.date->isEmpty())
        a.date = draft.date;
    a.subjectId = draft.subjectId;
    a.streamId = draft.streamId;
    a.createdBy = draft.createdBy;
    a.practiceOnly = draft.practiceOnly;
    a.topic = trimmedTopic(draft.topic);
    st.teacher.append(a);
    return a;
}

bool updateAssessment(Stores& stores, const QString& id, const AssessmentChanges& changes) {
    ensurePractice(stores);
    Assessment* a = teacherCreated(stores, id);
    if (!a)
        return false;
    if (changes.termId)
        a->termId = *changes.termId;
    if (changes.name)
        a->name = *changes.name;
    if (changes.type)
        a->type = *changes.type;
    if (changes.maxScore)
        a->maxScore = *changes.maxScore;
    if (changes.weight)
        a->weight = *changes.weight;
    if (changes.subjectId)
        a->subjectId = changes.subjectId;
    if (changes.streamId)
        a->streamId = changes.streamId;
    if (changes.date)
        a->date = changes.date->isEmpty() ? std::nullopt : changes.date;
    if (changes.practiceOnly)
        a->practiceOnly = changes.practiceOnly;
    if (changes.topic)
        a->topic = changes.topic;
    // Checked after the changes are merged, so the resulting flag counts: sending only weight 20
    // to a practice-only assessment still leaves 0. Switching practiceOnly off does not bring an
    // earlier weight back; the caller has to send one.
    if (a->practiceOnly.value_or(false))
        a->weight = 0;
    // Runs on every update, so a blank topic is cleared even when the change did not mention it.
    a->topic = a->topic ? trimmedTopic(*a->topic) : std::nullopt;
    return true;
}

bool removeAssessment(Stores& stores, const QString& id) {
    // Generating first lets a practice assessment be removed before anything has read the list. As
    // the flag is then set, later reads do not bring it back.
    ensurePractice(stores);
    for (QList<Assessment>* list : {&stores.assessments.formal, &stores.assessments.teacher}) {
        const auto it = std::find_if(list->begin(), list->end(),
                                     [&id](const Assessment& a) { return a.id == id; });
        if (it == list->end())
            continue;
        // A formal match ends the search with nothing removed; the teacher list is not tried.
        if (!it->createdBy)
            return false;
        list->erase(it);
        return true;
    }
    return false;
}

} // namespace kitabora
