/*
 * Checks the boarding register of one demonstration school: who gets which bed, who waits, who may
 * move where, and whether the figures agree. Beds are records in stores.boarding.allocations. The
 * first read of the boarding data makes the demonstration ones, and after that allocateBed and
 * moveBoarder change single records. The tests often edit the raw lists directly and then ask the
 * queries, so the beds have to be made before a test reads or edits those lists.
 */
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// The tests below all ask about this school; stu-013 and stf-013 belong to another one and serve
// as ids that must be refused.
const QString kNhh = u"sch-nhh"_s;

// The demonstration boarding, made at once so the raw lists can be read.
void demonstration(Stores& stores) {
    addDemonstrationBoarding(stores);
    // Called for its effect only: it counts as the first read, which makes the beds and sign-outs
    // that the line above leaves unmade.
    boardingStore(stores);
}

// Reads the settings, changes one flag and writes them back whole, so the school's other settings
// are kept.
void setBoarding(Stores& stores, bool on) {
    SchoolSettings settings = schoolSettings(stores, kNhh);
    settings.boardingEnabled = on;
    setSchoolSettings(stores, kNhh, settings);
}

// Demonstration boarding with the beds allocated afresh after `change`
// reshapes the dormitories.
template <typename Change> void reallocated(Stores& stores, Change change) {
    demonstration(stores);
    change(stores.boarding.dormitories);
    // The beds made by demonstration() still follow the old dormitories, so the whole list is
    // replaced and not patched.
    stores.boarding.allocations = initialBedAllocations(stores, kNhh);
}

// Relies on a boarder holding one bed at most. A second record for the same student would
// overwrite the first and make the result smaller than the list.
QHash<QString, BedAllocation> bedsByStudent(const Stores& stores) {
    QHash<QString, BedAllocation> out;
    for (const BedAllocation& a : bedAllocations(stores, kNhh))
        out.insert(a.studentId, a);
    return out;
}

// A boarder of the dormitory in the given bed.
QString occupant(const Stores& stores, const QString& dormitoryId, int bed) {
    for (const BedAllocation& a : dormitoryBeds(stores, kNhh, dormitoryId))
        if (a.bedNumber == bed)
            return a.studentId;
    // An empty id means that nobody has that bed, which the tests use to check that a bed was left
    // free.
    return QString();
}

} // namespace

