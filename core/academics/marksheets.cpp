/*
 * Groups one school's mark rows into sheets in order to fingerprint them, copy them out or replace
 * them. A row does not record its student's current stream, so SheetIndex works it out from the
 * register and gives each row a numeric code that is cheap to compare. The digest, read and
 * replace functions each first have markStore build the store, then make one pass over the rows
 * and handle the submissions separately. The text form of a sheet key is made about once per code,
 * not once per row.
 */
#include "core/academics/marksheets.h"

#include "core/academics/marks.h"
#include "core/store/stores.h"

#include <QSet>
#include <bit>
#include <cstring>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// 64-bit FNV-1a: the 32-bit hash of the synthesisers would let two of a
// large school's thousands of sheets look alike too often.
quint64 hash64(QStringView text) {
    quint64 h = 14695981039346656037ull;
    for (const QChar unit : text) {
        // Takes in a whole UTF-16 unit at a time, so the result differs from FNV-1a run over the
        // same text's bytes.
        h ^= unit.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

// Spreads one value over all 64 bits, so that sums of many hashes do not
// cancel out.
quint64 mixed(quint64 x) {
    // Each step can be undone, so two different inputs never give the same output. Zero maps to
    // zero, which is why combined starts from a non-zero value.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

quint64 combined(std::initializer_list<quint64> parts) {
    // Each part is mixed into the running value before the next, so the order of the parts
    // matters: the same text as student and as paper counts differently.
    quint64 h = 0x9e3779b97f4a7c15ull;
    for (const quint64 p : parts)
        h = mixed(h ^ p);
    return h;
}

quint64 scoreBits(double score) {
    // 0 and -0 are the same score.
    return score == 0 ? 0 : std::bit_cast<quint64>(score);
}

quint64 optionalHash(const std::optional<QString>& text) {
    // An absent text gets a fixed number of its own, different from the hash of an empty text, so
    // absent and "" change the digest differently.
    return text ? hash64(*text) : 0x5bd1e995ull;
}

quint64 submissionHash(const MarkSubmission& s) {
    // The school and the sheet's key are left out because the digest is already stored under them.
    // Unlocking a sheet changes status and so its digest, even when no mark has changed.
    return combined({hash64(s.id), hash64(s.staffId), hash64(s.submittedAt), hash64(s.status),
                     optionalHash(s.unlockedBy), optionalHash(s.unlockedAt), 0x7375626dull});
}

SheetKey keyOfSubmission(const MarkSubmission& s) {
    return {s.assessmentId, s.subjectId, s.streamId};
}

bool sheetHasSubmission(const QList<MarkSheet>& sheets, const SheetKey& key) {
    return std::any_of(sheets.cbegin(), sheets.cend(), [&key](const MarkSheet& sheet) {
        return sheet.key == key && sheet.submission;
    });
}

// The sheet of every row of one school, worked out on the store's text
// indexes: a row's sheet is (assessment, subject, its student's stream).
class SheetIndex {
public:
    // The index is a snapshot: it knows the streams and the text table as they are now, and keeps
    // a reference to the store, which must outlive it.
    SheetIndex(const Stores& stores, const MarkStore& st, const QString& schoolId)
        : m_store(st)
        , m_school(st.find(schoolId)) {
        const QHash<QString, QString> streams = studentStreamIds(stores, schoolId);
        m_streamOfText.fill(-1, st.texts.size());
        for (auto it = streams.cbegin(); it != streams.cend(); ++it) {
            // A student whose id is not in the text table has no rows, so there is nothing to
            // index.
            const qint32 student = st.find(it.key());
            if (student < 0)
                continue;
            qint32 slot = qint32(m_streams.indexOf(it.value()));
            if (slot < 0) {
                slot = qint32(m_streams.size());
                m_streams.append(it.value());
            }
            m_streamOfText[student] = slot;
        }
    }

    // m_school is -1 when the store has never seen the school's id; then no row matches, not even
    // one whose school is still the default -1.
    bool ofSchool(const MarkRow& row) const { return m_school >= 0 && row.school == m_school; }

    // A key of plain numbers for the hot loops.
    quint64 code(const MarkRow& row) const {
        // Texts added after the index was built lie beyond the list and count as having no stream.
        const qint32 stream =
            row.student < m_streamOfText.size() ? m_streamOfText[row.student] : -1;
        // Assessment 3, subject 5 and stream slot 2 give (3 << 40) ^ (5 << 20) ^ 3. The parts do
        // not overlap while the subject index and the slot plus one stay below 1048576 and the
        // assessment index below 16777216. The slot is raised by one so that -1 becomes 0.
        return (quint64(quint32(row.assessment)) << 40) ^ (quint64(quint32(row.subject)) << 20) ^
               quint64(quint32(stream + 1));
    }

    SheetKey key(const MarkRow& row) const {
        const qint32 stream =
            row.student < m_streamOfText.size() ? m_streamOfText[row.student] : -1;
        return {m_store.text(row.assessment), m_store.text(row.subject),
                stream < 0 ? QString() : m_streams.at(stream)};
    }

private:
    const MarkStore& m_store;
    qint32 m_school;
    // Indexed by a student's number in the text table; holds a position in m_streams, or -1.
    QList<qint32> m_streamOfText;
    QStringList m_streams;
};

} // namespace

QHash<QString, QString> studentStreamIds(const Stores& stores, const QString& schoolId) {
    QHash<QString, QString> streamOfName;
    // When two streams share a name, the first one listed gives the id.
    for (const Stream& s : streamsOf(stores, schoolId))
        if (!streamOfName.contains(s.name))
            streamOfName.insert(s.name, s.id);
    QHash<QString, QString> out;
    for (const Student& s : studentsOf(stores, schoolId))
        out.insert(s.id, streamOfName.value(s.stream));
    return out;
}

QHash<SheetKey, SheetDigest> markSheetDigests(const Stores& stores, const QString& schoolId) {
    const MarkStore& st = markStore(stores);
    const SheetIndex sheets(stores, st, schoolId);
    // Each text's hash once: rows repeat a few thousand texts.
    QList<quint64> textHash;
    // Digests are built from the texts, not their numbers, because two stores holding the same
    // marks may have numbered their texts in a different order.
    textHash.reserve(st.texts.size());
    for (const QString& t : st.texts)
        textHash.append(hash64(t));
    const auto hashOf = [&textHash](qint32 index) {
        return index < 0 ? 0x5bd1e995ull : textHash.at(index);
    };

    struct Sum {
        // Any row of the group will do to recover the text key afterwards; the pointer holds
        // because the rows do not change during this function.
        const MarkRow* first = nullptr;
        SheetDigest digest;
    };
    // The mark hashes of a group are added up: unsigned addition wraps without harm and ignores
    // order, and two identical marks do not cancel out as they would with XOR.
    QHash<quint64, Sum> byCode;
    for (const MarkRow& row : st.rows) {
        if (!sheets.ofSchool(row))
            continue;
        Sum& sum = byCode[sheets.code(row)];
        if (!sum.first)
            sum.first = &row;
        ++sum.digest.marks;
        // A row's id is its own text, or follows from the stream and the
        // other parts: the same mark always makes the same row.
        sum.digest.hash += combined({hashOf(row.student), hashOf(row.paper), scoreBits(row.score),
                                     hashOf(row.enteredBy), hashOf(row.enteredAt),
                                     hashOf(row.editedAt), hashOf(row.stream), hashOf(row.id)});
    }
    QHash<SheetKey, SheetDigest> out;
    out.reserve(byCode.size());
    for (const Sum& sum : std::as_const(byCode))
        out.insert(sheets.key(*sum.first), sum.digest);
    // The [] operator creates an entry with zero marks, so a sheet that has only a submission
    // still appears.
    for (const MarkSubmission& s : st.submissions)
        if (s.schoolId == schoolId)
            out[keyOfSubmission(s)].hash += submissionHash(s);
    return out;
}

QList<MarkSheet> markSheets(const Stores& stores, const QString& schoolId,
                            const QList<SheetKey>& keys) {
    const MarkStore& st = markStore(stores);
    const SheetIndex sheets(stores, st, schoolId);
    // Maps each key to its place in the result. Keys A, B, A give two sheets, A then B, and both
    // exist before any row is read, so a sheet without marks stays in the list.
    QHash<SheetKey, qsizetype> wanted;
    QList<MarkSheet> out;
    for (const SheetKey& k : keys)
        if (!wanted.contains(k)) {
            wanted.insert(k, out.size());
            out.append({k, {}, std::nullopt});
        }
    // Rows of a sheet that is not wanted are told apart by their numbers alone.
    QHash<quint64, qsizetype> byCode;
    QSet<quint64> unwanted;
    for (const MarkRow& row : st.rows) {
        if (!sheets.ofSchool(row))
            continue;
        const quint64 code = sheets.code(row);
        if (unwanted.contains(code))
            continue;
        auto at = byCode.constFind(code);
        if (at == byCode.cend()) {
            // Reached once per code; the answer is remembered in byCode or unwanted, which spares
            // later rows the text lookups.
            const auto found = wanted.constFind(sheets.key(row));
            if (found == wanted.cend()) {
                unwanted.insert(code);
                continue;
            }
            at = byCode.insert(code, *found);
        }
        out[*at].marks.append(markFromRow(st, row));
    }
    // If the store holds several submissions of one sheet, the first is returned.
    for (const MarkSubmission& s : st.submissions)
        if (s.schoolId == schoolId)
            if (const auto found = wanted.constFind(keyOfSubmission(s)); found != wanted.cend())
                if (!out[*found].submission)
                    out[*found].submission = s;
    return out;
}

// The order matters: old rows go first, then submissions are overwritten in place or removed, and
// only then are the new marks and the remaining submissions appended. A mark is filed by its own
// fields, not by its sheet's key, so the caller must pass marks that belong to the sheet.
void replaceMarkSheets(Stores& stores, const QString& schoolId, const QList<MarkSheet>& sheets) {
    MarkStore& st = stores.assessments.marks;
    (void)markStore(stores);
    ++st.version;
    QSet<SheetKey> replaced;
    for (const MarkSheet& sheet : sheets)
        replaced.insert(sheet.key);
    {
        // The index lives only in this block, before markRowOf adds texts that its snapshot would
        // not know.
        const SheetIndex index(stores, st, schoolId);
        QHash<quint64, bool> dropped;
        st.rows.removeIf([&](const MarkRow& row) {
            if (!index.ofSchool(row))
                return false;
            const quint64 code = index.code(row);
            auto it = dropped.constFind(code);
            if (it == dropped.cend())
                it = dropped.insert(code, replaced.contains(index.key(row)));
            return *it;
        });
    }
    // Removing rows shifts the positions of those behind them, so every stored position may now be
    // wrong.
    st.rowIndex.clear();
    // A submission keeps its place in the list when the sheet still has one.
    QHash<SheetKey, const MarkSubmission*> given;
    for (const MarkSheet& sheet : sheets)
        if (sheet.submission)
            given.insert(sheet.key, &*sheet.submission);
    // take removes the submission from given, so one that found its old place here is not appended
    // again at the end.
    for (MarkSubmission& s : st.submissions)
        if (s.schoolId == schoolId && replaced.contains(keyOfSubmission(s)))
            if (const MarkSubmission* now = given.take(keyOfSubmission(s)))
                s = *now;
    // What goes here is the old submission of a replaced sheet that was given without one.
    st.submissions.removeIf([&](const MarkSubmission& s) {
        return s.schoolId == schoolId && replaced.contains(keyOfSubmission(s)) &&
               !sheetHasSubmission(sheets, keyOfSubmission(s));
    });
    for (const MarkSheet& sheet : sheets) {
        for (const Mark& m : sheet.marks)
            st.rows.append(markRowOf(st, m));
        if (const MarkSubmission* now = given.take(sheet.key))
            st.submissions.append(*now);
    }
}

} // namespace kitabora
