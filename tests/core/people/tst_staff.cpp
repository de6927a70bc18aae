/*
 * Guards the demonstration staff register and the JSON form of its records. One table pins chosen
 * members by id, and further tests walk the whole register to check that members, departments and
 * leave requests agree with each other. The last two tests turn records into JSON and back, and
 * read a sparse row with loosely typed values. Each test builds its own demonstration store, so
 * none depends on another having run.
 */
#include "core/people/staff.h"
#include "core/store/stores.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestStaff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Other areas (allocations, attendance, conduct) key on these ids,
    // names, roles and subject names.
    void demonstrationMember_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("subjects");
        // Short names for the two school ids, which the rows repeat.
        const QString nhh = u"sch-nhh"_s, mpa = u"sch-mpa"_s;
        QTest::newRow("principal") << u"stf-001"_s << nhh << u"Margaret Kariuki"_s << u"principal"_s
                                   << QStringList{u"Mathematics"_s};
        QTest::newRow("deputy") << u"stf-002"_s << nhh << u"Peter Otieno"_s << u"deputy"_s
                                << QStringList{u"Physics"_s};
        // The order of the subjects counts, because comparing two string lists compares them
        // position by position.
        QTest::newRow("two-subject teacher")
            << u"stf-006"_s << nhh << u"Mary Njeri"_s << u"teacher"_s
            << QStringList{u"Kiswahili"_s, u"History & Government"_s};
        QTest::newRow("bursar") << u"stf-009"_s << nhh << u"Joseph Kamau"_s << u"bursar"_s
                                << QStringList{};
        // The stored role is "admin", so code that looks for this member by role must not search
        // for the word secretary.
        QTest::newRow("secretary")
            << u"stf-012"_s << nhh << u"Agnes Nyambura"_s << u"admin"_s << QStringList{};
        QTest::newRow("later first-school teacher")
            << u"stf-020"_s << nhh << u"Faith Moraa"_s << u"teacher"_s
            << QStringList{u"Mathematics"_s, u"Business Studies"_s};
        QTest::newRow("primary head without subjects")
            << u"stf-013"_s << mpa << u"Rose Akinyi"_s << u"principal"_s << QStringList{};
        QTest::newRow("primary deputy") << u"stf-014"_s << mpa << u"John Barasa"_s << u"deputy"_s
                                        << QStringList{u"Mathematics"_s, u"Science & Technology"_s};
        QTest::newRow("primary bursar")
            << u"stf-018"_s << mpa << u"Michael Maina"_s << u"bursar"_s << QStringList{};
        QTest::newRow("later primary teacher")
            << u"stf-021"_s << mpa << u"Ann Jepkosgei"_s << u"teacher"_s
            << QStringList{u"English"_s, u"Kiswahili"_s};
    }

    void demonstrationMember() {
        QFETCH(QString, id);
        QFETCH(QString, schoolId);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QStringList, subjects);
        const Stores stores = Stores::demonstration();
        const std::optional<StaffMember> m = staffById(stores, id);
        // Stops the row when the id is unknown, before the optional is read below.
        QVERIFY(m);
        QCOMPARE(m->schoolId, schoolId);
        QCOMPARE(m->name, name);
        QCOMPARE(m->role, role);
        QCOMPARE(m->subjects, subjects);
    }

    void demonstrationRegister() {
        const Stores stores = Stores::demonstration();
        // The two school counts, 14 and 7, add up to 21, so a member filed under a third school
        // would show as a mismatch.
        QCOMPARE(stores.staff.members.size(), 21);
        QCOMPARE(staffOf(stores, u"sch-nhh"_s).size(), 14);
        QCOMPARE(staffOf(stores, u"sch-mpa"_s).size(), 7);
        QCOMPARE(staffOf(stores, u"sch-mpa"_s).last().id, u"stf-021"_s);

        QSet<QString> staffNumbers, employment;
        for (const StaffMember& m : stores.staff.members) {
            QStringList departments;
            for (const Department& d : departmentsOf(stores, m.schoolId))
                departments << d.name;
            // The department is a plain name, so it is looked up among the departments of the
            // member's own school; a name known only to the other school fails.
            QVERIFY2(departments.contains(m.department), qPrintable(m.id + u' ' + m.department));
            // Works both ways: a TSC employee must have the number, and any other employee must
            // not.
            QCOMPARE(m.tscNumber.has_value(), m.employmentType == u"TSC");
            QVERIFY(m.email.contains(u'@'));
            // One set serves both schools, so a staff number may not be used twice even across
            // schools.
            QVERIFY(!staffNumbers.contains(m.staffNo));
            staffNumbers.insert(m.staffNo);
            employment.insert(m.employmentType);
        }
        // Comparing sets shows that all three kinds occur and that no fourth does. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(employment, (QSet<QString>{u"TSC"_s, u"BOM"_s, u"Contract"_s}));
    }

    // The on-leave status and the leave requests are stored apart, so nothing but the data itself
    // keeps them in step. Changing a member's status in the demonstration data calls for a
    // matching approved request.
    void membersOnLeaveHaveApprovedRequests() {
        const Stores stores = Stores::demonstration();
        QStringList onLeave;
        for (const StaffMember& m : stores.staff.members)
            if (m.status == u"on-leave")
                onLeave << m.id;
        QCOMPARE(onLeave.size(), 2);

        QSet<QString> statuses;
        for (const LeaveRequest& r : stores.staff.leaveRequests) {
            statuses.insert(r.status);
            // A request carries its own copy of the member's name and school, and the copies have
            // to match the register.
            QCOMPARE(staffById(stores, r.staffId)->name, r.staffName);
            QCOMPARE(staffById(stores, r.staffId)->schoolId, r.schoolId);
        }
        QCOMPARE(stores.staff.leaveRequests.size(), 6);
        QCOMPARE(statuses, (QSet<QString>{u"approved"_s, u"pending"_s, u"rejected"_s}));
        for (const QString& id : onLeave) {
            // Dates are texts in year-month-day order, so comparing them as text compares them as
            // dates. Both ends count: a leave that ends on 2026-08-13 still covers that day.
            const bool covered =
                std::any_of(stores.staff.leaveRequests.cbegin(), stores.staff.leaveRequests.cend(),
                            [&](const LeaveRequest& r) {
                                return r.staffId == id && r.status == u"approved" &&
                                       r.startDate <= u"2026-08-13" && r.endDate >= u"2026-08-13";
                            });
            QVERIFY2(covered, qPrintable(id));
        }
        // Two of the six requests belong to this school; an unknown school gives an empty list,
        // and an unknown member an empty optional.
        QCOMPARE(leaveRequestsOf(stores, u"sch-mpa"_s).size(), 2);
        QVERIFY(leaveRequestsOf(stores, u"sch-none"_s).isEmpty());
        QCOMPARE(staffById(stores, u"stf-404"_s), std::nullopt);
    }

    void jsonRoundTrip() {
        const Stores stores = Stores::demonstration();
        for (const StaffMember& m : stores.staff.members)
            QCOMPARE(fromJson<StaffMember>(toJson(m)), m);
        for (const LeaveRequest& r : stores.staff.leaveRequests)
            QCOMPARE(fromJson<LeaveRequest>(toJson(r)), r);
        // A missing number leaves the key out altogether; it is not written as null or as an empty
        // text.
        QVERIFY(!toJson(*staffById(stores, u"stf-009"_s)).contains(u"tscNumber"));
        QCOMPARE(toJson(*staffById(stores, u"stf-001"_s))[u"tscNumber"].toString(), u"284511"_s);
    }

    // Raw rows can hold numbers as text, nulls and gaps: "4" reads as 4, a null name as an empty
    // string, and absent subjects as an empty list.
    void jsonFromRawRow() {
        const LeaveRequest r = fromJson<LeaveRequest>(
            QJsonObject{{u"id"_s, u"lv-9"_s}, {u"days"_s, u"4"_s}, {u"staffName"_s, QJsonValue()}});
        QCOMPARE(r.days, 4);
        QCOMPARE(r.staffName, QString());
        // An empty text in an optional field has to read as no value, or the member would seem to
        // have a number.
        const StaffMember m = fromJson<StaffMember>(QJsonObject{{u"tscNumber"_s, u""_s}});
        QCOMPARE(m.tscNumber, std::nullopt);
        QVERIFY(m.subjects.isEmpty());
    }
};

// Runs without any application object, so code tested here can't rely on an event loop.
QTEST_APPLESS_MAIN(TestStaff)
#include "tst_staff.moc"