class TestBeds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Switching boarding off must hide the records without deleting them: queries come back empty
    // and changes are refused, while the raw beds and dormitories stay as they were.
    void boardingOffEmptiesEverything() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        // The beds exist by now, so the empty answers below come from the switch and not from a
        // lack of data.
        setBoarding(stores, false);

        QVERIFY(dormitoriesOf(stores, kNhh).isEmpty());
        QVERIFY(bedAllocations(stores, kNhh).isEmpty());
        QVERIFY(dormitoryBeds(stores, kNhh, u"dorm-001"_s).isEmpty());
        QVERIFY(!bedOf(stores, kNhh, u"stu-001"_s));
        QVERIFY(boardersAwaitingBed(stores, kNhh).isEmpty());
        QVERIFY(dormitoryOccupancy(stores, kNhh).isEmpty());
        QVERIFY(activeBoarders(stores, kNhh).isEmpty());
        QVERIFY(moveChoices(stores, kNhh, u"stu-001"_s).isEmpty());
        QVERIFY(initialBedAllocations(stores, kNhh).isEmpty());
        QVERIFY(!isBoarder(stores, *studentById(stores, kNhh, u"stu-001"_s)));

        int active = 0;
        for (const Student& s : studentsOf(stores, kNhh))
            active += s.status == u"active";
        // With boarding off nobody counts as a boarder, so the second figure takes in all active
        // students and the others are 0.
        QCOMPARE(boardingStats(stores, kNhh), (BoardingStats{0, active, 0, 0, 0, 0}));

        // This is a copy, so a call that reports a refusal but still changes a record is noticed
        // below.
        const auto before = stores.boarding;
        QVERIFY(!moveBoarder(stores, kNhh, u"stu-001"_s, u"dorm-002"_s));
        QVERIFY(!allocateBed(stores, kNhh, u"stu-001"_s));
        QVERIFY(!setDormitoryStaff(stores, kNhh, u"dorm-001"_s, u"stf-003"_s));
        QCOMPARE(stores.boarding.allocations, before.allocations);
        QCOMPARE(stores.boarding.dormitories, before.dormitories);
    }

    void demonstrationBedsFillInAdmissionOrder() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        demonstration(stores); // a second call changes nothing
        const QList<StaffedDormitory> dorms = dormitoriesOf(stores, kNhh);
        QCOMPARE(dorms.size(), 4);
        QCOMPARE(stores.boarding.signOuts.size(), 6);
        QCOMPARE(dorms[0].name, u"Kilimanjaro"_s);
        QCOMPARE(dorms[0].staffName, u"David Ouma"_s);

        const QList<Student> boarders = activeBoarders(stores, kNhh);
        // With 24 boarders or fewer, Kilimanjaro would never overflow into Elgon and the checks on
        // the filling order would show little.
        QVERIFY(boarders.size() > 24);
        const QList<BedAllocation> beds = bedAllocations(stores, kNhh);
        QCOMPARE(beds.size(), boarders.size()); // room for everyone
        QHash<QString, QString> genderOf;
        for (const StaffedDormitory& d : dorms)
            genderOf.insert(d.id, d.gender);
        // The last bed seen in each dormitory. value() gives 0 for one not met yet, so its first
        // bed has to be number 1.
        QHash<QString, int> lastBed;
        QString lastAdmission;
        for (const BedAllocation& a : beds) {
            const Student s = *studentById(stores, kNhh, a.studentId);
            QCOMPARE(a.studentName, s.name);
            QCOMPARE(a.className, s.className);
            QCOMPARE(genderOf.value(a.dormitoryId), s.gender);
            // Each dormitory is filled bed by bed in admission-number order.
            QCOMPARE(a.bedNumber, lastBed.value(a.dormitoryId) + 1);
            lastBed[a.dormitoryId] = a.bedNumber;
            // Compared as text and across dormitories: the whole list follows the admission
            // numbers, not just the part of each dormitory.
            QVERIFY(s.admissionNo >= lastAdmission);
            lastAdmission = s.admissionNo;
        }
        // Boys fill Kilimanjaro before anyone goes to Elgon.
        QCOMPARE(lastBed.value(u"dorm-001"_s), 24);
        QVERIFY(lastBed.value(u"dorm-002"_s) > 0);

        const BoardingStats stats = boardingStats(stores, kNhh);
        QCOMPARE(stats.boarders, boarders.size());
        QCOMPARE(stats.bedsTotal, 96);
        QCOMPARE(stats.bedsOccupied, beds.size());
        QCOMPARE(stats.unallocated, 0);
        // Six sign-outs are on record, but only two of them count as current.
        QCOMPARE(stats.signedOutNow, 2);
    }

    void fullGirlsDormitoriesLeaveGirlsAwaiting() {
        Stores stores = Stores::demonstration();
        // Only the girls' dormitories shrink. There are two of them, so 2 x 5 = 10 beds are left
        // for girls, which is the 10 used below.
        reallocated(stores, [](QList<Dormitory>& dorms) {
            for (Dormitory& d : dorms)
                if (d.gender == u"F")
                    d.capacity = 5;
        });
        int girls = 0;
        for (const Student& s : activeBoarders(stores, kNhh))
            girls += s.gender == u"F";
        // With 10 girls or fewer nobody would wait, and waiting.first() at the end would have no
        // element to return.
        QVERIFY(girls > 10);

        const QList<Student> waiting = boardersAwaitingBed(stores, kNhh);
        // Every girl beyond the ten beds must wait: 13 girls, for example, would leave 3. The
        // check on gender below shows that no boy is affected.
        QCOMPARE(waiting.size(), girls - 10);
        for (const Student& s : waiting) {
            QCOMPARE(s.gender, u"F"_s);
            QVERIFY(!bedOf(stores, kNhh, s.id));
        }
        QCOMPARE(boardingStats(stores, kNhh).unallocated, girls - 10);
        for (const DormitoryOccupancy& o : dormitoryOccupancy(stores, kNhh)) {
            QVERIFY(o.occupied <= o.capacity);
            QCOMPARE(o.free, o.capacity - o.occupied);
        }
        // Nobody waiting can be given a bed either.
        QVERIFY(!allocateBed(stores, kNhh, waiting.first().id));
    }

    void demonstrationBedsAreMadeOnFirstRead() {
        Stores stores = Stores::demonstration();
        addDemonstrationBoarding(stores);
        // Admitted after switching on, before anything was read: still placed.
        Student boy = *studentById(stores, kNhh, u"stu-001"_s);
        // A copy of an existing boarder under a new id, so he keeps the gender, status and
        // boarding data that entitle him to a bed.
        boy.id = u"stu-late-boy"_s;
        stores.students.base.append(boy);
        // This is the first read of the boarding data. It makes the beds from the students as they
        // are now, the late boy included.
        QVERIFY(bedOf(stores, kNhh, boy.id));
        QCOMPARE(signOutHistory(stores, kNhh).size(), 6);

        // A load brings its own beds and sign-outs: none are made then.
        Stores loaded = Stores::demonstration();
        addDemonstrationBoarding(loaded);
        // The flag marks the lists as final even when they're empty; without it an empty list
        // would be taken as beds still to be made.
        loaded.boarding.allocationsLoaded = true;
        QVERIFY(bedAllocations(loaded, kNhh).isEmpty());
        QVERIFY(signOutHistory(loaded, kNhh).isEmpty());
        // The dormitories come from addDemonstrationBoarding and not from the first read, so they
        // are there although no beds were made.
        QCOMPARE(dormitoriesOf(loaded, kNhh).size(), 4);
    }

    void occupancyPerDormitory() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        const QList<DormitoryOccupancy> occupancy = dormitoryOccupancy(stores, kNhh);
        QCOMPARE(occupancy.size(), 4);
        const DormitoryOccupancy& kili = occupancy[0];
        QCOMPARE(kili.occupied, 24);
        QCOMPARE(kili.occupancyPct, 100.0);
        QCOMPARE(kili.free, 0);
        int signedOut = 0;
        for (const DormitoryOccupancy& o : occupancy) {
            // Rounded to one decimal by working in tenths of a percent: 7 of 24 gives 291.67, plus
            // 0.5 and floored 292, so 29.2.
            QCOMPARE(o.occupancyPct, std::floor(o.occupied * 1000.0 / o.capacity + 0.5) / 10);
            signedOut += o.signedOut;
        }
        // The counts per dormitory must add up to the two current sign-outs that boardingStats
        // gives for the school.
        QCOMPARE(signedOut, 2);

        // 9 of 24 is 37.5 %, a half kept by the rounding.
        stores.boarding.allocations.removeIf(
            [](const BedAllocation& a) { return a.dormitoryId == u"dorm-002" && a.bedNumber > 9; });
        QCOMPARE(dormitoryOccupancy(stores, kNhh)[1].occupancyPct, 37.5);
    }

    void moveRefusals_data() {
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<QString>("dormitoryId");
        // "elgon-boy" and "kilimanjaro-boy" stand for the boys in bed 1 of
        // those dormitories; Kilimanjaro is full.
        QTest::newRow("boy into a girls' dormitory") << u"stu-001"_s << u"dorm-003"_s;
        QTest::newRow("into a full dormitory") << u"elgon-boy"_s << u"dorm-001"_s;
        // A boarder's own bed doesn't count as free, so staying in a full dormitory is refused
        // like moving into one.
        QTest::newRow("into the own full dormitory") << u"kilimanjaro-boy"_s << u"dorm-001"_s;
        QTest::newRow("a day scholar") << u"stu-002"_s << u"dorm-003"_s;
        QTest::newRow("a suspended boarder") << u"stu-003"_s << u"dorm-002"_s;
        QTest::newRow("unknown dormitory") << u"stu-001"_s << u"dorm-999"_s;
        QTest::newRow("student of another school") << u"stu-013"_s << u"dorm-002"_s;
    }

    void moveRefusals() {
        QFETCH(QString, studentId);
        QFETCH(QString, dormitoryId);
        Stores stores = Stores::demonstration();
        demonstration(stores);
        // Who sleeps in bed 1 is known only once the beds are made, so the two placeholder ids are
        // replaced here and not in the table.
        if (studentId == u"elgon-boy")
            studentId = occupant(stores, u"dorm-002"_s, 1);
        else if (studentId == u"kilimanjaro-boy")
            studentId = occupant(stores, u"dorm-001"_s, 1);
        // Stops the row if the bed has no occupant, since an empty id would no longer test the
        // refusal that the row is named after.
        QVERIFY(!studentId.isEmpty());
        const QList<BedAllocation> before = stores.boarding.allocations;
        // The reason and the move are asked for separately and must agree: where there is a
        // reason, the move has to fail.
        QVERIFY(!moveRefusal(stores, kNhh, studentId, dormitoryId).isEmpty());
        QVERIFY(!moveBoarder(stores, kNhh, studentId, dormitoryId));
        QCOMPARE(stores.boarding.allocations, before);
        // A refused move must leave no preference behind, because a later initial allocation would
        // follow it.
        QVERIFY(stores.boarding.movePreferences.isEmpty());
    }

    void aBoyIsOfferedBoysDormitoriesOnly() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        QStringList offered;
        for (const StaffedDormitory& d : moveChoices(stores, kNhh, u"stu-001"_s))
            offered << d.id;
        // The choices go by gender and not by room: Kilimanjaro is full and still offered, and it
        // is moveRefusal that turns such a move down.
        QCOMPARE(offered, (QStringList{u"dorm-001"_s, u"dorm-002"_s}));
    }

    void aMoveChangesOnlyTheMovedBoarder() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        const QHash<QString, BedAllocation> before = bedsByStudent(stores);
        // Elgon was filled from bed 1 without gaps, so the number of beds taken plus one is its
        // lowest free bed.
        const int elgonBefore = dormitoryBeds(stores, kNhh, u"dorm-002"_s).size();

        // Out of Kilimanjaro bed 5 into Elgon: the lowest free bed there.
        const QString first = occupant(stores, u"dorm-001"_s, 5);
        const auto moved = moveBoarder(stores, kNhh, first, u"dorm-002"_s);
        QVERIFY(moved);
        QCOMPARE(moved->dormitoryId, u"dorm-002"_s);
        QCOMPARE(moved->bedNumber, elgonBefore + 1);
        // Besides the new bed, the move records the wish, which initialBedAllocations reads when
        // beds are given out afresh.
        QCOMPARE(stores.boarding.movePreferences.value(first), u"dorm-002"_s);

        // Out of Elgon bed 2 into Kilimanjaro, whose lowest free bed is now 5.
        const QString second = occupant(stores, u"dorm-002"_s, 2);
        // This depends on the move before it: as long as Kilimanjaro was full, the same call would
        // have been refused.
        const auto back = moveBoarder(stores, kNhh, second, u"dorm-001"_s);
        QVERIFY(back);
        QCOMPARE(back->bedNumber, 5);

        const QHash<QString, BedAllocation> after = bedsByStudent(stores);
        // Two moves change places but not the number of beds taken, so nobody has lost a bed or
        // gained a second one.
        QCOMPARE(after.size(), before.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != first && it.key() != second)
                QCOMPARE(after.value(it.key()), it.value());
        QCOMPARE(after.value(first), *moved);
        QCOMPARE(after.value(second), *back);
        QCOMPARE(*bedOf(stores, kNhh, second), *back);
        QCOMPARE(occupant(stores, u"dorm-002"_s, 2), QString()); // left empty, not refilled
    }

    void aPreferenceShapesOnlyTheFirstAllocation() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        // The lambda runs at once and picks the boarder listed first for Kilimanjaro, who is also
        // first in admission order, as the fresh allocation below confirms.
        const Student last = [&] {
            QList<BedAllocation> kili = dormitoryBeds(stores, kNhh, u"dorm-001"_s);
            return *studentById(stores, kNhh, kili.first().studentId);
        }();
        stores.boarding.movePreferences.insert(last.id, u"dorm-002"_s);
        // This returns a new list and leaves the beds in the store alone, so the preference
        // affects only the fresh list and both can be compared at the end.
        const QList<BedAllocation> fresh = initialBedAllocations(stores, kNhh);
        QCOMPARE(fresh.first().studentId, last.id);
        QCOMPARE(fresh.first().dormitoryId, u"dorm-002"_s);
        // First in line and with a wish for Elgon, the boarder gets bed 1 there instead of a bed
        // in Kilimanjaro.
        QCOMPARE(fresh.first().bedNumber, 1);
        QCOMPARE(fresh.size(), bedAllocations(stores, kNhh).size());
    }

    void aNewBoarderTakesTheLowestFreeBed() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        const QHash<QString, BedAllocation> before = bedsByStudent(stores);
        // A girl leaves the school and her bed is given up.
        const BedAllocation freed = before.value(u"stu-008"_s);
        for (Student& s : stores.students.base)
            if (s.id == u"stu-008")
                s.status = u"alumni"_s;
        // A student's status and bed are separate records, so the bed has to be removed as well
        // before it is free.
        stores.boarding.allocations.removeIf(
            [](const BedAllocation& a) { return a.studentId == u"stu-008"; });

        Student girl = *studentById(stores, kNhh, u"stu-004"_s);
        girl.id = u"stu-new-girl"_s;
        girl.admissionNo = u"NHH/2026/900"_s;
        stores.students.base.append(girl);
        // She arrives after the beds were made, so she isn't placed by the first read and has to
        // wait for allocateBed.
        QCOMPARE(boardersAwaitingBed(stores, kNhh).size(), 1);

        const auto bed = allocateBed(stores, kNhh, girl.id);
        QVERIFY(bed);
        // Beds are filled from 1 without gaps, so the one given up lies below the unused ones in
        // its dormitory and is found first.
        QCOMPARE(bed->dormitoryId, freed.dormitoryId);
        QCOMPARE(bed->bedNumber, freed.bedNumber);
        QCOMPARE(bed->studentName, girl.name);
        QVERIFY(!allocateBed(stores, kNhh, girl.id)); // already has one
        QVERIFY(boardersAwaitingBed(stores, kNhh).isEmpty());
        const QHash<QString, BedAllocation> after = bedsByStudent(stores);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != u"stu-008")
                QCOMPARE(after.value(it.key()), it.value());
    }

    void dormitoryStaffReassignment() {
        Stores stores = Stores::demonstration();
        demonstration(stores);
        const auto d = setDormitoryStaff(stores, kNhh, u"dorm-001"_s, u"stf-003"_s);
        QVERIFY(d);
        QCOMPARE(d->staffId, u"stf-003"_s);
        QCOMPARE(d->staffName, u"James Mwangi"_s);
        // Asked again through the query, to show that the change reached the store and not just
        // the returned record.
        QCOMPARE(dormitoriesOf(stores, kNhh).first().staffName, u"James Mwangi"_s);
        // The dormitory itself changes, so the choice is stored with it.
        QCOMPARE(stores.boarding.dormitories.first().staffId, u"stf-003"_s);

        QVERIFY(!setDormitoryStaff(stores, kNhh, u"dorm-001"_s, u"stf-013"_s)); // other school
        QVERIFY(!setDormitoryStaff(stores, kNhh, u"dorm-404"_s, u"stf-003"_s));
        // Neither refused call may touch the dormitory, so the staff member set before is still
        // there.
        QCOMPARE(dormitoriesOf(stores, kNhh).first().staffId, u"stf-003"_s);

        // A staff id no member of the school carries is shown as it is.
        stores.boarding.dormitories[1].staffId = u"stf-gone"_s;
        QCOMPARE(dormitoriesOf(stores, kNhh)[1].staffName, u"stf-gone"_s);
    }
};

// Runs with a QCoreApplication but no GUI, whereas tests started by QTEST_APPLESS_MAIN have no
// application object at all.
QTEST_GUILESS_MAIN(TestBeds)
#include "tst_beds.moc"
