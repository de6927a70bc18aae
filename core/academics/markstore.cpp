/*
 * Stores marks compactly: each distinct text is kept once and rows refer to it by number, with -1
 * for an absent text. `markRowOf` packs a `Mark` into a row and `markIdOf` rebuilds its id, so the
 * usual ids need no text of their own. `rowRuns` groups neighbouring rows of one sheet for readers
 * and caches the result.
 */
#include "core/academics/markstore.h"

#include "core/util/hash.h"

using namespace Qt::StringLiterals;

namespace kitabora {

std::size_t qHash(MarkStore::TextKey key, std::size_t seed) noexcept {
    return quickHash(key.text.data(), std::size_t(key.text.size()) * sizeof(QChar), seed);
}

qint32 MarkStore::intern(const QString& text) {
    const auto it = textIndex.constFind({text});
    if (it != textIndex.cend())
        return *it;
    const auto index = qint32(texts.size());
    texts.append(text);
    // The key is built from the stored copy, so it does not depend on how long the caller's string
    // lives.
    textIndex.insert({texts.constLast()}, index);
    return index;
}

qint32 MarkStore::find(const QString& text) const {
    // Never adds the text, so a lookup leaves the table unchanged; -1 means no row can refer to
    // it.
    return textIndex.value({text}, -1);
}

const std::vector<MarkRowRun>& rowRuns(const MarkStore& store) {
    MarkStore::RunCache& cache = store.runCache;
    // Every write raises the version; the rows' own place and count are
    // checked as well, so that a copy changed apart from this one never
    // reads runs of other rows.
    if (cache.version == store.version && cache.rows == store.rows.constData() &&
        cache.rowCount == store.rows.size())
        return cache.runs;
    cache.runs.clear();
    const MarkRow* rows = store.rows.constData();
    for (qsizetype i = 0; i < store.rows.size(); ++i) {
        const MarkRow& row = rows[i];
        if (!cache.runs.empty()) {
            MarkRowRun& last = cache.runs.back();
            if (last.school == row.school && last.assessment == row.assessment &&
                last.subject == row.subject) {
                // Ends are exclusive: three maths rows followed by two English ones give 0 to 3
                // and 3 to 5. Only neighbours are joined, so the same school, assessment and
                // subject may appear in several runs.
                last.end = i + 1;
                continue;
            }
        }
        cache.runs.push_back({row.school, row.assessment, row.subject, i, i + 1});
    }
    cache.version = store.version;
    cache.rows = rows;
    cache.rowCount = store.rows.size();
    return cache.runs;
}

QString MarkStore::text(qint32 index) const {
    return index < 0 ? QString() : texts.at(index);
}

QString markIdOf(const MarkStore& st, const MarkRow& row) {
    if (row.id >= 0)
        return st.text(row.id);
    QString id = u"mark-"_s + st.text(row.assessment) + u'-';
    if (row.stream >= 0)
        id += st.text(row.stream) + u'-';
    id += st.text(row.subject) + u'-' + st.text(row.student);
    if (row.paper >= 0)
        id += u'-' + st.text(row.paper);
    return id;
}

MarkRow markRowOf(MarkStore& st, const Mark& m) {
    MarkRow row;
    row.score = m.score;
    row.school = st.intern(m.schoolId);
    row.assessment = st.intern(m.assessmentId);
    row.subject = st.intern(m.subjectId);
    row.student = st.intern(m.studentId);
    // An empty paper code is no paper code: the single mark of the assessment.
    row.paper = m.paperCode && !m.paperCode->isEmpty() ? st.intern(*m.paperCode) : -1;
    row.enteredBy = st.intern(m.enteredBy);
    row.enteredAt = st.intern(m.enteredAt);
    row.editedAt = m.editedAt ? st.intern(*m.editedAt) : -1;
    // Keep only the part of the id that the parts do not already give.
    const QString derived = markIdOf(st, row);
    if (derived == m.id)
        return row;
    const QString head = u"mark-"_s + m.assessmentId + u'-';
    const QString tail = derived.mid(head.size() - 1);
    // Recognises an id with one extra part after the assessment. For A1, MATH and P7 the tail is
    // "-MATH-P7", so "mark-A1-S2-MATH-P7" leaves S2 as the stream. The strict size test demands a
    // non-empty middle; an id of another shape is stored whole.
    if (m.id.size() > head.size() + tail.size() && m.id.startsWith(head) && m.id.endsWith(tail)) {
        row.stream = st.intern(m.id.mid(head.size(), m.id.size() - head.size() - tail.size()));
        return row;
    }
    row.id = st.intern(m.id);
    return row;
}

} // namespace kitabora
