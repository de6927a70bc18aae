#include "core/store/bootstrapstep.h"

#include "core/store/parsedrow.h"
#include "core/store/payloadindex.h"
#include "core/store/stores.h"

#include <QJsonDocument>
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Names back to ids within one school; the first record of a name wins.
template <typename Record> QHash<QString, QString> idByName(const QList<Record>& records) {
    QHash<QString, QString> ids;
    for (const Record& r : records)
        if (!ids.contains(r.name))
            ids.insert(r.name, r.id);
    return ids;
}

} // namespace

namespace detail {

namespace {

// Rows are parsed in batches of about this many bytes of text: small enough
// that a batch's parsed form stays in the cache and the whole load holds
// little besides the text and the records it makes.
constexpr std::size_t kBatchBytes = 16 * 1024;

} // namespace

// Parses a run of a table's rows (or one whole value) into a parsed form
// that lives until the next parse.
class BatchParser {
public:
    // The rows [first, last), which stand in the text side by side.
    simdjson::error_code rows(const std::string_view* first, const std::string_view* last,
                              simdjson::dom::array& out) {
        const char* begin = first->data();
        const char* end = (last - 1)->data() + (last - 1)->size();
        const auto length = std::size_t(end - begin);
        m_buffer.resize(length + 2 + simdjson::SIMDJSON_PADDING);
        m_buffer[0] = '[';
        std::memcpy(m_buffer.data() + 1, begin, length);
        m_buffer[length + 1] = ']';
        return m_parser.parse(m_buffer.data(), length + 2, false).get(out);
    }

    simdjson::error_code object(std::string_view text, simdjson::dom::object& out) {
        m_buffer.resize(text.size() + simdjson::SIMDJSON_PADDING);
        std::memcpy(m_buffer.data(), text.data(), text.size());
        return m_parser.parse(m_buffer.data(), text.size(), false).get(out);
    }

private:
    simdjson::dom::parser m_parser;
    std::vector<char> m_buffer;
};

// The payload: its text indexed once, each table parsed when it is read.
struct ParsedPayload {
    QByteArray text; // every index and parsed row points into it
    // Whether the text is the load's alone, so its pages may be handed back.
    bool ownsText = false;
    PayloadIndex index;
    std::vector<const PayloadMember*> readMembers; // the members read so far
    bool parsed = false;
    QString problem; // why the text is no payload
    TextPool pool;
    // Parsers not in use; a step reading one table inside another's visit
    // takes a second one.
    std::vector<std::unique_ptr<BatchParser>> idle;

    void read() {
        const std::string_view view(text.constData(), std::size_t(text.size()));
        const std::size_t first = view.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos || view[first] != '{') {
            // Not an object: say whether it is JSON at all.
            simdjson::dom::parser parser;
            const simdjson::error_code code = parser.parse(view).error();
            problem = code != simdjson::SUCCESS
                          ? u"The bootstrap payload is not valid JSON: "_s +
                                QString::fromUtf8(simdjson::error_message(code))
                          : u"The bootstrap payload is not a JSON object."_s;
            return;
        }
        if (const std::optional<std::string_view> why = indexPayload(view, index)) {
            problem = u"The bootstrap payload is not valid JSON: "_s +
                      QString::fromUtf8(why->data(), qsizetype(why->size()));
            return;
        }
        parsed = true;
    }

    const PayloadMember* member(QLatin1StringView name, Section section) const {
        return findMember(section == Section::Raw ? index.raw : index.typed,
                          std::string_view(name.data(), std::size_t(name.size())));
    }

    // False when the member was read before: its text may be gone.
    bool firstRead(const PayloadMember* member) {
        if (std::find(readMembers.cbegin(), readMembers.cend(), member) != readMembers.cend())
            return false;
        readMembers.push_back(member);
        return true;
    }

    // A table's row list, not needed once its rows are read.
    void dropRows(const PayloadMember* member) {
        for (std::vector<PayloadMember>* members : {&index.raw, &index.typed})
            for (PayloadMember& m : *members)
                if (&m == member) {
                    std::vector<std::string_view>().swap(m.elements);
                    return;
                }
    }

    // The whole pages of `member`'s text from its start to `end`, which
    // nothing reads again once parsed, handed back to the system: they read
    // as zeros from then on. Linux only; elsewhere the text is held until
    // the load ends.
    void handBack(const PayloadMember& member, const char* end) const {
#if defined(Q_OS_LINUX)
        if (!ownsText)
            return;
        static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto first = (reinterpret_cast<std::uintptr_t>(member.value.data()) + pageSize - 1) /
                           pageSize * pageSize;
        const auto last = reinterpret_cast<std::uintptr_t>(end) / pageSize * pageSize;
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
        Q_UNUSED(member);
        Q_UNUSED(end);
#endif
    }

    std::unique_ptr<BatchParser> takeParser() {
        if (idle.empty())
            return std::make_unique<BatchParser>();
        std::unique_ptr<BatchParser> parser = std::move(idle.back());
        idle.pop_back();
        return parser;
    }
    void giveBack(std::unique_ptr<BatchParser> parser) {
        idle.push_back(std::move(parser));
    }
};

} // namespace detail

BootstrapLoad::BootstrapLoad(Stores& stores, QByteArray payloadText)
    : m_stores(stores)
    , m_payload(std::make_unique<detail::ParsedPayload>()) {
    m_payload->text = std::move(payloadText);
    m_payload->ownsText = m_payload->text.isDetached();
    m_payload->read();
}

