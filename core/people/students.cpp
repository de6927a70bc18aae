/*
 * Answers queries on the student register and makes the two changes to it, admission and fee
 * adjustment. The register is two lists, base and synthetic, and readers go through
 * syntheticStudents so that the second is built on first use. Base comes first in each walk, which
 * fixes the register order and decides which record wins if an id occurs twice.
 */
#include "core/people/students.h"

#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/records.h"

#include <QCollator>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

const QList<Student>& syntheticStudents(const Stores& stores) {
    const StudentStore& st = stores.students;
    if (!st.syntheticBuilt) {
        // With the switch off the list is left as it is, yet still marked as built, so turning the
        // switch on later has no effect until syntheticBuilt is cleared.
        if (st.synthesiserEnabled)
            st.synthetic = synthesiseStudents(stores);
        st.syntheticBuilt = true;
    }
    return st.synthetic;
}

template <typename Visit> void forEachStudent(const Stores& stores, Visit visit) {
    for (const Student& s : stores.students.base)
        visit(s);
    for (const Student& s : syntheticStudents(stores))
        visit(s);
}

// Builds the synthetic list first so that those students can be found and changed too. The pointer
// leads into a QList and should be used before anything is appended to that list.
Student* findStudent(Stores& stores, const QString& schoolId, const QString& studentId) {
    syntheticStudents(stores);
    for (QList<Student>* list : {&stores.students.base, &stores.students.synthetic})
        for (Student& s : *list)
            if (s.schoolId == schoolId && s.id == studentId)
                return &s;
    return nullptr;
}

} // namespace

QList<Student> allStudents(const Stores& stores) {
    const QList<Student>& synthetic = syntheticStudents(stores);
    return stores.students.base + synthetic;
}

QList<Student> studentsOf(const Stores& stores, const QString& schoolId) {
    QList<Student> out;
    forEachStudent(stores, [&](const Student& s) {
        if (s.schoolId == schoolId)
            out.append(s);
    });
    return out;
}

QList<Student> streamRoster(const Stores& stores, const QString& schoolId,
                            const QString& streamName) {
    QList<Student> out;
    forEachStudent(stores, [&](const Student& s) {
        if (s.schoolId == schoolId && s.stream == streamName && s.status == u"active")
            out.append(s);
    });
    // One fixed collation so the order is the same on every machine,
    // whatever the user's own locale.
    const QCollator collator(QLocale(QLocale::English, QLocale::Kenya));
    std::stable_sort(out.begin(), out.end(), [&](const Student& a, const Student& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return out;
}

std::optional<Student> studentById(const Stores& stores, const QString& schoolId,
                                   const QString& studentId) {
    std::optional<Student> found;
    forEachStudent(stores, [&](const Student& s) {
        // The walk cannot stop early, so the test on found keeps the first match.
        if (!found && s.schoolId == schoolId && s.id == studentId)
            found = s;
    });
    return found;
}

QList<TransferRecord> transfersOf(const Stores& stores, const QString& schoolId) {
    return ofSchool(stores.students.transfers, schoolId);
}

Student admitStudent(Stores& stores, const AdmissionInput& input) {
    // The counter is shared by all schools; it also steps past every admitted
    // id the register already holds, so ids stay unique after a reload or
    // when the service, which holds every earlier admission, allocates them.
    int highest = stores.students.admissionCounter;
    for (const Student& existing : stores.students.base) {
        if (!existing.id.startsWith(u"stu-new-"))
            continue;
        bool ok = false;
        // School ids contain hyphens themselves, so the number is what follows the last one:
        // stu-new-sch-nhh-7 gives 7. An ending that is not a number is skipped.
        const int n = existing.id.mid(existing.id.lastIndexOf(u'-') + 1).toInt(&ok);
        if (ok)
            highest = std::max(highest, n);
    }
    // Storing the new number keeps the counter level with the ids: a counter of 0 and a highest id
    // of 7 give 8.
    const int number = stores.students.admissionCounter = highest + 1;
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
    s.guardians = {
        {input.guardianName, input.guardianRelationship, input.guardianPhone, std::nullopt}};
    s.feeBalance = 0;
    // An active student admitted before the synthetic list is built takes one of the places it
    // would fill; one admitted later comes on top.
    stores.students.base.append(s);
    return s;
}

void adjustFeeBalance(Stores& stores, const QString& schoolId, const QString& studentId,
                      double amount) {
    // A negative amount lowers the balance, so 4600 with -5000 ends at 0, and the excess is not
    // kept.
    if (Student* s = findStudent(stores, schoolId, studentId))
        s->feeBalance = std::max(0.0, s->feeBalance + amount);
}

} // namespace kitabora
