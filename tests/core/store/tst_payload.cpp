/*
 * Checks that one school's data survives the trip from a Stores object into the bootstrap payload
 * and back. The helpers fill a demonstration store with records in many areas and reduce a store
 * to one JSON text per collection, so that two stores can be compared collection by collection.
 * The tests then send a payload into a second store, compare its keys with the declared tables and
 * columns, check that another school's rows stay out, and check the sums of the generated large
 * school. Each test builds its own stores, so they can run in any order.
 */
#include "core/store/bootstrap.h"
#include "core/store/bootstrapstep.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "core/util/records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// Puts records into every area this payload carries, for the first
// demonstration school, consistent with its register, staff and structure
// (as names filled on load come from them).
void fillEveryTable(Stores& s) {
    // These are copies, so the writes to the stores below cannot change them. QList::first() needs
    // a non-empty list: the demonstration school must have at least one student, staff member,
    // class, stream and subject. Each is picked on its own, so the student need not belong to the
    // class picked here.
    const Student student = studentsOf(s, kNhh).first();
    const StaffMember staff = staffOf(s, kNhh).first();
    const SchoolClass cls = classesOf(s, kNhh).first();
    const Stream stream = streamsOf(s, kNhh).first();
    const Subject subject = subjects(s, kNhh).first();

    // The records here and below are filled by position, so the values must follow the order of
    // the fields in each type. A field inserted in the middle of a type shifts the values after
    // it, and where the types still fit, the compiler does not complain.
    QList<ConductRecord> bare(2);
    bare[0] = {u"cnd-1"_s,
               kNhh,
               student.id,
               {},
               {},
               {},
               u"incident"_s,
               u"2026-08-01"_s,
               u"Lateness"_s,
               u"Late for preps"_s,
               staff.id,
               {},
               u""_s,
               u"resolved"_s,
               staff.id,
               {},
               u"2026-08-02"_s,
               true,
               std::nullopt};
    // Differs from the first record where a field may be absent: it has the last date but no
    // closing staff member or closing date, while the first has them the other way round. Its
    // staff id is made up here instead of being read from the register.
    bare[1] = {u"cnd-2"_s,
               kNhh,
               student.id,
               {},
               {},
               {},
               u"merit"_s,
               u"2026-08-09"_s,
               u"Commendation"_s,
               u"Helped"_s,
               u"stf-unknown"_s,
               {},
               u"Certificate"_s,
               u"resolved"_s,
               std::nullopt,
               {},
               std::nullopt,
               false,
               u"2026-08-09 16:00"_s};
    // The empty strings in both records are left for this call, which is given the students and
    // staff to complete them from. The loaded side is compared text for text, so names typed by
    // hand here would have to match the register exactly.
    s.conduct.records = completeConductRecords(bare, allStudents(s), s.staff.members);
    // The records were assigned straight into the store, so the flag that goes with them is set by
    // hand too. The same is done below for staff attendance, bed allocations and campaigns.
    s.conduct.built = true;

    s.timetable.slotDescriptions.insert(
        u"alc-1"_s, {kNhh, u"alc-1"_s, u"Quadratics"_s, staff.id, u"2026-08-10T08:00:00Z"_s});
    s.timetable.slotDescriptions.insert(
        u"alc-2"_s, {kNhh, u"alc-2"_s, u"Vectors"_s, staff.id, u"2026-08-11T08:00:00Z"_s});
    // The two entries swap which of two neighbouring text fields is empty: one has an empty string
    // where the other has text, and the other has no value at all. An empty string and a missing
    // value are different states, and both have to survive loading.
    s.timetable.lessonEntries = {
        {u"les-1"_s, kNhh, u"alc-1"_s, u"tt-sch-nhh-0"_s, u"2026-08-12"_s, u"Algebra"_s,
         u"Factorise"_s, u""_s, u"Ex 4.2"_s, staff.id, u"2026-08-12T09:00:00Z"_s},
        {u"les-2"_s, kNhh, u"alc-1"_s, u"tt-sch-nhh-1"_s, u"2026-08-13"_s, u"Algebra"_s,
         u"Expand"_s, u"Good"_s, std::nullopt, staff.id, u"2026-08-13T09:00:00Z"_s}};
    s.timetable.homework = {{u"hw-1"_s, kNhh, u"Revision"_s, subject.name, cls.name, staff.name,
                             u"homework"_s, u"2026-08-20"_s, 12, 40}};

    // The first exam lists its subjects and the second has no list at all, so both states of the
    // optional field are sent. The first also names a class that is not taken from the school's
    // own classes.
    s.exams.exams = {{u"ex-1"_s,
                      kNhh,
                      u"Mock"_s,
                      u"Mock"_s,
                      2,
                      2026,
                      {cls.name, u"cls-elsewhere"_s},
                      QStringList{subject.name},
                      u"2026-07-01"_s,
                      u"2026-07-10"_s,
                      u"released"_s},
                     {u"ex-2"_s,
                      kNhh,
                      u"End-Term"_s,
                      u"End-Term"_s,
                      2,
                      2026,
                      {cls.name},
                      std::nullopt,
                      u"2026-08-03"_s,
                      u"2026-08-12"_s,
                      u"grading"_s}};
    // The second room belongs to the other demonstration school on purpose. With the assignment
    // keyed to it below, it gives payloadKeepsToOneSchool a row that must be kept for one school
    // and left out for the other.
    s.exams.rooms = {{u"room-1"_s, kNhh, u"Main Hall"_s, 120, 10},
                     {u"room-9"_s, u"sch-mpa"_s, u"Assembly Hall"_s, 80, 10}};
    s.exams.invigilators.insert(invigilatorKey(u"sit-ex-1-Form1-sub-001-S"_s, u"room-1"_s),
                                staff.id);
    s.exams.invigilators.insert(invigilatorKey(u"sit-x"_s, u"room-9"_s), u"stf-013"_s);
    s.reportComments.comments = {
        {kNhh, student.id, u"term-nhh-26-2"_s, u"principal"_s, u"Keep it up."_s}};

    // Newest date first. The snapshots compare whole lists, so a load that returned the same
    // records in another order would fail the round trip.
    s.attendance.studentRecords = {{u"att-1"_s, kNhh, u"2026-08-13"_s, student.id, student.name,
                                    student.className, student.stream, u"absent"_s, u"Sick"_s},
                                   {u"att-2"_s, kNhh, u"2026-08-12"_s, student.id, student.name,
                                    student.className, student.stream, u"late"_s, std::nullopt}};
    // The counts add up as largeSchoolShape expects of generated registers: 38 present, 1 absent
    // and 1 late make 40. The absent and the late pupil match the two statuses used in the records
    // above, though those are on different days.
    s.attendance.registers = {
        {u"reg-1"_s, kNhh, u"2026-08-13"_s, cls.name, stream.name, 38, 1, 1, 40, staff.name}};
    s.attendance.staffRecords = {{u"sat-1"_s, kNhh, u"2026-08-13"_s, staff.id, staff.name,
                                  staff.department, u"present"_s, u"07:40"_s, std::nullopt,
                                  std::nullopt}};
    s.attendance.staffRecordsBuilt = true;

    s.boarding.dormitories = {{u"dorm-1"_s, kNhh, u"Kilimanjaro"_s, u"M"_s, 24, staff.id, u"A"_s}};
    s.boarding.allocations = {{kNhh, u"dorm-1"_s, student.id, student.name, student.className, 4}};
    s.boarding.allocationsLoaded = true;
    // The first entry has a second date but no third; the second has a third but no second, and
    // blank dormitory texts. Between them both optional dates are sent once with a value and once
    // without.
    s.boarding.signOuts = {{u"so-1"_s, kNhh, student.id, student.name, u"dorm-1"_s,
                            u"Kilimanjaro"_s, u"2026-08-12 16:00"_s, u"2026-08-13 18:00"_s,
                            std::nullopt, u"Clinic"_s, staff.id, staff.name},
                           {u"so-2"_s, kNhh, student.id, student.name, u""_s, u""_s,
                            u"2026-08-01 08:00"_s, std::nullopt, u"2026-08-01 17:00"_s, u"Home"_s,
                            staff.id, staff.name}};

    s.announcements.announcements = {{u"ann-1"_s, kNhh, u"Closing day"_s,
                                      u"School closes on Friday."_s, u"All parents"_s, staff.name,
                                      u"2026-08-10"_s, true}};
    s.announcements.messageLog = {{u"msg-1"_s, kNhh, u"SMS"_s, u"All parents"_s, 412,
                                   u"School closes"_s, u"delivered"_s, staff.name,
                                   u"2026-08-11 09:14"_s}};

    // The first structure adds up to 18500 + 16000 = 34500, the amount of the invoice below. The
    // second has no items, so an empty list is sent as well as a filled one.
    s.fees.structures = {
        {u"fs-1"_s,
         kNhh,
         cls.name,
         2,
         2026,
         {{u"Tuition"_s, 18500, std::nullopt}, {u"Boarding"_s, 16000, u"boarder"_s}}},
        {u"fs-2"_s, kNhh, cls.name, 3, 2026, {}}};
    s.fees.invoices = {{u"inv-1"_s, kNhh, u"INV-2026-0412"_s, student.id, student.name,
                        student.className, 2, 2026, 34500, 20000, u"partial"_s, u"2026-06-01"_s}};
    // Pays the 20000 that the invoice above shows as paid. The invoice is referred to by its
    // number, not by its id, so the two texts must stay equal. What is left, 34500 - 20000 =
    // 14500, is the amount of the first promise below.
    s.payments.payments = {{u"pay-1"_s, kNhh, u"RCT-8841"_s, u"INV-2026-0412"_s, student.name,
                            20000, u"M-Pesa"_s, u"SHG4TX91QK"_s, u"2026-06-02"_s,
                            u"Joseph Kamau"_s}};
    s.payments.promises = {
        {u"prm-1"_s, kNhh, student.id, student.name, 14500, u"2026-08-30"_s, u"2026-08-10"_s,
         u"Joseph Kamau"_s, u"open"_s, u"After harvest"_s, std::nullopt},
        {u"prm-2"_s, kNhh, student.id, student.name, 5000, u"2026-07-30"_s, u"2026-07-10"_s,
         u"Joseph Kamau"_s, u"kept"_s, std::nullopt, u"2026-07-29"_s}};
    // The later entry takes back what the earlier one gave: 1500 - 1500 = 0. This puts a negative
    // amount through the payload, and again the newest entry comes first.
    s.payments.credits = {{u"crd-2"_s, kNhh, student.id, student.name, -1500, u"2026-08-13"_s,
                           u"INV-2026-0413"_s, std::nullopt},
                          {u"crd-1"_s, kNhh, student.id, student.name, 1500, u"2026-08-02"_s,
                           u"INV-2026-0412"_s, u"RCT-8842"_s}};
    s.expenses.expenses = {{u"exp-1"_s, kNhh, u"2026-08-01"_s, u"Catering"_s, u"Maize"_s, 84001,
                            u"—"_s, u"pending-approval"_s}};
    s.expenses.scholarships = {{u"sc-1"_s, kNhh, u"Elimu"_s, u"Equity"_s, student.name,
                                student.className, u"bursary"_s, 10000, 2, u"active"_s}};

    // The first transaction is split over two students, 6000 + 3000 = 9000, with two receipt
    // numbers on one part and an empty list on the other. The second has no allocations at all,
    // which is a different state from an empty list.
    s.mpesa.transactions = {
        {u"mp-1"_s, kNhh, u"SHG4TX91QK"_s, u"0712 345 678"_s, u"JANE W"_s, 9000, u"NHH/001"_s,
         u"2026-08-12 10:00"_s, u"matched"_s,
         QList<MpesaAllocation>{{student.id, student.name, 6000, {u"RCT-9001"_s, u"RCT-9002"_s}},
                                {u"stu-x"_s, u"Other"_s, 3000, {}}},
         u"Joseph Kamau"_s, u"2026-08-12 11:00"_s},
        {u"mp-2"_s, kNhh, u"SHK7PL20ZA"_s, u"0722 000 111"_s, u"JOHN"_s, 500, u""_s,
         u"2026-08-12 12:00"_s, u"unmatched"_s, std::nullopt, std::nullopt, std::nullopt}};

    SmsCampaign campaign{u"sms-1"_s, kNhh, u"closing-day"_s, u"Closing day"_s,     u"4 North"_s,
                         {},         0,    staff.name,       u"2026-08-11 09:20"_s};
    // The campaign starts with no recipients and a cost of 0, so both are filled in before it is
    // copied into the store. The total is the sum over the recipients, 80 + 0 = 80, and has to be
    // changed by hand if a recipient's cost changes.
    campaign.recipients = {{u"smr-1-0"_s, u"0712"_s, u"G"_s, student.id, student.name, u"Body"_s, 1,
                            80, u"delivered"_s, std::nullopt, u"ATX-1"_s},
                           {u"smr-1-1"_s, u"07"_s, u"Parent"_s, student.id, student.name, u"Body"_s,
                            1, 0, u"failed"_s, u"Invalid phone number"_s, u"None"_s}};
    campaign.totalCost = 80;
    s.sms.campaigns = {campaign};
    s.sms.campaignsBuilt = true;
    s.sms.topUps.insert(kNhh, 150000);

    s.library.books = {{u"bk-1"_s, kNhh, u"978-9966"_s, u"Blossoms of the Savannah"_s,
                        u"H. R. Ole Kulet"_s, u"Set Book — Literature"_s, u"L1"_s, 40, 31}};
    s.library.loans = {{u"ln-1"_s, kNhh, u"Blossoms of the Savannah"_s, student.name, u"student"_s,
                        u"2026-07-01"_s, u"2026-07-15"_s, std::nullopt, u"overdue"_s, 150},
                       {u"ln-2"_s, kNhh, u"Blossoms of the Savannah"_s, staff.name, u"staff"_s,
                        u"2026-07-01"_s, u"2026-07-15"_s, u"2026-07-14"_s, u"returned"_s, 0}};
    s.inventory.assets = {{u"as-1"_s, kNhh, u"NHH/ICT/001"_s, u"Laptops (x20)"_s,
                           u"ICT Equipment"_s, u"Computer Lab"_s, u"good"_s, 900000,
                           u"2024-02-01"_s}};
    s.inventory.stockItems = {{u"st-1"_s, kNhh, u"Maize"_s, u"Foodstuff"_s, u"bags"_s, 12, 15}};
    s.inventory.orders = {{u"po-1"_s, kNhh, u"LPO-2026-118"_s, u"Unga Ltd"_s, u"Maize"_s, 84000,
                           u"2026-08-01"_s, u"ordered"_s}};

    // One route has stops and one has none, so a list of texts is sent both filled and empty.
    // Buses and assignments below repeat the route's name, so a change of name here has to be made
    // there too.
    s.transport.routes = {{u"rt-1"_s,
                           kNhh,
                           u"Route A — Ol Kalou"_s,
                           {u"Stage"_s, u"Market"_s, u"School gate"_s},
                           6500,
                           1},
                          {u"rt-2"_s, kNhh, u"Route B — Kasuku"_s, {}, 4000, 0}};
    s.transport.buses = {
        {u"bus-1"_s, kNhh, u"KBZ 123A"_s, 51, u"Juma"_s, u"Route A — Ol Kalou"_s, u"active"_s},
        {u"bus-2"_s, kNhh, u"KCA 456B"_s, 33, u"—"_s, u""_s, u"maintenance"_s}};
    s.transport.assignments = {{u"ta-1"_s, kNhh, student.name, student.className,
                                u"Route A — Ol Kalou"_s, u"Market"_s, u"KBZ 123A"_s}};
    s.transport.drivers = {
        {u"drv-1"_s, kNhh, u"Juma"_s, u"0700"_s, u"DL-1"_s, u"PSV — Class D"_s, u"active"_s}};
    s.activity.items = {{u"act-1"_s, kNhh, staff.name, u"Marked the 4 North morning register"_s,
                         u"Attendance"_s, u"2 hours ago"_s}};
}

