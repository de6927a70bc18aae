/*
 * Checks who receives a message for each kind of SMS group, and the label shown for that group. A
 * test builds its own demonstration store and runs the shared fixture's prepare on it before
 * asking for recipients, so changes made in one test do not reach the next. Recipients are
 * compared as ordered lists, which makes the sort order and the choice of guardian part of the
 * contract. Money is in cents throughout the groups and balances.
 */
#include "core/communication/smsgroups.h"
#include "core/store/stores.h"
#include "smsfixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::testing;
using namespace Qt::StringLiterals;

// Lets QTest hold an SmsGroup in a data column, and has to stand outside any namespace.
Q_DECLARE_METATYPE(kitabora::SmsGroup)

namespace {

// "student id:guardian name" per recipient.
QStringList addressed(const QList<SmsAddressee>& recipients) {
    QStringList out;
    for (const SmsAddressee& a : recipients)
        out.append(a.studentId + u':' + a.guardianName);
    return out;
}

} // namespace

class TestSmsGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recipients_data() {
        QTest::addColumn<SmsGroup>("group");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("label");

        QTest::newRow("whole school: active students, first guardian")
            << SmsGroup::school()
            << QStringList{u"stu-t-1:Ruth Kerubo"_s, u"stu-t-2:Parent"_s,
                           u"stu-t-4:Peter Njoroge"_s}
            << u"Whole school"_s;
        QTest::newRow("class") << SmsGroup::ofClass(u"Form 2"_s)
                               << QStringList{u"stu-t-4:Peter Njoroge"_s} << u"Form 2 parents"_s;
        // The stream is ordered by student name, so stu-t-2 comes before stu-t-1 here, the reverse
        // of the whole-school row.
        QTest::newRow("stream roster, by name")
            << SmsGroup::ofStream(u"1 East"_s)
            << QStringList{u"stu-t-2:Parent"_s, u"stu-t-1:Ruth Kerubo"_s} << u"1 East parents"_s;
        // The limit is 1,000,000 cents and is inclusive: stu-t-1 owes exactly that and is in,
        // while stu-t-4 owes 999,900 and is out.
        QTest::newRow("arrears at the threshold, inactive included")
            << SmsGroup::arrears(10'000 * 100)
            << QStringList{u"stu-t-1:Ruth Kerubo"_s, u"stu-t-3:Joy Wekesa"_s}
            << u"Arrears above KES 10,000"_s;
        // A limit of 0 does not bring in students who owe nothing, so stu-t-2 stays out.
        QTest::newRow("arrears from 0: every student with arrears")
            << SmsGroup::arrears(0)
            << QStringList{u"stu-t-1:Ruth Kerubo"_s, u"stu-t-3:Joy Wekesa"_s,
                           u"stu-t-4:Peter Njoroge"_s}
            << u"Arrears above KES 0"_s;
        // One cent above the largest debt of 1,500,000 empties the group, and the label shows that
        // cent because the amount is not whole shillings.
        QTest::newRow("arrears above everyone")
            << SmsGroup::arrears(15'000 * 100 + 1) << QStringList{}
            << u"Arrears above KES 15,000.01"_s;
        QTest::newRow("one student's guardians, each")
            << SmsGroup::guardiansOf(u"stu-t-1"_s)
            << QStringList{u"stu-t-1:Ruth Kerubo"_s, u"stu-t-1:Tom Kerubo"_s}
            << u"Guardians of Zawadi Kerubo"_s;
        QTest::newRow("a student without guardians has none to message")
            << SmsGroup::guardiansOf(u"stu-t-2"_s) << QStringList{}
            << u"Guardians of Baraka Otieno"_s;
        QTest::newRow("unknown student")
            << SmsGroup::guardiansOf(u"stu-x"_s) << QStringList{} << u"Guardians of student"_s;
        // The ids are given as 3, 1 and an unknown one; the result follows the register and drops
        // the unknown id. The label is used as passed in and is not recounted.
        QTest::newRow("chosen students in register order, any status")
            << SmsGroup::students({u"stu-t-3"_s, u"stu-t-1"_s, u"stu-x"_s},
                                  u"Fee arrears — 2 selected students"_s)
            << QStringList{u"stu-t-1:Ruth Kerubo"_s, u"stu-t-3:Joy Wekesa"_s}
            << u"Fee arrears — 2 selected students"_s;
    }

    void recipients() {
        QFETCH(SmsGroup, group);
        QFETCH(QStringList, expected);
        QFETCH(QString, label);
        Stores stores = Stores::demonstration();
        prepare(stores);
        QCOMPARE(addressed(groupRecipients(stores, kSchool, group)), expected);
        QCOMPARE(groupLabel(stores, kSchool, group), label);
    }

    void recipientCarriesStudentAndGuardian() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        const Student zawadi = *studentById(stores, kSchool, u"stu-t-1"_s);
        // Guardian positions count from 0, so 1 picks the second guardian. The amount is the
        // running fee balance of 1,250,000 cents, not the 1,000,000 in arrears.
        const SmsAddressee second = recipientFor(zawadi, 1);
        QCOMPARE(second,
                 (SmsAddressee{u"stu-t-1"_s, u"Zawadi Kerubo"_s, u"T/stu-t-1"_s, u"Form 1"_s,
                               u"Tom Kerubo"_s, u"+254 722 000 002"_s, 1'250'000}));
        // Position 2 is past the last guardian, which gives the Parent name and an empty phone
        // instead of failing.
        const SmsAddressee none = recipientFor(zawadi, 2);
        QCOMPARE(none.guardianName, u"Parent"_s);
        QCOMPARE(none.phone, QString());
    }

    void arrearsBalancesOnlyForRegisteredStudents() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // This student is not in the register, so the debt must not appear in the result.
        stores.fees.invoices.append(invoice(u"stu-gone"_s, 50000, 0));
        stores.fees.invoices.append(invoice(u"stu-t-1"_s, 5000, 5000)); // paid up
        const QHash<QString, qint64> balances = smsArrearsBalances(stores, kSchool);
        // The settled invoice adds nothing, so stu-t-1 stays at 1,000,000. stu-t-2 owes nothing
        // and has no entry at all, rather than an entry of 0.
        QCOMPARE(balances, (QHash<QString, qint64>{{u"stu-t-1"_s, 1'000'000},
                                                   {u"stu-t-3"_s, 1'500'000},
                                                   {u"stu-t-4"_s, 999'900}}));
    }

    void feeReminderLabel_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << 1 << u"Fee arrears — 1 selected student"_s;
        QTest::newRow("several") << 3 << u"Fee arrears — 3 selected students"_s;
    }

    void feeReminderLabel() {
        QFETCH(int, count);
        QFETCH(QString, label);
        // The namespace is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(kitabora::feeReminderLabel(count), label);
    }
};

QTEST_APPLESS_MAIN(TestSmsGroups)
#include "tst_smsgroups.moc"
