#include "core/people/students.h"

#include "core/store/reference.h"
#include "core/store/stores.h"
#include "core/util/records.h"
#include "core/util/wire.h"

#include <QCollator>
#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

const QList<Student>& syntheticStudents(const Stores& stores)
{
    const StudentStore& st = stores.students;
    if (!st.syntheticBuilt) {
        if (st.synthesiserEnabled)
            st.synthetic = synthesiseStudents(stores);
        st.syntheticBuilt = true;
    }
    return st.synthetic;
}

template <typename Visit>
void forEachStudent(const Stores& stores, Visit visit)
{
    for (const Student& s : stores.students.base)
        visit(s);
    for (const Student& s : syntheticStudents(stores))
        visit(s);
}

Student* findStudent(Stores& stores, const QString& schoolId, const QString& studentId)
{
    syntheticStudents(stores);
    for (QList<Student>* list : {&stores.students.base, &stores.students.synthetic})
        for (Student& s : *list)
            if (s.schoolId == schoolId && s.id == studentId)
                return &s;
    return nullptr;
}

} // namespace

QList<Student> allStudents(const Stores& stores)
{
    const QList<Student>& synthetic = syntheticStudents(stores);
    return stores.students.base + synthetic;
}

QList<Student> studentsOf(const Stores& stores, const QString& schoolId)
{
    QList<Student> out;
    forEachStudent(stores, [&](const Student& s) {
        if (s.schoolId == schoolId)
            out.append(s);
    });
    return out;
}

QList<Student> streamRoster(const Stores& stores, const QString& schoolId, const QString& streamName)
{
    QList<Student> out;
    forEachStudent(stores, [&](const Student& s) {
        if (s.schoolId == schoolId && s.stream == streamName && s.status == u"active")
            out.append(s);
    });
    // One fixed collation so the order is the same on every machine,
    // whatever the user's own locale.
    const QCollator collator(QLocale(QLocale::English, QLocale::Kenya));
    std::stable_sort(out.begin(), out.end(),
                     [&](const Student& a, const Student& b) { return collator.compare(a.name, b.name) < 0; });
    return out;
}

std::optional<Student> studentById(const Stores& stores, const QString& schoolId, const QString& studentId)
{
    std::optional<Student> found;
    forEachStudent(stores, [&](const Student& s) {
        if (!found && s.schoolId == schoolId && s.id == studentId)
            found = s;
    });
    return found;
}

QList<TransferRecord> transfersOf(const Stores& stores, const QString& schoolId)
{
    return ofSchool(stores.students.transfers, schoolId);
}

Student admitStudent(Stores& stores, const AdmissionInput& input)
{
    const int number = ++stores.students.admissionCounter;
    Student s;
    s.id = u"stu-new-"_s + input.schoolId + u'-' + QString::number(number);
    s.schoolId = input.schoolId;
    s.admissionNo = input.admissionNo;
    s.name = input.name;
    s.gender = input.gender;
    s.className = input.className;
    s.stream = input.stream;
    s.admissionDate = kReferenceDate;
    s.status = u"active"_s;
    s.guardians = {{input.guardianName, input.guardianRelationship, input.guardianPhone, std::nullopt}};
    s.feeBalance = 0;
    stores.students.base.append(s);
    return s;
}

void adjustFeeBalance(Stores& stores, const QString& schoolId, const QString& studentId, double amount)
{
    if (Student* s = findStudent(stores, schoolId, studentId))
        s->feeBalance = std::max(0.0, s->feeBalance + amount);
}

Guardian guardianFromJson(const QJsonObject& o)
{
    return {textOrEmpty(o[u"name"]), textOrEmpty(o[u"relationship"]), textOrEmpty(o[u"phone"]),
            optionalText(o[u"email"])};
}

Medical medicalFromJson(const QJsonObject& o)
{
    return {optionalText(o[u"bloodGroup"]), textList(o[u"conditions"]), optionalText(o[u"notes"])};
}

Student studentFromJson(const QJsonObject& o)
{
    Student s;
    s.id = textOrEmpty(o[u"id"]);
    s.schoolId = textOrEmpty(o[u"schoolId"]);
    s.admissionNo = textOrEmpty(o[u"admissionNo"]);
    s.name = textOrEmpty(o[u"name"]);
    s.gender = textOrEmpty(o[u"gender"]);
    s.className = textOrEmpty(o[u"className"]);
    s.stream = textOrEmpty(o[u"stream"]);
    s.dateOfBirth = textOrEmpty(o[u"dateOfBirth"]);
    s.admissionDate = textOrEmpty(o[u"admissionDate"]);
    s.status = textOrEmpty(o[u"status"]);
    s.county = textOrEmpty(o[u"county"]);
    for (const QJsonValue& g : o[u"guardians"].toArray())
        s.guardians.append(guardianFromJson(g.toObject()));
    s.medical = medicalFromJson(o[u"medical"].toObject());
    s.residence = optionalText(o[u"residence"]);
    s.feeBalance = numberOr0(o[u"feeBalance"]);
    return s;
}

TransferRecord transferRecordFromJson(const QJsonObject& o)
{
    return {textOrEmpty(o[u"id"]),        textOrEmpty(o[u"schoolId"]), textOrEmpty(o[u"studentId"]),
            textOrEmpty(o[u"studentName"]), textOrEmpty(o[u"date"]),   textOrEmpty(o[u"direction"]),
            textOrEmpty(o[u"school"]),    textOrEmpty(o[u"reason"])};
}

QJsonObject toJson(const Guardian& r)
{
    QJsonObject o{{u"name"_s, r.name}, {u"relationship"_s, r.relationship}, {u"phone"_s, r.phone}};
    putOptional(o, u"email"_s, r.email);
    return o;
}

QJsonObject toJson(const Medical& r)
{
    QJsonObject o{{u"conditions"_s, toJsonArray(r.conditions)}};
    putOptional(o, u"bloodGroup"_s, r.bloodGroup);
    putOptional(o, u"notes"_s, r.notes);
    return o;
}

QJsonObject toJson(const Student& r)
{
    QJsonArray guardians;
    for (const Guardian& g : r.guardians)
        guardians.append(toJson(g));
    QJsonObject o{{u"id"_s, r.id},
                  {u"schoolId"_s, r.schoolId},
                  {u"admissionNo"_s, r.admissionNo},
                  {u"name"_s, r.name},
                  {u"gender"_s, r.gender},
                  {u"className"_s, r.className},
                  {u"stream"_s, r.stream},
                  {u"dateOfBirth"_s, r.dateOfBirth},
                  {u"admissionDate"_s, r.admissionDate},
                  {u"status"_s, r.status},
                  {u"county"_s, r.county},
                  {u"guardians"_s, guardians},
                  {u"medical"_s, toJson(r.medical)},
                  {u"feeBalance"_s, r.feeBalance}};
    putOptional(o, u"residence"_s, r.residence);
    return o;
}

QJsonObject toJson(const TransferRecord& r)
{
    return {{u"id"_s, r.id},
            {u"schoolId"_s, r.schoolId},
            {u"studentId"_s, r.studentId},
            {u"studentName"_s, r.studentName},
            {u"date"_s, r.date},
            {u"direction"_s, r.direction},
            {u"school"_s, r.school},
            {u"reason"_s, r.reason}};
}

} // namespace kitabora
