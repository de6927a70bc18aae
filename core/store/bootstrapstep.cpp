#include "core/store/bootstrapstep.h"

#include "core/store/parsedrow.h"
#include "core/store/stores.h"

#include <QJsonDocument>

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

// The parsed payload: one document for the whole load, read in place.
struct ParsedPayload {
    simdjson::dom::parser parser;
    std::optional<simdjson::dom::object> typed;
    std::optional<simdjson::dom::object> raw;
    bool parsed = false;
    QString problem; // why the text is no payload
    TextPool pool;

    void parse(QByteArrayView text) {
        simdjson::dom::element root;
        const simdjson::error_code code = parser.parse(text.data(), size_t(text.size())).get(root);
        if (code != simdjson::SUCCESS) {
            problem = u"The bootstrap payload is not valid JSON: "_s +
                      QString::fromUtf8(simdjson::error_message(code));
            return;
        }
        simdjson::dom::object object;
        if (root.get(object) != simdjson::SUCCESS) {
            problem = u"The bootstrap payload is not a JSON object."_s;
            return;
        }
        parsed = true;
        // A section that is missing or not an object has no tables.
        simdjson::dom::object section;
        if (object["typed"].get(section) == simdjson::SUCCESS)
            typed = section;
        if (object["raw"].get(section) == simdjson::SUCCESS)
            raw = section;
    }

    // The member, or an error when the section has none by that name.
    simdjson::simdjson_result<simdjson::dom::element> member(QLatin1StringView name,
                                                             Section section) const {
        const std::optional<simdjson::dom::object>& from = section == Section::Raw ? raw : typed;
        if (!from)
            return simdjson::NO_SUCH_FIELD;
        return from->at_key(std::string_view(name.data(), size_t(name.size())));
    }
};

} // namespace detail

BootstrapLoad::BootstrapLoad(Stores& stores, QByteArrayView payloadText)
    : m_stores(stores)
    , m_payload(std::make_unique<detail::ParsedPayload>()) {
    m_payload->parse(payloadText);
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
    simdjson::dom::array rows;
    if (m_payload->member(name, section).get(rows) != simdjson::SUCCESS)
        return fail(u"The bootstrap payload has no \"%1\" table."_s.arg(name));
    // Every row is checked before any is read, so a bad row changes nothing.
    qsizetype index = 0;
    for (const simdjson::dom::element row : rows) {
        if (!row.is_object())
            return fail(u"Row %1 of \"%2\" is not an object."_s.arg(index + 1).arg(name));
        ++index;
    }
    WireTableReader reader;
    reader.m_row->pool = &m_payload->pool;
    for (const simdjson::dom::element row : rows) {
        reader.m_row->load(simdjson::dom::object(row));
        visit(reader);
    }
    return true;
}

bool BootstrapLoad::eachEntry(QLatin1StringView name, const EntryVisit& visit) {
    if (!m_payload->parsed)
        return fail(m_payload->problem);
    simdjson::dom::object entries;
    if (m_payload->member(name, Section::Typed).get(entries) != simdjson::SUCCESS)
        return fail(u"The bootstrap payload has no \"%1\" collection."_s.arg(name));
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
    return true;
}

qsizetype BootstrapLoad::rowCount(QLatin1StringView name, Section section) const {
    simdjson::dom::array rows;
    if (m_payload->member(name, section).get(rows) != simdjson::SUCCESS)
        return 0;
    return qsizetype(rows.size());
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
