/*
 * Exercises the conduct register: its demonstration and synthesised records, filtering, logging,
 * resolving and the marking of guardian notices. Each test builds its own Stores value, so a
 * change made by one test does not reach another. Tests start either from the large register that
 * addDemonstrationConduct gives or from the three known records of fixedRecords, where exact
 * counts and states matter. Changes go through the register's functions and are read back from the
 * same Stores; refused calls are checked by comparing the whole list before and after.
 */
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/welfare/conductregister.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// The school used in nearly every test; sch-mpa serves as the other school where a record or
// student must not cross over.
const QString kNhh = u"sch-nhh"_s;

// Builds input that the register accepts as it stands, so a test needs to change only the field it
// is about. The spaces around category, description and action are deliberate: logConductRecord()
// expects them trimmed in the stored record. Leaving the date out passes a null string, which is
// stored as the reference date.
ConductInput input(const QString& kind, const QString& date = QString()) {
    ConductInput in;
    in.schoolId = kNhh;
    in.studentId = u"stu-002"_s;
    in.kind = kind;
    in.date = date;
    in.category = kind == u"merit" ? u"  Commendation "_s : u" Lateness"_s;
    in.description = u"  Helped set up the laboratory.  "_s;
    in.action = u" Noted. "_s;
    in.reportedBy = u"stf-004"_s;
    return in;
}