// Works for a record type that has a free toJson overload. The order of the list is kept, so equal
// text means equal records in the same order. An empty list gives "[]", not an empty text.
template <typename Record> QByteArray json(const QList<Record>& records) {
    QJsonArray out;
    for (const Record& r : records)
        out.append(toJson(r));
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Records of one school in client form, per collection, for comparing stores.
QHash<QString, QByteArray> snapshot(const Stores& s, const QString& id) {
    QHash<QString, QByteArray> out;
    out[u"students"_s] = json(studentsOf(s, id));
    out[u"staff"_s] = json(staffOf(s, id));
    out[u"users"_s] = json(usersOf(s, id));
    out[u"allocations"_s] = json(teachingAllocations(s, id));
    out[u"leave"_s] = json(ofSchool(s.staff.leaveRequests, id));
    out[u"transfers"_s] = json(ofSchool(s.students.transfers, id));
    out[u"conduct"_s] = json(ofSchool(s.conduct.records, id));
    QList<SlotDescription> descriptions = ofSchool(s.timetable.slotDescriptions.values(), id);
    // Descriptions are stored under a key, not in a list, so their order in the container says
    // nothing about the data. Sorting by allocation id makes two stores with the same entries give
    // the same text.
    std::sort(descriptions.begin(), descriptions.end(),
              [](const auto& a, const auto& b) { return a.allocationId < b.allocationId; });
    out[u"slotDescriptions"_s] = json(descriptions);
    out[u"lessons"_s] = json(ofSchool(s.timetable.lessonEntries, id));
    out[u"homework"_s] = json(ofSchool(s.timetable.homework, id));
    out[u"exams"_s] = json(ofSchool(s.exams.exams, id));
    out[u"rooms"_s] = json(ofSchool(s.exams.rooms, id));
    out[u"comments"_s] = json(ofSchool(s.reportComments.comments, id));
    out[u"studentAttendance"_s] = json(ofSchool(s.attendance.studentRecords, id));
    out[u"registers"_s] = json(ofSchool(s.attendance.registers, id));
    out[u"staffAttendance"_s] = json(ofSchool(s.attendance.staffRecords, id));
    out[u"dormitories"_s] = json(ofSchool(s.boarding.dormitories, id));
    out[u"beds"_s] = json(ofSchool(s.boarding.allocations, id));
    out[u"signOuts"_s] = json(ofSchool(s.boarding.signOuts, id));
    out[u"announcements"_s] = json(ofSchool(s.announcements.announcements, id));
    out[u"messageLog"_s] = json(ofSchool(s.announcements.messageLog, id));
    out[u"feeStructures"_s] = json(ofSchool(s.fees.structures, id));
    out[u"invoices"_s] = json(ofSchool(s.fees.invoices, id));
    out[u"payments"_s] = json(ofSchool(s.payments.payments, id));
    out[u"promises"_s] = json(ofSchool(s.payments.promises, id));
    out[u"credits"_s] = json(ofSchool(s.payments.credits, id));
    out[u"expenses"_s] = json(ofSchool(s.expenses.expenses, id));
    out[u"scholarships"_s] = json(ofSchool(s.expenses.scholarships, id));
    out[u"mpesa"_s] = json(ofSchool(s.mpesa.transactions, id));
    // Templates are compared as a whole list, without picking out one school.
    out[u"templates"_s] = json(s.sms.templates);
    out[u"campaigns"_s] = json(ofSchool(s.sms.campaigns, id));
    // The default of -1 keeps a school without a top-up entry apart from one whose entry is 0.
    out[u"topUps"_s] = QByteArray::number(s.sms.topUps.value(id, -1));
    out[u"books"_s] = json(ofSchool(s.library.books, id));
    out[u"loans"_s] = json(ofSchool(s.library.loans, id));
    out[u"assets"_s] = json(ofSchool(s.inventory.assets, id));
    out[u"stock"_s] = json(ofSchool(s.inventory.stockItems, id));
    out[u"orders"_s] = json(ofSchool(s.inventory.orders, id));
    out[u"routes"_s] = json(ofSchool(s.transport.routes, id));
    out[u"buses"_s] = json(ofSchool(s.transport.buses, id));
    out[u"assignments"_s] = json(ofSchool(s.transport.assignments, id));
    out[u"drivers"_s] = json(ofSchool(s.transport.drivers, id));
    out[u"activity"_s] = json(ofSchool(s.activity.items, id));
    // The map has no school: an entry belongs to the school of its room.
    QStringList invigilators;
    // Relies on invigilatorKey putting the room id last, after a bar. The bar is part of the match
    // so that an id which is just the tail of another does not fit: without it, a room called 9
    // would also claim the entry of room-9.
    for (auto it = s.exams.invigilators.cbegin(); it != s.exams.invigilators.cend(); ++it)
        for (const ExamRoom& room : ofSchool(s.exams.rooms, id))
            if (it.key().endsWith(u'|' + room.id))
                invigilators.append(it.key() + u'=' + it.value());
    // Sorted for the same reason as the slot descriptions: the order of the map must not count as
    // a difference.
    invigilators.sort();
    out[u"invigilators"_s] = invigilators.join(u',').toUtf8();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and pairs roundTrip_data with roundTrip by name, so
// renaming one means renaming the other. A failed QVERIFY or QCOMPARE returns from the slot at
// once, so later lines may rely on what was checked before them.
class TestPayload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data() {
        // The column names and types must match the QFETCH lines in roundTrip. A collection that
        // is empty on both sides compares equal without showing much, which is why one row fills
        // the tables first.
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("everyTable");
        QTest::newRow("secondary demonstration school") << kNhh << false << false;
        QTest::newRow("primary demonstration school") << u"sch-mpa"_s << false << false;
        QTest::newRow("demonstration school with every table filled") << kNhh << false << true;
        QTest::newRow("large school") << QString::fromUtf16(kLargeSchoolId) << true << false;
    }
    void roundTrip() {
        QFETCH(QString, schoolId);
        QFETCH(bool, large);
        QFETCH(bool, everyTable);
        // The changes go into the source alone. The target below starts as a plain demonstration
        // store, so the large school and the added records can reach it through the payload and in
        // no other way.
        Stores source = Stores::demonstration();
        if (large)
            makeLargeSchool(source);
        if (everyTable)
            fillEveryTable(source);

        const QJsonObject sent = bootstrapPayload(source, schoolId);
        // The target already holds the demonstration schools. Loading one of them must therefore
        // replace its records: adding them a second time would double the lists and fail the
        // comparison below.
        Stores loaded = Stores::demonstration();
        const std::optional<QString> error = applyBootstrap(loaded, sent);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));

        // The loaded stores hold the same records for that school...
        const auto before = snapshot(source, schoolId);
        const auto after = snapshot(loaded, schoolId);
        // The collection name serves as the failure message, so a failed run tells which
        // collection differs.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(schoolById(loaded, schoolId)->name, schoolById(source, schoolId)->name);
        QCOMPARE(toJson(schoolSettings(loaded, schoolId)),
                 toJson(schoolSettings(source, schoolId)));
        QCOMPARE(toJson(gradingScale(loaded, schoolId)), toJson(gradingScale(source, schoolId)));

        // ...and give the same payload back, table by table.
        const QJsonObject again = bootstrapPayload(loaded, schoolId);
        // Compared member by member instead of as one object, so that a failure names the table,
        // for example raw.invigilator_assignments.
        for (const QString& part : {u"typed"_s, u"raw"_s}) {
            const QJsonObject a = sent.value(part).toObject();
            const QJsonObject b = again.value(part).toObject();
            for (auto it = a.begin(); it != a.end(); ++it)
                QVERIFY2(b.value(it.key()) == it.value(), qPrintable(part + u'.' + it.key()));
        }
    }

    void payloadMatchesDeclaredSchema() {
        Stores stores = Stores::demonstration();
        fillEveryTable(stores);
        const QJsonObject payload = bootstrapPayload(stores, kNhh);
        const QJsonObject typed = payload.value(u"typed").toObject();
        const QJsonObject raw = payload.value(u"raw").toObject();
        QStringList typedNames = typed.keys();
        QStringList declaredNames;
        QList<TableDescription> tables;
        // Splits the declared tables in two: raw ones are kept with their columns for the row
        // checks, and those of another section are expected as members of the typed part.
        for (const TableDescription& t : bootstrapTables()) {
            if (t.section == Section::Raw)
                tables.append(t);
            else
                declaredNames.append(t.member);
        }
        // Both lists are sorted because the order of declaration does not matter here, just the
        // set of names.
        typedNames.sort();
        declaredNames.sort();
        QCOMPARE(typedNames, declaredNames);

        // The equal count works together with the lookup of each table below: if every declared
        // table is present and the numbers agree, there is no room for an undeclared one.
        QCOMPARE(raw.size(), tables.size());
        for (const TableDescription& t : tables) {
            const QString table = t.table;
            QVERIFY2(raw.value(table).isArray(), qPrintable(table));
            const QJsonArray rows = raw.value(table).toArray();
            // Every table has a row here, so every column list is checked.
            QVERIFY2(!rows.isEmpty(), qPrintable(table));
            QStringList declared;
            for (const ColumnDescription& c : t.columns)
                declared.append(c.name);
            for (const QJsonValue& row : rows) {
                // Keys must match exactly in every row, so a column without a value still needs
                // its key, and an extra key fails too. A row that is not an object has no keys and
                // fails for a table that declares columns.
                QStringList keys = row.toObject().keys();
                QStringList expected = declared;
                keys.sort();
                expected.sort();
                QVERIFY2(keys == expected, qPrintable(table + u": "_s + keys.join(u',')));
            }
        }
    }

    void payloadKeepsToOneSchool() {
        Stores stores = Stores::demonstration();
        fillEveryTable(stores);
        const QJsonObject raw = bootstrapPayload(stores, u"sch-mpa"_s).value(u"raw").toObject();
        for (auto it = raw.begin(); it != raw.end(); ++it)
            for (const QJsonValue& row : it.value().toArray()) {
                // Some rows may have no school_id column, and those pass here. Invigilator
                // assignments are therefore checked by their room below. A school_id that is
                // present but not a text reads as an empty string and fails.
                const QJsonValue school = row.toObject().value(u"school_id");
                QVERIFY2(school.isUndefined() || school.toString() == u"sch-mpa",
                         qPrintable(it.key()));
            }
        // The other school's invigilator stays out.
        QCOMPARE(raw.value(u"invigilator_assignments").toArray().size(), 1);
        // Taking the first row is possible because the count of 1 was checked just before. It must
        // be the assignment for the other school's room from fillEveryTable, not the one for
        // room-1.
        QCOMPARE(raw.value(u"invigilator_assignments").toArray().first()[u"room_id"].toString(),
                 u"room-9"_s);
    }

    void largeSchoolShape() {
        Stores stores = Stores::demonstration();
        makeLargeSchool(stores);
        const QString id = QString::fromUtf16(kLargeSchoolId);
        QCOMPARE(schoolById(stores, id)->code, u"LRG"_s);
        // These figures belong together: 2000 students in 40 streams are 50 per stream on average,
        // and the number of invoices below equals the number of students. A change to the
        // generator's size has to be repeated here.
        QCOMPARE(streamsOf(stores, id).size(), 40);
        QCOMPARE(studentsOf(stores, id).size(), 2000);
        QCOMPARE(staffOf(stores, id).size(), 60);
        QVERIFY(currentTermId(stores, id).has_value());
        QCOMPARE(ofSchool(stores.fees.invoices, id).size(), 2000);
        // One register per stream per school day, and each adds up.
        const QList<DailyRegister> registers = ofSchool(stores.attendance.registers, id);
        // A whole number of days for all 40 streams, and at least 60 days, which means 2400
        // registers or more.
        QCOMPARE(registers.size() % 40, 0);
        QVERIFY(registers.size() / 40 >= 60);
        // Counts records per date and stream, taking each status other than late as absent. A
        // record kept for a pupil who was present would be counted too and break the match. Class
        // is not part of the key, so stream names must differ across the school.
        QHash<QString, int> notPresent;
        for (const StudentAttendanceRecord& r : stores.attendance.studentRecords)
            if (r.schoolId == id && r.status != u"late")
                ++notPresent[r.date + u'|' + r.stream];
        for (const DailyRegister& r : registers) {
            QCOMPARE(r.present + r.absent + r.late, r.total);
            QCOMPARE(r.absent, notPresent.value(r.date + u'|' + r.stream));
        }
        // Balances agree with the invoices, and payments add up to what was paid.
        QHash<QString, double> paid;
        for (const Payment& p : ofSchool(stores.payments.payments, id))
            paid[p.invoiceNo] += p.amount;
        for (const Invoice& inv : ofSchool(stores.fees.invoices, id)) {
            QCOMPARE(paid.value(inv.invoiceNo), inv.paid);
            QCOMPARE(studentById(stores, id, inv.studentId)->feeBalance, inv.amount - inv.paid);
        }
        // Deterministic: a second build is the same school.
        Stores again = Stores::demonstration();
        makeLargeSchool(again);
        // Compares complete payloads, so a random value that differs from one build to the next
        // would show up here.
        QCOMPARE(bootstrapPayload(again, id), bootstrapPayload(stores, id));
    }
};

// Runs the tests without creating an application object, so they cannot rely on an event loop. The
// moc include below is needed because the Q_OBJECT class is defined in this source file, and it
// has to come after the class.
QTEST_APPLESS_MAIN(TestPayload)
#include "tst_payload.moc"
