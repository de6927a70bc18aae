/*
 * Pins the demonstration accounts and the functions that read them. A table gives school, role,
 * staff link and assignments for each account id, and directory() checks the stored account
 * against it and then against the staff and student records it points to. Further tests fix the
 * store order and the lookups by school and id, and check that accounts survive conversion to JSON
 * and back, including how absent optional fields are written and read.
 */
#include "core/access/users.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// "hodOf:dep-nhh-math" / "classTeacherOf:cls-nhh-f2/str-nhh-f2s" / "guardianOf:stu-001"
QStringList describe(const QList<UserAssignment>& assignments) {
    // A missing id shows as "?", so a broken assignment appears in the comparison instead of being
    // read from an empty optional. Any type other than the first two takes the last branch and is
    // printed with its student id.
    QStringList out;
    for (const UserAssignment& a : assignments) {
        if (a.type == u"classTeacherOf")
            out << a.type + u':' + a.classId.value_or(u"?"_s) + u'/' + a.streamId.value_or(u"?"_s);
        else if (a.type == u"hodOf")
            out << a.type + u':' + a.departmentId.value_or(u"?"_s);
        else
            out << a.type + u':' + a.studentId.value_or(u"?"_s);
    }
    return out;
}

} // namespace

class TestUsers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The picker shows the directory in store order, and the service must
    // know every one of these ids.
    void directory_data() {
        // The account id has no column of its own. It is the name of the entry, and directory()
        // reads it back from there.
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<QStringList>("assignments");
        const QString nhh = u"sch-nhh"_s, mpa = u"sch-mpa"_s;
        auto row = [](const char* id, const QString& school, const QString& role,
                      const QString& staff, const QStringList& assignments) {
            QTest::newRow(id) << school << role << staff << assignments;
        };
        row("usr-001", nhh, u"principal"_s, u"stf-001"_s, {});
        row("usr-002", nhh, u"deputy"_s, u"stf-002"_s, {});
        row("usr-003", nhh, u"teacher"_s, u"stf-003"_s,
            {u"hodOf:dep-nhh-math"_s, u"classTeacherOf:cls-nhh-f2/str-nhh-f2s"_s});
        row("usr-004", nhh, u"teacher"_s, u"stf-004"_s,
            {u"hodOf:dep-nhh-lang"_s, u"classTeacherOf:cls-nhh-f4/str-nhh-f4n"_s});
        row("usr-005", nhh, u"teacher"_s, u"stf-005"_s,
            {u"hodOf:dep-nhh-sci"_s, u"classTeacherOf:cls-nhh-f4/str-nhh-f4s"_s});
        row("usr-006", nhh, u"teacher"_s, u"stf-006"_s,
            {u"classTeacherOf:cls-nhh-f2/str-nhh-f2n"_s});
        row("usr-007", nhh, u"teacher"_s, u"stf-007"_s,
            {u"hodOf:dep-nhh-hum"_s, u"classTeacherOf:cls-nhh-f3/str-nhh-f3n"_s});
        row("usr-008", nhh, u"teacher"_s, u"stf-008"_s,
            {u"classTeacherOf:cls-nhh-f3/str-nhh-f3s"_s});
        row("usr-009", nhh, u"teacher"_s, u"stf-019"_s,
            {u"classTeacherOf:cls-nhh-f1/str-nhh-f1n"_s});
        row("usr-010", nhh, u"teacher"_s, u"stf-020"_s,
            {u"classTeacherOf:cls-nhh-f1/str-nhh-f1s"_s});
        row("usr-011", nhh, u"teacher"_s, u"stf-010"_s, {});
        row("usr-012", nhh, u"bursar"_s, u"stf-009"_s, {});
        // An empty staff id in this table stands for an account without one.
        row("usr-013", nhh, u"admin"_s, u""_s, {});
        row("usr-021", nhh, u"parent"_s, u""_s,
            {u"guardianOf:stu-001"_s, u"guardianOf:stu-gen-str-nhh-f2n-0"_s});
        row("usr-022", nhh, u"parent"_s, u""_s, {u"guardianOf:stu-007"_s});
        row("usr-014", mpa, u"principal"_s, u"stf-013"_s, {});
        row("usr-015", mpa, u"deputy"_s, u"stf-014"_s,
            {u"hodOf:dep-mpa-upper"_s, u"classTeacherOf:cls-mpa-g7/str-mpa-g7"_s});
        row("usr-016", mpa, u"teacher"_s, u"stf-015"_s,
            {u"classTeacherOf:cls-mpa-g6/str-mpa-g6"_s});
        row("usr-017", mpa, u"teacher"_s, u"stf-017"_s,
            {u"classTeacherOf:cls-mpa-g8/str-mpa-g8"_s});
        row("usr-018", mpa, u"teacher"_s, u"stf-016"_s,
            {u"classTeacherOf:cls-mpa-g5/str-mpa-g5"_s});
        row("usr-019", mpa, u"teacher"_s, u"stf-021"_s,
            {u"classTeacherOf:cls-mpa-g4/str-mpa-g4"_s});
        row("usr-020", mpa, u"bursar"_s, u"stf-018"_s, {});
        row("usr-023", mpa, u"parent"_s, u""_s, {u"guardianOf:stu-012"_s});
    }

    void directory() {
        QFETCH(QString, schoolId);
        QFETCH(QString, role);
        QFETCH(QString, staffId);
        QFETCH(QStringList, assignments);
        const Stores stores = Stores::demonstration();
        // The tag of the current entry is the account id, so renaming an entry changes which
        // account is looked up.
        const QString id = QString::fromLatin1(QTest::currentDataTag());

        const AppUser* user = userById(stores, id);
        QVERIFY(user);
        QCOMPARE(user->schoolId, schoolId);
        QCOMPARE(user->role, role);
        // value_or makes an absent staff id equal to the table's empty string. That the field is
        // really absent is checked in jsonRoundTrip.
        QCOMPARE(user->staffId.value_or(QString()), staffId);
        QCOMPARE(describe(user->assignments), assignments);
        QCOMPARE(user->status, u"active"_s);
        QVERIFY(user->email.contains(u'@'));
        QVERIFY(user->phone.startsWith(u"+254 "_s));
        // Accepts 2026-08-01 to 2026-08-13 with a time from 00:00 to 23:59. The anchors reject any
        // text before or after the stamp.
        const QRegularExpression stamp(
            u"^2026-08-(0[1-9]|1[0-3]) ([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
        QVERIFY2(stamp.match(user->lastActive).hasMatch(), qPrintable(user->lastActive));

        // Staff-linked accounts carry their staff member's name and school;
        // parents match the first guardian of their child.
        if (user->staffId) {
            // The staff lookup takes no school, so the school has to be compared separately below.
            const auto member = staffById(stores, *user->staffId);
            QVERIFY(member);
            QCOMPARE(user->name, member->name);
            QCOMPARE(member->schoolId, user->schoolId);
        }
        if (role == u"parent") {
            // The child is looked up within the parent's own school, and only the first assignment
            // is followed. first() has an element here because the assignments were already
            // compared with the table, where each parent has at least one.
            const auto child = studentById(stores, schoolId,
                                           user->assignments.first().studentId.value_or(QString()));
            QVERIFY(child);
            QCOMPARE(child->guardians.first().name, user->name);
            QCOMPARE(child->guardians.first().phone, user->phone);
        }
    }

    void selectors() {
        const Stores stores = Stores::demonstration();
        // Store order is the table order.
        QStringList order;
        // The parents usr-021 and usr-022 come before usr-014 because the first school's accounts
        // stand together, so sorting by id would break this order.
        for (const AppUser& u : stores.users.users)
            order << u.id;
        const QStringList expectedOrder{
            u"usr-001"_s, u"usr-002"_s, u"usr-003"_s, u"usr-004"_s, u"usr-005"_s, u"usr-006"_s,
            u"usr-007"_s, u"usr-008"_s, u"usr-009"_s, u"usr-010"_s, u"usr-011"_s, u"usr-012"_s,
            u"usr-013"_s, u"usr-021"_s, u"usr-022"_s, u"usr-014"_s, u"usr-015"_s, u"usr-016"_s,
            u"usr-017"_s, u"usr-018"_s, u"usr-019"_s, u"usr-020"_s, u"usr-023"_s};
        QCOMPARE(order, expectedOrder);

        // 13 accounts from usr-001 to usr-013 plus the parents usr-021 and usr-022 make 15. The
        // other 8 of the 23 belong to the second school.
        QCOMPARE(usersOf(stores, u"sch-nhh"_s).size(), 15);
        QCOMPARE(usersOf(stores, u"sch-mpa"_s).last().id, u"usr-023"_s);
        QVERIFY(usersOf(stores, u"sch-none"_s).isEmpty());
        // An unknown id gives a null pointer. The next line can dereference its result because the
        // order check above has shown that usr-013 exists.
        QCOMPARE(userById(stores, u"usr-404"_s), nullptr);
        QCOMPARE(userById(stores, u"usr-013"_s)->name, u"Irene Wairimu"_s);
    }

    void jsonRoundTrip() {
        const Stores stores = Stores::demonstration();
        // Goes through all accounts, so the round trip covers those with and without a staff id
        // and each kind of assignment in the table.
        for (const AppUser& u : stores.users.users)
            QCOMPARE(fromJson<AppUser>(toJson(u)), u);

        const QJsonObject admin = toJson(*userById(stores, u"usr-013"_s));
        // An absent optional is left out of the object, not written as null.
        QVERIFY(!admin.contains(u"staffId"));
        QCOMPARE(admin[u"assignments"].toArray().size(), 0);
        const QJsonObject teacher = toJson(*userById(stores, u"usr-003"_s));
        // Index 1 is the class assignment, as usr-003 heads a department first. Comparing the
        // whole object also shows that no keys appear for the unused department and student ids.
        QCOMPARE(teacher[u"assignments"].toArray().at(1).toObject(),
                 (QJsonObject{{u"type"_s, u"classTeacherOf"_s},
                              {u"classId"_s, u"cls-nhh-f2"_s},
                              {u"streamId"_s, u"str-nhh-f2s"_s}}));
    }

    void jsonFromSessionAnswer() {
        // Reading is more lenient than writing: an explicit null and a key that is not there both
        // leave the optional empty.
        const AppUser u = fromJson<AppUser>(QJsonObject{
            {u"id"_s, u"usr-x"_s},
            {u"staffId"_s, QJsonValue()},
            {u"assignments"_s,
             QJsonArray{QJsonObject{{u"type"_s, u"guardianOf"_s}, {u"studentId"_s, u"stu-1"_s}}}}});
        QCOMPARE(u.staffId, std::nullopt);
        QCOMPARE(u.assignments.size(), 1);
        QCOMPARE(u.assignments.first().studentId, std::optional<QString>(u"stu-1"_s));
        QCOMPARE(u.assignments.first().classId, std::nullopt);
        // An empty object still converts, to an account without assignments.
        QCOMPARE(fromJson<AppUser>(QJsonObject{}).assignments.size(), 0);
    }
};

QTEST_APPLESS_MAIN(TestUsers)
#include "tst_users.moc"
