/*
 * Checks the boarding sign-out register: which absences count as overdue or late, who may be
 * signed out, and what signing out and back in stores. The overdue and late rules are tested on
 * bare records. The other tests fill a demonstration store first, then call the register and read
 * back its lists. Some of them also read or edit stores.boarding directly, which is why the
 * demonstration helper has to run before anything else there.
 */
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// A request that is accepted as it stands, so a refusal test can change one field and know that
// this field caused the refusal. The values are positional and must follow the member order of
// SignOutInput. The spaces around the reason are there to show that it gets trimmed.
SignOutInput input(const QString& studentId = u"stu-001"_s) {
    return {
        kNhh,        studentId, u"2026-08-13 11:00"_s, u"2026-08-14 17:00"_s, u"  Clinic visit. "_s,
        u"stf-002"_s};
}

// Sets the times and little else, as isOverdue and isReturnedLate are given nothing but the
// record. An empty optional means no time was agreed, or that the student is still out.
SignOutRecord record(std::optional<QString> expected, std::optional<QString> returned) {
    SignOutRecord r;
    r.id = u"so-x"_s;
    r.schoolId = kNhh;
    r.outAt = u"2026-08-13 08:00"_s;
    r.expectedBackAt = std::move(expected);
    r.returnedAt = std::move(returned);
    return r;
}

// Keeps the order of the records, so comparing the result also checks the sorting.
QStringList ids(const QList<SignOutRecord>& records) {
    QStringList out;
    for (const SignOutRecord& r : records)
        out << r.id;
    return out;
}

// The demonstration boarding, made at once so the raw lists can be read.
void demonstration(Stores& stores) {
    addDemonstrationBoarding(stores);
    boardingStore(stores);
}

} // namespace

class TestSignOuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Overdue applies to students still out and late to those back, so no row has both true. The
    // rows place the overdue limit between 17:00 and 23:59 on 2026-08-13, which is later than the
    // 10:15 that signing out stamps. Times are compared as text: "after lunch" sorts after any
    // digit, so it does not count as past.
    void overdueAndLate_data() {
        using Opt = std::optional<QString>;
        QTest::addColumn<Opt>("expected");
        QTest::addColumn<Opt>("returned");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("late");

        QTest::newRow("due today at 17:00, still out")
            << Opt(u"2026-08-13 17:00"_s) << Opt() << true << false;
        QTest::newRow("due today at 23:59, still out")
            << Opt(u"2026-08-13 23:59"_s) << Opt() << false << false;
        QTest::newRow("due yesterday, still out")
            << Opt(u"2026-08-12 09:00"_s) << Opt() << true << false;
        QTest::newRow("due tomorrow, still out")
            << Opt(u"2026-08-14 08:00"_s) << Opt() << false << false;
        QTest::newRow("no expected time, still out") << Opt() << Opt() << false << false;
        // Once a return time is set the record can no longer be overdue, only late.
        QTest::newRow("back at 19:35, due at 17:00")
            << Opt(u"2026-08-08 17:00"_s) << Opt(u"2026-08-08 19:35"_s) << false << true;
        // Returning at exactly the expected minute is on time; late needs a later time.
        QTest::newRow("back on time")
            << Opt(u"2026-08-08 17:00"_s) << Opt(u"2026-08-08 17:00"_s) << false << false;
        QTest::newRow("back, no expected time")
            << Opt() << Opt(u"2026-08-08 17:00"_s) << false << false;
        // Free text takes part in the comparison as written.
        QTest::newRow("free text due time") << Opt(u"after lunch"_s) << Opt() << false << false;
    }

    void overdueAndLate() {
        QFETCH(std::optional<QString>, expected);
        QFETCH(std::optional<QString>, returned);
        QFETCH(bool, overdue);
        QFETCH(bool, late);
        const SignOutRecord r = record(expected, returned);
        QCOMPARE(isOverdue(r), overdue);
        QCOMPARE(isReturnedLate(r), late);
    }

    // Checks the demonstration data as a whole: six sign-outs, newest first, two students still
    // out with one of them overdue, and one late return.
    void demonstrationRegister() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        const QList<SignOutRecord> history = signOutHistory(stores, kNhh);
        QCOMPARE(history.size(), 6);
        for (qsizetype i = 1; i < history.size(); ++i)
            QVERIFY(history[i - 1].outAt >= history[i].outAt);
        for (const SignOutRecord& r : history) {
            QCOMPARE(r.studentName, studentById(stores, kNhh, r.studentId)->name);
            // The bed is dereferenced without a check, so each student in the demonstration
            // history must have one.
            QCOMPARE(r.dormitoryId, bedOf(stores, kNhh, r.studentId)->dormitoryId);
            QVERIFY(!r.dormitoryName.isEmpty() && !r.authorisedByName.isEmpty());
        }
        const QList<SignOutRecord> out = signedOutNow(stores, kNhh);
        QCOMPARE(ids(out), (QStringList{u"so-001"_s, u"so-002"_s}));
        QVERIFY(isOverdue(out[0]));
        QVERIFY(!isOverdue(out[1]));
        int late = 0;
        // A bool adds 0 or 1, so the sum is the number of late returns.
        for (const SignOutRecord& r : history)
            late += isReturnedLate(r);
        QCOMPARE(late, 1);
        QVERIFY(signOutHistory(stores, u"sch-mpa"_s).isEmpty());
    }

    // The field column says which part of the valid request is replaced by the value. "boarding"
    // is not a request field: it selects the row that turns boarding off for the school, and its
    // value is not used.
    void signOutRefusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("already out") << u"studentId"_s << u"stu-004"_s;
        QTest::newRow("a day scholar") << u"studentId"_s << u"stu-002"_s;
        QTest::newRow("a suspended boarder") << u"studentId"_s << u"stu-003"_s;
        QTest::newRow("unknown student") << u"studentId"_s << u"stu-999"_s;
        QTest::newRow("blank reason") << u"reason"_s << u"   "_s;
        QTest::newRow("authoriser of another school") << u"authorisedBy"_s << u"stf-013"_s;
        QTest::newRow("authoriser unknown") << u"authorisedBy"_s << u"stf-999"_s;
        QTest::newRow("boarding off") << u"boarding"_s << QString();
    }

    void signOutRefusals() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        Stores stores = Stores::demonstration();
        demonstration(stores);
        SignOutInput in = input();
        if (field == u"studentId")
            in.studentId = value;
        else if (field == u"reason")
            in.reason = value;
        else if (field == u"authorisedBy")
            in.authorisedBy = value;
        else {
            // The current settings are read, changed and written back, so only the boarding flag
            // differs.
            SchoolSettings settings = schoolSettings(stores, kNhh);
            settings.boardingEnabled = false;
            setSchoolSettings(stores, kNhh, settings);
        }
        // A copy taken before the attempt, to show that a refused sign-out leaves the list as it
        // was.
        const QList<SignOutRecord> before = stores.boarding.signOuts;
        // signOutRefusal explains the refusal in text and signOutBoarder returns nothing; both
        // must agree on the same request.
        QVERIFY(!signOutRefusal(stores, in).isEmpty());
        QVERIFY(!signOutBoarder(stores, in));
        QCOMPARE(stores.boarding.signOuts, before);
        // The counter numbers new sign-outs. The demonstration records do not move it, and a
        // refusal must not use up a number.
        QCOMPARE(stores.boarding.signOutCounter, 0);
    }

    void boardersAlreadyOutAreNotOffered() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        QStringList offered;
        for (const Student& s : signOutCandidates(stores, kNhh))
            offered << s.id;
        QVERIFY(offered.contains(u"stu-001"_s));
        QVERIFY(!offered.contains(u"stu-004"_s)); // out since this morning
        QVERIFY(!offered.contains(u"stu-009"_s));
        QVERIFY(!offered.contains(u"stu-002"_s)); // day scholar
        // Two active boarders are out, stu-004 and stu-009, so the offer is exactly two shorter
        // than the boarder list.
        QCOMPARE(offered.size(), activeBoarders(stores, kNhh).size() - 2);
    }

    void signOutAndBackIn() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        SignOutInput in = input();
        // A blank time out is replaced by the current demonstration time, 10:15, while an empty
        // expected time is stored as no time at all.
        in.outAt = u" "_s;
        in.expectedBackAt = QString();
        const auto r = signOutBoarder(stores, in);
        QVERIFY(r);
        QCOMPARE(r->id, u"so-new-1"_s);
        QCOMPARE(r->outAt, u"2026-08-13 10:15"_s);
        QCOMPARE(r->expectedBackAt, std::nullopt);
        QCOMPARE(r->reason, u"Clinic visit."_s);
        QCOMPARE(r->studentName, u"Kevin Kamau Ndegwa"_s);
        QCOMPARE(r->dormitoryId, bedOf(stores, kNhh, u"stu-001"_s)->dormitoryId);
        QCOMPARE(r->authorisedByName, u"Peter Otieno"_s);
        // New sign-outs go to the front of the stored list.
        QCOMPARE(stores.boarding.signOuts.first(), *r);
        QCOMPARE(signedOutNow(stores, kNhh).first().id, u"so-new-1"_s);
        QVERIFY(!signOutBoarder(stores, input())); // now out

        const auto back = signInBoarder(stores, kNhh, u"so-new-1"_s);
        QVERIFY(back);
        QCOMPARE(back->returnedAt, std::optional<QString>(u"2026-08-13 10:15"_s));
        // A second sign-in is refused, so the first return time cannot be overwritten. An unknown
        // id is refused too, and so is so-001 when asked for under another school.
        QVERIFY(!signInBoarder(stores, kNhh, u"so-new-1"_s));
        QVERIFY(!signInBoarder(stores, kNhh, u"so-404"_s));
        QVERIFY(!signInBoarder(stores, u"sch-mpa"_s, u"so-001"_s));

        // After the return the same student may leave again. The number is 2 because the refused
        // attempt in between took none, and the times given in the request are kept as written.
        const auto again = signOutBoarder(stores, input());
        QCOMPARE(again->id, u"so-new-2"_s);
        QCOMPARE(again->outAt, u"2026-08-13 11:00"_s);
        QCOMPARE(again->expectedBackAt, std::optional<QString>(u"2026-08-14 17:00"_s));
    }

    void aBoarderWithoutABedMayStillLeave() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        // Removes the bed of stu-001, the student that input() signs out by default.
        stores.boarding.allocations.removeIf(
            [](const BedAllocation& a) { return a.studentId == u"stu-001"; });
        const auto r = signOutBoarder(stores, input());
        QVERIFY(r);
        QCOMPARE(r->dormitoryId, QString());
        QCOMPARE(r->dormitoryName, u"—"_s);
        int away = 0;
        for (const DormitoryOccupancy& o : dormitoryOccupancy(stores, kNhh))
            away += o.signedOut;
        // Three students are out, but the dormitories add up to two because the one without a bed
        // belongs to none. The school-wide figure below still counts all three.
        QCOMPARE(away, 2); // counted in no dormitory
        QCOMPARE(boardingStats(stores, kNhh).signedOutNow, 3);
    }
};

QTEST_GUILESS_MAIN(TestSignOuts)
#include "tst_signouts.moc"
