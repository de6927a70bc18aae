#include "core/store/bootstrapstep.h"

#include "core/store/stores.h"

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

BootstrapLoad::BootstrapLoad(Stores& stores, const QJsonObject& payload)
    : m_stores(stores)
    , m_typed(payload.value(u"typed").toObject())
    , m_raw(payload.value(u"raw").toObject()) {}

const Student* BootstrapLoad::student(const QString& id) const {
    const auto it = m_lookups.studentIndex.constFind(id);
    return it == m_lookups.studentIndex.cend() ? nullptr : &m_stores.students.base.at(*it);
}

bool BootstrapLoad::fail(const QString& message) {
    m_error = message;
    return false;
}

bool BootstrapLoad::missing(const QString& name) {
    return fail(u"The bootstrap payload has no \"%1\" table."_s.arg(name));
}

bool BootstrapLoad::badRow(qsizetype index, const QString& name) {
    return fail(u"Row %1 of \"%2\" is not an object."_s.arg(index + 1).arg(name));
}

bool BootstrapLoad::schoolMap(const QString& name, QJsonObject& out) {
    const QJsonValue value = m_typed.value(name);
    if (!value.isObject())
        return fail(u"The bootstrap payload has no \"%1\" collection."_s.arg(name));
    out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it)
        if (!it.value().isObject())
            return fail(u"The \"%1\" entry of \"%2\" is not an object."_s.arg(it.key(), name));
    return true;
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
