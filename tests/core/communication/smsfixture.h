#pragma once

// A small school whose every student, guardian and invoice is written out,
// so that group sizes, balances and costs can be stated exactly.

#include "core/communication/communicationdemo.h"
#include "core/store/stores.h"

#include <QString>

namespace kitabora::testing {

using namespace Qt::StringLiterals;

inline const QString kSchool = u"sch-t"_s;

inline Student pupil(const QString& id, const QString& name, const QString& className,
                     const QString& stream, const QString& status, QList<Guardian> guardians,
                     double feeBalance) {
    Student s;
    s.id = id;
    s.schoolId = kSchool;
    s.admissionNo = u"T/"_s + id;
    s.name = name;
    s.className = className;
    s.stream = stream;
    s.status = status;
    s.guardians = std::move(guardians);
    s.feeBalance = feeBalance;
    return s;
}

inline Invoice invoice(const QString& studentId, qint64 amount, qint64 paid) {
    Invoice inv;
    inv.id = u"inv-"_s + studentId;
    inv.schoolId = kSchool;
    inv.invoiceNo = u"INV-"_s + studentId;
    inv.studentId = studentId;
    inv.amount = amount;
    inv.paid = paid;
    inv.status = u"partial"_s;
    inv.dueDate = u"2026-06-01"_s;
    return inv;
}

// Students in register order:
//   stu-t-1 Zawadi Kerubo  Form 1 / 1 East  active      two guardians  balance 12,500
//   stu-t-2 Baraka Otieno  Form 1 / 1 East  active      no guardian    balance 0
//   stu-t-3 Imani Wekesa   Form 2 / 2 West  transferred one guardian   balance 3,000
//   stu-t-4 Amani Njoroge  Form 2 / 2 West  active      one guardian   balance 9,999.50
// Arrears: stu-t-1 exactly 10,000; stu-t-3 15,000; stu-t-4 9,999.50.
inline void addTestSchool(Stores& stores) {
    School school;
    school.id = kSchool;
    school.name = u"Test Hill School"_s;
    stores.structure.schools.append(school);
    stores.structure.terms.append(
        {u"term-t-26-2"_s, kSchool, 2026, 2, u"2026-05-04"_s, u"2026-08-14"_s, true});

    stores.students.base.append(
        pupil(u"stu-t-1"_s, u"Zawadi Kerubo"_s, u"Form 1"_s, u"1 East"_s, u"active"_s,
              {{u"Ruth Kerubo"_s, u"Mother"_s, u"0712 000 001"_s, std::nullopt},
               {u"Tom Kerubo"_s, u"Father"_s, u"+254 722 000 002"_s, std::nullopt}},
              12500));
    stores.students.base.append(
        pupil(u"stu-t-2"_s, u"Baraka Otieno"_s, u"Form 1"_s, u"1 East"_s, u"active"_s, {}, 0));
    stores.students.base.append(
        pupil(u"stu-t-3"_s, u"Imani Wekesa"_s, u"Form 2"_s, u"2 West"_s, u"transferred"_s,
              {{u"Joy Wekesa"_s, u"Mother"_s, u"+254 733 000 003"_s, std::nullopt}}, 3000));
    stores.students.base.append(
        pupil(u"stu-t-4"_s, u"Amani Njoroge"_s, u"Form 2"_s, u"2 West"_s, u"active"_s,
              {{u"Peter Njoroge"_s, u"Father"_s, u"0110 000 004"_s, std::nullopt}}, 9999.5));

    stores.fees.invoices.append(invoice(u"stu-t-1"_s, 30000, 20000));
    stores.fees.invoices.append(invoice(u"stu-t-3"_s, 15000, 0));
    stores.fees.invoices.append(invoice(u"stu-t-4"_s, 9999.5, 0));
}

// The demonstration stores with the test school beside the two demonstration schools.
inline void prepare(Stores& stores) {
    addDemonstrationCommunication(stores);
    addTestSchool(stores);
}

} // namespace kitabora::testing