// An open incident, a flagged unsent one, a sent one and an unflagged one.
void fixedRecords(Stores& stores) {
    // The three records share student, date and status and differ only in the flag and the sent
    // moment, so a differing result for them can only come from those two.
    auto record = [](const QString& id, bool notify, std::optional<QString> sent) {
        ConductRecord r;
        r.id = id;
        r.schoolId = kNhh;
        r.studentId = u"stu-001"_s;
        r.kind = u"incident"_s;
        r.date = u"2026-08-03"_s;
        r.category = u"Lateness"_s;
        r.reportedBy = u"stf-003"_s;
        r.status = u"open"_s;
        r.notifyParent = notify;
        r.parentNotifiedAt = std::move(sent);
        return r;
    };
    // The records above carry ids but no names; completing them needs the student and staff lists,
    // so the Stores must already hold both.
    stores.conduct.records = completeConductRecords(
        {record(u"con-a"_s, true, std::nullopt), record(u"con-b"_s, true, u"2026-08-03 16:00"_s),
         record(u"con-c"_s, false, std::nullopt)},
        allStudents(stores), stores.staff.members);
    // Marks the register as already filled, so a later read keeps these three records and does not
    // put the synthesised history in their place.
    stores.conduct.built = true;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestConductRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demonstrationRegisterIsCompleteAndNewestFirst() {
        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        const QList<ConductRecord>& all = allConductRecords(stores);
        // There are twelve numbered demonstration records, so a count above 100 shows that
        // synthesised ones were added to them.
        QVERIFY(all.size() > 100);
        QSet<QString> ids;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const ConductRecord& r = all[i];
            QVERIFY2(!r.studentName.isEmpty() && !r.stream.isEmpty(), qPrintable(r.id));
            QVERIFY2(!r.reportedByName.isEmpty(), qPrintable(r.id));
            // ISO dates sort as text in calendar order, so plain string comparison is enough.
            // Equal neighbours are allowed, as many records can share a day.
            if (i > 0)
                QVERIFY2(all[i - 1].date >= r.date, qPrintable(r.id));
            ids.insert(r.id);
        }
        // A set keeps one copy of each id, so the sizes match only when no id occurs twice.
        QCOMPARE(ids.size(), all.size());
        // Padding to three digits turns 1 into con-001 and 12 into con-012.
        for (int n = 1; n <= 12; ++n)
            QVERIFY(ids.contains(u"con-"_s + QString::number(n).rightJustified(3, u'0')));
        QVERIFY(!conductRecords(stores, u"sch-mpa"_s).isEmpty());

        // Names come from the school's own staff list.
        const auto demo = conductRecord(stores, kNhh, u"con-003"_s);
        // QVERIFY leaves the test when it fails, so the dereferences below never meet an empty
        // optional.
        QVERIFY(demo);
        QCOMPARE(demo->studentName, u"Collins Odhiambo Okoth"_s);
        QCOMPARE(demo->reportedByName, u"Samuel Kiprono"_s);
        QCOMPARE(demo->resolvedByName, std::optional<QString>(u"David Ouma"_s));
    }

    void synthesisedRecordsFollowTheirRules() {
        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        int synthesised = 0;
        for (const ConductRecord& r : allConductRecords(stores)) {
            // The prefix separates synthesised records from the numbered demonstration ones, which
            // need not follow the rules below.
            if (!r.id.startsWith(u"con-gen-"))
                continue;
            ++synthesised;
            const QDate d = QDate::fromString(r.date, Qt::ISODate);
            // Both ends of the period are included, again by comparing ISO dates as text.
            QVERIFY2(r.date >= u"2026-05-04" && r.date <= u"2026-08-13", qPrintable(r.id));
            // QDate counts Monday as 1 and Sunday as 7, so this keeps records off weekends.
            QVERIFY2(d.dayOfWeek() <= 5, qPrintable(r.id));
            if (r.kind == u"merit") {
                QCOMPARE(r.status, u"resolved"_s);
                // A merit needs no follow-up: it is closed on its own date by the person who
                // reported it.
                QCOMPARE(r.resolvedAt, std::optional<QString>(r.date));
                QCOMPARE(r.resolvedBy, std::optional<QString>(r.reportedBy));
                if (r.parentNotifiedAt)
                    QCOMPARE(*r.parentNotifiedAt, r.date + u" 12:00");
            } else {
                QCOMPARE(r.kind, u"incident"_s);
                // The two days are calendar days, not school days: an incident of Friday
                // 2026-05-08 is resolved on Sunday 2026-05-10.
                if (r.status == u"resolved")
                    QCOMPARE(r.resolvedAt,
                             std::optional<QString>(d.addDays(2).toString(Qt::ISODate)));
                else
                    QVERIFY(!r.resolvedBy);
                if (r.parentNotifiedAt)
                    QCOMPARE(*r.parentNotifiedAt, r.date + u" 16:00");
            }
            // A sent notice implies the flag, but not the reverse: a flagged record without a
            // stamp is one still waiting to be sent.
            QVERIFY(!r.parentNotifiedAt || r.notifyParent);
        }
        // Without this count the loop could skip every record and the test would still pass.
        QVERIFY(synthesised > 100);

        // The same ids give the same history in every process.
        Stores again = Stores::demonstration();
        addDemonstrationConduct(again);
        QCOMPARE(allConductRecords(again), allConductRecords(stores));
    }

    void registerStartsEmptyWithoutTheSynthesiserAndKeepsALoad() {
        Stores plain = Stores::demonstration();
        // The synthesiser is turned off before the first read, and no demonstration records are
        // added, so nothing is left to fill the register.
        plain.conduct.synthesiserEnabled = false;
        QVERIFY(allConductRecords(plain).isEmpty());

        Stores loaded = Stores::demonstration();
        addDemonstrationConduct(loaded);
        // The load comes after the demonstration records and replaces them: exactly three remain,
        // not three more.
        fixedRecords(loaded);
        QCOMPARE(allConductRecords(loaded).size(), 3);
    }

    void recordsOfUnknownStudentsAreDropped() {
        Stores stores = Stores::demonstration();
        // The student has to go before the conduct records are added, so that con-002 finds nobody
        // to belong to. con-003 must survive, which shows that one unknown student does not cost
        // the rest of the register.
        stores.students.base.removeIf([](const Student& s) { return s.id == u"stu-003"; });
        addDemonstrationConduct(stores);
        QVERIFY(!conductRecord(stores, kNhh, u"con-002"_s));
        QVERIFY(conductRecord(stores, kNhh, u"con-003"_s));
    }

    void filterKeepsRecordsMatchingEveryField() {
        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        ConductFilter filter;
        filter.kind = u"incident"_s;
        filter.className = u"Form 4"_s;
        filter.status = u"open"_s;
        const QList<ConductRecord> open = conductRecords(stores, kNhh, filter);
        // An empty result would let the loop below pass without checking anything.
        QVERIFY(!open.isEmpty());
        for (const ConductRecord& r : open)
            QVERIFY(r.kind == u"incident" && r.className == u"Form 4" && r.status == u"open");
        // The other three fields still match records, so only the added stream can empty the
        // result. This shows that the fields are combined with "and".
        filter.stream = u"No Such Stream"_s;
        QVERIFY(conductRecords(stores, kNhh, filter).isEmpty());
    }

    void logConductRecord_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("storedDate");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("resolvedBy");
        QTest::addColumn<std::optional<QString>>("resolvedAt");

        // The rows need a value of the column's exact type; a bare std::nullopt has a type of its
        // own and would not fit the column.
        const std::optional<QString> none;
        QTest::newRow("merit: resolved by the reporter on its own date")
            << u"merit"_s << u"2026-06-02"_s << u"2026-06-02"_s << u"resolved"_s
            << std::optional<QString>(u"stf-004"_s) << std::optional<QString>(u"2026-06-02"_s);
        QTest::newRow("incident: starts open")
            << u"incident"_s << u"2026-06-02"_s << u"2026-06-02"_s << u"open"_s << none << none;
        QTest::newRow("empty date: the reference date")
            << u"incident"_s << QString() << u"2026-08-13"_s << u"open"_s << none << none;
    }

    // Logs one record on top of the demonstration register and checks what was derived (id,
    // status, names), what was trimmed, and where the record was placed.
    void logConductRecord() {
        QFETCH(QString, kind);
        QFETCH(QString, date);
        QFETCH(QString, storedDate);
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, resolvedBy);
        QFETCH(std::optional<QString>, resolvedAt);

        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        const qsizetype before = allConductRecords(stores).size();
        // The qualification is needed because this slot has the same name as the function;
        // unqualified, the name would find the slot.
        const auto r = kitabora::logConductRecord(stores, input(kind, date));
        QVERIFY(r);
        // New records have their own number series, starting at 1 however many demonstration
        // records exist.
        QCOMPARE(r->id, u"con-new-1"_s);
        QCOMPARE(r->date, storedDate);
        QCOMPARE(r->status, status);
        QCOMPARE(r->resolvedBy, resolvedBy);
        QCOMPARE(r->resolvedAt, resolvedAt);
        // The name follows the id: present for the merit, absent for an incident that is still
        // open.
        QCOMPARE(r->resolvedByName,
                 resolvedBy ? std::optional<QString>(u"Grace Achieng"_s) : std::nullopt);
        QCOMPARE(r->studentName, u"Cynthia Wanjiku Mwangi"_s);
        QCOMPARE(r->stream, u"4 North"_s);
        QCOMPARE(r->reportedByName, u"Grace Achieng"_s);
        QCOMPARE(r->description, u"Helped set up the laboratory."_s);
        QCOMPARE(r->action, u"Noted."_s);
        QVERIFY(!r->category.startsWith(u' ') && !r->category.endsWith(u' '));
        QCOMPARE(allConductRecords(stores).size(), before + 1);
        // The returned record must equal the stored one in full, so callers can show it without
        // reading the register again.
        QCOMPARE(allConductRecords(stores).first(), *r);
    }

    // Both dates lie well before the newest demonstration records, and the second is older than
    // the first. Sorting by date would put neither at the front, so the order seen here comes from
    // logging alone.
    void loggedRecordsGoFirstWhateverTheirDateAndNumberOn() {
        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        kitabora::logConductRecord(stores, input(u"incident"_s, u"2026-05-05"_s));
        const auto second = kitabora::logConductRecord(stores, input(u"merit"_s, u"2026-01-15"_s));
        QCOMPARE(second->id, u"con-new-2"_s);
        const QList<ConductRecord> mine = conductRecords(stores, kNhh);
        QCOMPARE(mine.at(0).id, u"con-new-2"_s);
        QCOMPARE(mine.at(1).id, u"con-new-1"_s);
    }

    // Each row names one field and the bad value for it. "2026-02-30" has the right shape but is
    // no real day, and the last row has a real day with a time after it; both are refused.
    void refusedInputChangesNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("unknown student") << u"studentId"_s << u"stu-999"_s;
        QTest::newRow("student of another school") << u"studentId"_s << u"stu-012"_s;
        QTest::newRow("blank description") << u"description"_s << u"   "_s;
        QTest::newRow("blank category") << u"category"_s << u" "_s;
        QTest::newRow("unknown kind") << u"kind"_s << u"warning"_s;
        QTest::newRow("not a calendar date") << u"date"_s << u"2026-02-30"_s;
        QTest::newRow("date with a time") << u"date"_s << u"2026-08-01 10:00"_s;
    }

    void refusedInputChangesNothing() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Starting from acceptable input and spoiling a single field ensures that the refusal can
        // only be due to that field.
        ConductInput in = input(u"incident"_s);
        if (field == u"studentId")
            in.studentId = value;
        else if (field == u"description")
            in.description = value;
        else if (field == u"category")
            in.category = value;
        else if (field == u"kind")
            in.kind = value;
        else
            in.date = value;

        Stores stores = Stores::demonstration();
        addDemonstrationConduct(stores);
        const QList<ConductRecord> before = allConductRecords(stores);
        // The refusal text and the logging function must agree: a reason is given exactly where
        // logging returns nothing.
        QVERIFY(!conductInputRefusal(stores, in).isEmpty());
        QVERIFY(!kitabora::logConductRecord(stores, in));
        QCOMPARE(allConductRecords(stores), before);
        // The refusal used no number.
        QCOMPARE(kitabora::logConductRecord(stores, input(u"incident"_s))->id, u"con-new-1"_s);
    }

    void resolveClosesAnOpenIncidentOnce() {
        Stores stores = Stores::demonstration();
        fixedRecords(stores);
        const auto r = resolveConductRecord(stores, kNhh, u"con-a"_s, u"stf-002"_s);
        QVERIFY(r);
        QCOMPARE(r->status, u"resolved"_s);
        QCOMPARE(r->resolvedBy, std::optional<QString>(u"stf-002"_s));
        QCOMPARE(r->resolvedByName, std::optional<QString>(u"Peter Otieno"_s));
        QCOMPARE(r->resolvedAt, std::optional<QString>(u"2026-08-13"_s));
        // Reads the record again to show that the change reached the register and not just the
        // returned copy.
        QCOMPARE(*conductRecord(stores, kNhh, u"con-a"_s), *r);

        const QList<ConductRecord> after = allConductRecords(stores);
        // Three refusals in turn: already resolved, a record of another school, and an unknown id.
        // con-b is still open, so in the second call only the school can be the cause. The first
        // resolver, stf-002, must not be overwritten.
        QVERIFY(!resolveConductRecord(stores, kNhh, u"con-a"_s, u"stf-003"_s));
        QVERIFY(!resolveConductRecord(stores, u"sch-mpa"_s, u"con-b"_s, u"stf-013"_s));
        QVERIFY(!resolveConductRecord(stores, kNhh, u"con-zzz"_s, u"stf-002"_s));
        QCOMPARE(allConductRecords(stores), after);

        // A resolver outside the school's staff list is shown by id.
        QCOMPARE(resolveConductRecord(stores, kNhh, u"con-b"_s, u"stf-013"_s)->resolvedByName,
                 std::optional<QString>(u"stf-013"_s));
    }

    // An empty stamp means that the call is expected to be refused.
    void markGuardianNotified_data() {
        QTest::addColumn<QString>("recordId");
        QTest::addColumn<std::optional<QString>>("stamp");
        QTest::newRow("pending: stamped with the reference moment")
            << u"con-a"_s << std::optional<QString>(u"2026-08-13 10:15"_s);
        QTest::newRow("already sent") << u"con-b"_s << std::optional<QString>();
        QTest::newRow("not flagged") << u"con-c"_s << std::optional<QString>();
        QTest::newRow("unknown record") << u"con-x"_s << std::optional<QString>();
    }

    void markGuardianNotified() {
        QFETCH(QString, recordId);
        QFETCH(std::optional<QString>, stamp);
        Stores stores = Stores::demonstration();
        fixedRecords(stores);
        // Only con-a is pending at the start: con-b has been sent and con-c is not flagged.
        QCOMPARE(pendingGuardianNotices(stores, kNhh).size(), 1);
        const QList<ConductRecord> before = allConductRecords(stores);
        const auto r = kitabora::markGuardianNotified(stores, kNhh, recordId);
        // A refused call is turned into nullopt, so one comparison covers both kinds of row.
        QCOMPARE(r ? r->parentNotifiedAt : std::nullopt, stamp);
        if (stamp) {
            QVERIFY(pendingGuardianNotices(stores, kNhh).isEmpty());
            // Marking is not repeatable: a second call is refused, which keeps the first stamp.
            QVERIFY(!kitabora::markGuardianNotified(stores, kNhh, recordId));
        } else {
            QCOMPARE(allConductRecords(stores), before);
        }
    }

    void incidentsBeforeKeepsTheWindow() {
        Stores stores = Stores::demonstration();
        fixedRecords(stores); // three incidents of stu-001 on 2026-08-03
        const auto count = [&](const QString& date, int window) {
            return incidentsBefore(stores, kNhh, u"stu-001"_s, date, window).size();
        };
        // Both ends of the window count. A window of 0 still includes the day itself; 14 days
        // before 2026-08-17 is 2026-08-03, just inside, while from 2026-08-18 the window starts on
        // 2026-08-04 and misses all three.
        QCOMPARE(count(u"2026-08-03"_s, 0), 3);
        QCOMPARE(count(u"2026-08-17"_s, 14), 3);
        QCOMPARE(count(u"2026-08-18"_s, 14), 0);
        QCOMPARE(count(u"2026-08-02"_s, 14), 0); // after the date
    }
};

// Creates a core application without a GUI. The moc output is included below because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestConductRegister)
#include "tst_conductregister.moc"