BootstrapLoad::BootstrapLoad(Stores& stores, const QJsonObject& payload)
    : BootstrapLoad(stores, QJsonDocument(payload).toJson(QJsonDocument::Compact)) {}

BootstrapLoad::~BootstrapLoad() = default;

const Student* BootstrapLoad::student(const QString& id) const {
    const auto it = m_lookups.studentIndex.constFind(id);
    return it == m_lookups.studentIndex.cend() ? nullptr : &m_stores.students.base.at(*it);
}

bool BootstrapLoad::fail(const QString& message) {
    m_error = message;
    return false;
}

bool BootstrapLoad::eachRow(QLatin1StringView name, Section section, const RowVisit& visit) {
    if (!m_payload->parsed)
        return fail(m_payload->problem);
    const detail::PayloadMember* table = m_payload->member(name, section);
    if (!table || !table->isArray())
        return fail(u"The bootstrap payload has no \"%1\" table."_s.arg(name));
    if (!m_payload->firstRead(table))
        return fail(u"The \"%1\" table of the bootstrap payload was read twice."_s.arg(name));
    // Every row is checked before any is read, so a bad row changes nothing.
    const std::vector<std::string_view>& rows = table->elements;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].front() != '{')
            return fail(u"Row %1 of \"%2\" is not an object."_s.arg(i + 1).arg(name));
    std::unique_ptr<detail::BatchParser> parser = m_payload->takeParser();
    WireTableReader reader;
    reader.m_row->pool = &m_payload->pool;
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first + 1;
        while (last < rows.size() && std::size_t(rows[last].data() + rows[last].size() -
                                                 rows[first].data()) <= detail::kBatchBytes)
            ++last;
        simdjson::dom::array batch;
        if (const simdjson::error_code code =
                parser->rows(rows.data() + first, rows.data() + last, batch);
            code != simdjson::SUCCESS)
            return fail(
                u"The \"%1\" table of the bootstrap payload is not valid JSON: "_s.arg(name) +
                QString::fromUtf8(simdjson::error_message(code)));
        // The batch is parsed from a copy: its text is not needed again.
        m_payload->handBack(*table, rows[last - 1].data() + rows[last - 1].size());
        for (const simdjson::dom::element row : batch) {
            reader.m_row->load(simdjson::dom::object(row));
            visit(reader);
        }
        first = last;
    }
    m_payload->giveBack(std::move(parser));
    m_payload->dropRows(table);
    return true;
}

bool BootstrapLoad::eachEntry(QLatin1StringView name, const EntryVisit& visit) {
    if (!m_payload->parsed)
        return fail(m_payload->problem);
    const detail::PayloadMember* collection = m_payload->member(name, Section::Typed);
    std::unique_ptr<detail::BatchParser> parser = m_payload->takeParser();
    if (collection && !m_payload->firstRead(collection))
        return fail(u"The \"%1\" collection of the bootstrap payload was read twice."_s.arg(name));
    simdjson::dom::object entries;
    if (!collection || !collection->isObject() ||
        parser->object(collection->value, entries) != simdjson::SUCCESS)
        return fail(u"The bootstrap payload has no \"%1\" collection."_s.arg(name));
    m_payload->handBack(*collection, collection->value.data() + collection->value.size());
    for (const simdjson::dom::key_value_pair entry : entries) {
        if (!entry.value.is_object())
            return fail(u"The \"%1\" entry of \"%2\" is not an object."_s.arg(
                QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())), name));
    }
    WireTableReader reader;
    reader.m_row->pool = &m_payload->pool;
    for (const simdjson::dom::key_value_pair entry : entries) {
        reader.m_row->load(simdjson::dom::object(entry.value));
        visit(m_payload->pool.text(entry.key), reader);
    }
    m_payload->giveBack(std::move(parser));
    return true;
}

qsizetype BootstrapLoad::rowCount(QLatin1StringView name, Section section) const {
    const detail::PayloadMember* table = m_payload->member(name, section);
    return table && table->isArray() ? qsizetype(table->elements.size()) : 0;
}

BootstrapWrite::BootstrapWrite(const Stores& stores, const QString& schoolId)
    : m_stores(stores)
    , m_schoolId(schoolId)
    , m_classIds(idByName(classesOf(stores, schoolId)))
    , m_streamIds(idByName(streamsOf(stores, schoolId)))
    , m_subjectIds(idByName(subjects(stores, schoolId))) {
    // Every member is present, empty until its step fills it.
    for (const TableDescription& t : bootstrapTables()) {
        if (t.section == Section::Raw)
            m_raw.insert(t.member, QJsonArray());
        else if (t.section == Section::TypedBySchool)
            m_typed.insert(t.member, QJsonObject());
        else
            m_typed.insert(t.member, QJsonArray());
    }
}

QJsonObject BootstrapWrite::payload() const {
    return {{u"typed"_s, m_typed}, {u"raw"_s, m_raw}};
}

BootstrapStep lookupsStep() {
    return {{},
            [](BootstrapLoad& in) {
                const Stores& s = in.stores();
                BootstrapLookups& look = in.lookups();
                look.classNames = nameById(s.structure.classes);
                look.streamNames = nameById(s.structure.streams);
                look.subjectNames = nameById(s.subjects.subjects);
                look.staffNames = nameById(s.staff.members);
                const QList<Student>& students = s.students.base;
                look.studentIndex.clear();
                look.studentIndex.reserve(students.size());
                for (qsizetype i = 0; i < students.size(); ++i)
                    look.studentIndex.insert(students.at(i).id, i);
                return true;
            },
            nullptr};
}

} // namespace kitabora
