/*
 * Builds a fixed set of practice assessments for the two schools listed in
 * generatePracticeAssessments, which walks school, subject, allocation and term in that order.
 * Subjects are picked by name and allocations by subject id; each match then yields four
 * assessments per term, pairing a slot with the date at the same index. No clock or random source
 * is read here: the topic comes from a hash of the ids, so unchanged stores give the same list in
 * the same order.
 */
#include "core/academics/practice.h"

#include "core/academics/assessments.h"
#include "core/store/stores.h"
#include "core/util/hash.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct PracticeSchool {
    QString schoolId;
    QStringList subjectNames;
};

struct Slot {
    QString type;
    QString label;
};

QStringList topicsOf(const QString& subjectName) {
    if (subjectName == u"Mathematics")
        return {u"Algebra"_s, u"Fractions"_s, u"Geometry"_s, u"Quadratic Equations"_s,
                u"Probability"_s};
    if (subjectName == u"English")
        return {u"Comprehension"_s, u"Grammar"_s, u"Essay Writing"_s, u"Oral Literature"_s};
    if (subjectName == u"Kiswahili")
        return {u"Insha"_s, u"Ufahamu"_s, u"Sarufi"_s};
    if (subjectName == u"Chemistry")
        return {u"Acids & Bases"_s, u"Organic Chemistry"_s, u"The Mole"_s, u"Periodic Table"_s};
    if (subjectName == u"Science & Technology")
        return {u"Living Things"_s, u"Energy"_s, u"Matter"_s, u"Digital Devices"_s};
    // Any other subject still gets one topic, since practiceAssessment takes a remainder by the
    // list's size and an empty list would divide by zero.
    return {u"General Revision"_s};
}

// First-term practice falls in January to March, every other term's in May to July.
QStringList slotDates(const QString& termId) {
    if (termId.endsWith(u"-1"))
        return {u"2026-01-26"_s, u"2026-02-09"_s, u"2026-02-23"_s, u"2026-03-16"_s};
    return {u"2026-05-18"_s, u"2026-06-01"_s, u"2026-06-29"_s, u"2026-07-20"_s};
}

Assessment practiceAssessment(const TeachingAllocation& alloc, const Term& term, const Slot& slot,
                              const QString& date, int p, const QStringList& topics) {
    // The slot index p tells the two quizzes of a term apart. The teacher is not in the key, so
    // handing the allocation to someone else keeps its id and topic.
    const QString key =
        term.id + u"-"_s + alloc.streamId + u"-"_s + alloc.subjectId + u"-"_s + QString::number(p);
    // With five topics, a hash of 12 gives index 2, the third topic. Reordering or extending a
    // topic list therefore changes the topics of existing ids.
    const QString topic = topics.at(qsizetype(hashText(key) % std::uint32_t(topics.size())));
    Assessment a;
    a.id = u"ass-gen-"_s + key;
    a.schoolId = alloc.schoolId;
    a.termId = term.id;
    a.name = slot.label + u": "_s + topic;
    a.type = slot.type;
    a.weight = 0;
    a.maxScore = slot.type == u"homework" ? 20 : 30;
    a.isLocked = false;
    a.subjectId = alloc.subjectId;
    a.streamId = alloc.streamId;
    a.createdBy = alloc.staffId;
    a.date = date;
    // The term results engine skips assessments with this flag, so practice scores never reach a
    // report's means or positions.
    a.practiceOnly = true;
    a.topic = topic;
    return a;
}

} // namespace

QList<Assessment> generatePracticeAssessments(const Stores& stores) {
    const PracticeSchool schools[] = {
        {u"sch-nhh"_s, {u"Mathematics"_s, u"English"_s, u"Chemistry"_s}},
        {u"sch-mpa"_s, {u"Mathematics"_s, u"English"_s, u"Science & Technology"_s}},
    };
    // Kept in step with slotDates: entry p takes date p, and the loop below counts to 4 for both.
    const Slot slots[] = {{u"quiz"_s, u"Topic Quiz"_s},
                          {u"homework"_s, u"Homework"_s},
                          {u"quiz"_s, u"Topic Quiz"_s},
                          {u"CAT"_s, u"Practice CAT"_s}};

    QList<Assessment> out;
    for (const PracticeSchool& school : schools) {
        const QList<TeachingAllocation> allocations = teachingAllocations(stores, school.schoolId);
        const QList<Term> terms = termsOf(stores, school.schoolId);
        for (const Subject& subject : subjects(stores, school.schoolId)) {
            if (!school.subjectNames.contains(subject.name))
                continue;
            const QStringList topics = topicsOf(subject.name);
            for (const TeachingAllocation& alloc : allocations) {
                if (alloc.subjectId != subject.id)
                    continue;
                for (const Term& term : terms) {
                    if (term.number == 3)
                        continue;
                    const QStringList dates = slotDates(term.id);
                    for (int p = 0; p < 4; ++p)
                        out.append(
                            practiceAssessment(alloc, term, slots[p], dates.at(p), p, topics));
                }
            }
        }
    }
    return out;
}

} // namespace kitabora
