/*
 * Checks how a server payload is turned into the client's stores by applyBootstrap, which returns
 * an error text or nothing. The payload has a "typed" section, whose records are already in client
 * form, and a "raw" section of database rows that are joined and renamed on the way in. Most tests
 * lay a few tables over a minimal payload, load it into demonstration stores and compare the
 * result. Tables load in a fixed order and the first bad one stops the load, so earlier stores
 * hold new data while later ones keep the old. The last tests pass the payload as text and cover
 * long tables, invalid JSON and a fault deep inside a table.
 */
#include "core/analytics/activity.h"
#include "core/communication/smsmoney.h"
#include "core/store/bootstrap.h"
#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// A mistake in a fixture aborts the run here; otherwise it would come back as an empty array and
// show up as a puzzling mismatch.
QJsonArray parseArray(const char* json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.array();
}

QJsonObject parseObject(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A one-school payload: every table present and empty, a small structure,
// one member of staff, one student, one subject.
QJsonObject basePayload() {
    QJsonObject typed;
    QJsonObject raw;
    // A table that is missing stops the load, so the description list is used to put an empty
    // array in place for each one. A test then has to name just the tables it cares about, and a
    // newly described table needs no change here.
    for (const TableDescription& t : bootstrapTables()) {
        if (t.section == Section::Raw)
            raw.insert(t.member, QJsonArray());
        else
            typed.insert(t.member, QJsonArray());
    }
    // Settings and grading are objects keyed by school id, not lists of rows, so they go in after
    // the loop, where insert replaces an array stored under the same name.
    typed.insert(u"settings"_s, QJsonObject());
    typed.insert(u"grading"_s, QJsonObject());
    // The ids and names below refer to one another and are what the raw rows are joined to. For
    // instance, class_id "cls-t-f1" becomes "Form 1" and staff_id "stf-t-1" becomes "Alice
    // Wambui". Changing one of them changes the expected text of many rows in mapsTables_data.
    typed.insert(
        u"schools"_s,
        parseArray(R"([{"id":"sch-t","name":"Test School","code":"TST","type":"secondary"}])"));
    typed.insert(u"classes"_s,
                 parseArray(R"([{"id":"cls-t-f1","schoolId":"sch-t","name":"Form 1"}])"));
    typed.insert(
        u"streams"_s,
        parseArray(
            R"([{"id":"str-t-f1n","schoolId":"sch-t","classId":"cls-t-f1","name":"1 North"}])"));
    typed.insert(
        u"staff"_s,
        parseArray(
            R"([{"id":"stf-t-1","schoolId":"sch-t","name":"Alice Wambui","role":"teacher"}])"));
    typed.insert(
        u"students"_s,
        parseArray(
            R"([{"id":"stu-t-1","schoolId":"sch-t","name":"Baraka Otieno","className":"Form 1","stream":"1 North","status":"active"}])"));
    typed.insert(u"subjects"_s,
                 parseArray(R"([{"id":"sub-t-1","schoolId":"sch-t","name":"Mathematics"}])"));
    return {{u"typed"_s, typed}, {u"raw"_s, raw}};
}

// Lays the given tables over the raw section. A table named in both is replaced whole, not merged
// row by row, and the others stay as they were. The payload is taken by value, so the caller's
// copy is not altered.
QJsonObject withRaw(QJsonObject payload, const QJsonObject& tables) {
    // toObject returns a copy, so the changed section has to be put back into the payload below.
    QJsonObject raw = payload.value(u"raw").toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it)
        raw.insert(it.key(), it.value());
    payload.insert(u"raw"_s, raw);
    return payload;
}

// Writes records through the same toJson the client form uses, so a member that toJson leaves out
// is also missing from the text that is compared.
template <typename Record> QJsonArray json(const QList<Record>& records) {
    QJsonArray out;
    for (const Record& r : records)
        out.append(toJson(r));
    return out;
}

// The loaded records of one collection, in client form.
QJsonValue collection(const Stores& s, const QString& name) {
    // The name is the "collection" column of mapsTables_data; a new kind of row there needs a
    // branch here.
    if (name == u"exams")
        return json(s.exams.exams);
    if (name == u"registers")
        return json(s.attendance.registers);
    if (name == u"signOuts")
        return json(s.boarding.signOuts);
    if (name == u"beds")
        return json(s.boarding.allocations);
    if (name == u"users")
        return json(s.users.users);
    if (name == u"routes")
        return json(s.transport.routes);
    if (name == u"buses")
        return json(s.transport.buses);
    if (name == u"campaigns")
        return json(s.sms.campaigns);
    if (name == u"templates")
        return json(s.sms.templates);
    if (name == u"feeStructures")
        return json(s.fees.structures);
    if (name == u"mpesa")
        return json(s.mpesa.transactions);
    if (name == u"homework")
        return json(s.timetable.homework);
    if (name == u"transfers")
        return json(s.students.transfers);
    if (name == u"conduct")
        return json(s.conduct.records);
    if (name == u"invoices")
        return json(s.fees.invoices);
    if (name == u"messageLog")
        return json(s.announcements.messageLog);
    if (name == u"loans")
        return json(s.library.loans);
    // Top-ups are a map from school id to cents, not a list of records, so the object is built by
    // hand and the amounts are turned into shillings: 50000 is written as 500.
    if (name == u"topUps") {
        QJsonObject o;
        for (auto it = s.sms.topUps.cbegin(); it != s.sms.topUps.cend(); ++it)
            o.insert(it.key(), wireKesFromCents(it.value()));
        return o;
    }
    // qFatal does not return, so a misspelt name ends the run and no value is needed after it.
    qFatal("unknown collection");
}

// QJsonDocument holds either an array or an object, hence the two branches. QJsonObject keeps its
// keys sorted, so the order of members in a fixture does not matter, while the order of array
// elements does. Comparing text also makes a failure readable.
QByteArray text(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test starts from fresh demonstration stores, which already hold other schools and students.
// That lets a test tell data that was replaced from data that was kept.
class TestBootstrap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapsTables_data() {
        // The columns are the raw tables to lay over the base payload, the name of the collection
        // to read back, and its expected client form. Optional members are expected to be absent,
        // not null or empty, when the row gives them no value.
        QTest::addColumn<QJsonObject>("tables");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QJsonValue>("expected");

        // With no exam_subjects rows the "subjects" member is left out altogether, which is how an
        // exam for every subject differs from one with a list. The class id that cannot be
        // resolved stands in for its own name, and the term "2" arrives as text but is stored as
        // the number 2.
        QTest::newRow("exam without exam_subjects sits every subject; unknown class id kept")
            << parseObject(
                   R"({"exams":[{"id":"ex-1","school_id":"sch-t","name":"Mock","type":"Mock","term_number":"2","year":2026,"start_date":"2026-07-01","end_date":"2026-07-10","status":"upcoming"}],
                "exam_classes":[{"exam_id":"ex-1","class_id":"cls-t-f1"},{"exam_id":"ex-1","class_id":"cls-gone"}]})")
            << u"exams"_s
            << QJsonValue(parseArray(
                   R"([{"id":"ex-1","schoolId":"sch-t","name":"Mock","type":"Mock","term":2,"year":2026,"classes":["Form 1","cls-gone"],"startDate":"2026-07-01","endDate":"2026-07-10","status":"upcoming"}])"));
        // Once there is at least one exam_subjects row the list appears, with an unresolved
        // subject id kept as it is. "classes" is different: it is written as an empty array when
        // there are no rows. A null status reads as an empty text.
        QTest::newRow("exam with exam_subjects lists subject names; exam without classes has none")
            << parseObject(
                   R"({"exams":[{"id":"ex-2","school_id":"sch-t","name":"CAT 1","type":"CAT","term_number":1,"year":2026,"start_date":"a","end_date":"b","status":null}],
                "exam_subjects":[{"exam_id":"ex-2","subject_id":"sub-t-1"},{"exam_id":"ex-2","subject_id":"sub-gone"}]})")
            << u"exams"_s
            << QJsonValue(parseArray(
                   R"([{"id":"ex-2","schoolId":"sch-t","name":"CAT 1","type":"CAT","term":1,"year":2026,"classes":[],"subjects":["Mathematics","sub-gone"],"startDate":"a","endDate":"b","status":""}])"));
        // Here an unknown class gives an empty name, unlike the class list of an exam, which keeps
        // the id. The stream is looked up on its own, so it still resolves to "1 North".
        QTest::newRow("register with unknown class has an empty class name")
            << parseObject(
                   R"({"daily_registers":[{"id":"reg-1","school_id":"sch-t","date":"2026-08-13","class_id":"cls-x","stream_id":"str-t-f1n","present":"40","absent":2,"late":1,"total":43,"marked_by_name":"Alice Wambui"}]})")
            << u"registers"_s
            << QJsonValue(parseArray(
                   R"([{"id":"reg-1","schoolId":"sch-t","date":"2026-08-13","className":"","stream":"1 North","present":40,"absent":2,"late":1,"total":43,"markedBy":"Alice Wambui"}])"));
        // Null and empty text both count as no time: so-1 loses expectedBackAt, which is null, and
        // returnedAt, which is "". In so-2 the student, dormitory and staff ids match nothing, so
        // the ids stay and the names beside them are empty.
        QTest::newRow("sign-out with null expected_back_at has none; names from lookups")
            << parseObject(
                   R"({"dormitories":[{"id":"dorm-1","school_id":"sch-t","name":"Kilimanjaro","gender":"M","capacity":24,"staff_id":"stf-t-1","block":"A"}],
                "sign_out_records":[{"id":"so-1","school_id":"sch-t","student_id":"stu-t-1","dormitory_id":"dorm-1","out_at":"2026-08-12 16:00","expected_back_at":null,"returned_at":"","reason":"Clinic","authorised_by":"stf-t-1"},
                                    {"id":"so-2","school_id":"sch-t","student_id":"stu-gone","dormitory_id":"dorm-gone","out_at":"2026-08-11 08:00","expected_back_at":"2026-08-11 18:00","returned_at":"2026-08-11 17:30","reason":"Home","authorised_by":"stf-gone"}]})")
            << u"signOuts"_s
            << QJsonValue(parseArray(
                   R"([{"id":"so-1","schoolId":"sch-t","studentId":"stu-t-1","studentName":"Baraka Otieno","dormitoryId":"dorm-1","dormitoryName":"Kilimanjaro","outAt":"2026-08-12 16:00","reason":"Clinic","authorisedBy":"stf-t-1","authorisedByName":"Alice Wambui"},
                                         {"id":"so-2","schoolId":"sch-t","studentId":"stu-gone","studentName":"","dormitoryId":"dorm-gone","dormitoryName":"","outAt":"2026-08-11 08:00","expectedBackAt":"2026-08-11 18:00","returnedAt":"2026-08-11 17:30","reason":"Home","authorisedBy":"stf-gone","authorisedByName":""}])"));
        // Names and class come from the payload's students, so those must be loaded before the
        // beds. The text "7" becomes 7 and a null bed number becomes 0.
        QTest::newRow("bed allocation takes name and class from the student")
            << parseObject(
                   R"({"bed_allocations":[{"school_id":"sch-t","dormitory_id":"dorm-1","student_id":"stu-t-1","bed_number":"7"},{"school_id":"sch-t","dormitory_id":"dorm-1","student_id":"stu-gone","bed_number":null}]})")
            << u"beds"_s
            << QJsonValue(parseArray(
                   R"([{"schoolId":"sch-t","dormitoryId":"dorm-1","studentId":"stu-t-1","studentName":"Baraka Otieno","className":"Form 1","bedNumber":7},
                                         {"schoolId":"sch-t","dormitoryId":"dorm-1","studentId":"stu-gone","studentName":"","className":"","bedNumber":0}])"));
        // Each assignment type keeps just the ids that belong to it. A guardianOf link drops the
        // class_id it was sent, a classTeacherOf link drops the subject_id, and a guardianOf link
        // without a student gets an empty studentId. The rows are gathered by user_id, and a user
        // with none gets an empty list. Both "" and null in staff_id leave staffId out.
        QTest::newRow("unrecognised assignment type becomes guardianOf; staff_id empty is no link")
            << parseObject(
                   R"({"user_assignments":[{"user_id":"usr-1","type":"mentorOf","student_id":"stu-t-1","class_id":"cls-t-f1"},{"user_id":"usr-1","type":"somethingElse"},
                                                   {"user_id":"usr-2","type":"classTeacherOf","class_id":"cls-t-f1","stream_id":"str-t-f1n","subject_id":"sub-t-1"},{"user_id":"usr-2","type":"hodOf","department_id":"dep-1"},
                                                   {"user_id":"usr-2","type":"subjectTeacherOf","subject_id":"sub-t-1","class_id":"cls-t-f1"}],
                "app_users":[{"id":"usr-1","school_id":"sch-t","name":"Paul","email":"p@x.ke","phone":"0700","role":"parent","staff_id":"","status":"active","last_active":null},
                             {"id":"usr-2","school_id":"sch-t","name":"Alice Wambui","email":"a@x.ke","phone":"0711","role":"teacher","staff_id":"stf-t-1","status":"active","last_active":"2026-08-13 07:50"},
                             {"id":"usr-3","school_id":"sch-t","name":"Nobody","email":"","phone":"","role":"admin","staff_id":null,"status":"invited","last_active":""}]})")
            << u"users"_s
            << QJsonValue(parseArray(
                   R"([{"id":"usr-1","schoolId":"sch-t","name":"Paul","email":"p@x.ke","phone":"0700","role":"parent","assignments":[{"type":"guardianOf","studentId":"stu-t-1"},{"type":"guardianOf","studentId":""}],"status":"active","lastActive":""},
                                         {"id":"usr-2","schoolId":"sch-t","name":"Alice Wambui","email":"a@x.ke","phone":"0711","role":"teacher","staffId":"stf-t-1","assignments":[{"type":"classTeacherOf","classId":"cls-t-f1","streamId":"str-t-f1n"},{"type":"hodOf","departmentId":"dep-1"},{"type":"subjectTeacherOf","subjectId":"sub-t-1","classId":"cls-t-f1"}],"status":"active","lastActive":"2026-08-13 07:50"},
                                         {"id":"usr-3","schoolId":"sch-t","name":"Nobody","email":"","phone":"","role":"admin","assignments":[],"status":"invited","lastActive":""}])"));
        // Positions mix text and numbers, so "1" must sort as the number 1. Two stops share
        // position 2 and must keep their payload order, which calls for a stable sort. The rider
        // count comes from transport_assignments: two rows name rt-1 and none names rt-2, giving 2
        // and 0.
        QTest::newRow("route stops 3,1,2 ride in position order; riders counted per route")
            << parseObject(
                   R"({"transport_routes":[{"id":"rt-1","school_id":"sch-t","name":"Route A","fare_per_term_kes":"6500"},{"id":"rt-2","school_id":"sch-t","name":"Route B","fare_per_term_kes":4000}],
                "route_stops":[{"route_id":"rt-1","name":"Third","position":3},{"route_id":"rt-1","name":"First","position":"1"},{"route_id":"rt-1","name":"Second","position":2},{"route_id":"rt-1","name":"Second too","position":2}],
                "transport_assignments":[{"id":"ta-1","school_id":"sch-t","student_name":"A","class_name":"Form 1","route_id":"rt-1","pickup_stop":"First","bus_reg_no":"KBZ 1"},{"id":"ta-2","school_id":"sch-t","student_name":"B","class_name":"Form 1","route_id":"rt-1","pickup_stop":"Third","bus_reg_no":"KBZ 1"}]})")
            << u"routes"_s
            << QJsonValue(parseArray(
                   R"([{"id":"rt-1","schoolId":"sch-t","name":"Route A","stops":["First","Second","Second too","Third"],"farePerTerm":6500,"students":2},
                                         {"id":"rt-2","schoolId":"sch-t","name":"Route B","stops":[],"farePerTerm":4000,"students":0}])"));
        // The stored bus carries the route's name, not its id, so the routes have to be known when
        // the buses are mapped. A null route_id gives an empty name.
        QTest::newRow("bus route named from the route id; unknown route is empty")
            << parseObject(
                   R"({"transport_routes":[{"id":"rt-1","school_id":"sch-t","name":"Route A","fare_per_term_kes":1}],
                "buses":[{"id":"bus-1","school_id":"sch-t","reg_no":"KBZ 1","capacity":"51","driver_name":"Juma","route_id":"rt-1","status":"active"},{"id":"bus-2","school_id":"sch-t","reg_no":"KCA 2","capacity":33,"driver_name":"—","route_id":null,"status":"maintenance"}]})")
            << u"buses"_s
            << QJsonValue(parseArray(
                   R"([{"id":"bus-1","schoolId":"sch-t","regNo":"KBZ 1","capacity":51,"driver":"Juma","route":"Route A","status":"active"},{"id":"bus-2","schoolId":"sch-t","regNo":"KCA 2","capacity":33,"driver":"—","route":"","status":"maintenance"}])"));
        // The failed recipient counts towards the total as well: 0.8 + 1.6 = 2.4. Adding those two
        // as doubles gives 2.4000000000000004, which would print differently, so the match depends
        // on the total being rounded or summed in whole cents. An unknown template key is kept
        // with an empty name, and an empty failure_reason is left out.
        QTest::newRow("campaign with unknown template key; total is the plain sum")
            << parseObject(
                   R"({"sms_templates":[{"key":"fee-reminder","name":"Fee reminder","body":"Dear {{guardianName}}"}],
                "sms_template_variables":[{"template_key":"fee-reminder","variable":"guardianName"}],
                "sms_campaigns":[{"id":"sms-1","school_id":"sch-t","template_key":"gone","group_label":"Form 1","sent_by_name":"Alice Wambui","sent_at":"2026-08-10 09:00"},{"id":"sms-2","school_id":"sch-t","template_key":"fee-reminder","group_label":"All","sent_by_name":null,"sent_at":"2026-08-11 09:00"}],
                "sms_recipients":[{"id":"r1","campaign_id":"sms-1","phone":"0700","guardian_name":"G","student_id":"stu-t-1","student_name":"Baraka Otieno","rendered_body":"Hi","segments":1,"cost_kes":0.8,"status":"delivered","failure_reason":"","message_id":"ATX1"},
                                  {"id":"r2","campaign_id":"sms-1","phone":"07","guardian_name":"H","student_id":"stu-t-1","student_name":"Baraka Otieno","rendered_body":"Hi","segments":"2","cost_kes":"1.6","status":"failed","failure_reason":"Invalid phone number","message_id":"None"}]})")
            << u"campaigns"_s
            << QJsonValue(parseArray(
                   R"([{"id":"sms-1","schoolId":"sch-t","templateKey":"gone","templateName":"","groupLabel":"Form 1","recipients":[
                                            {"id":"r1","phone":"0700","guardianName":"G","studentId":"stu-t-1","studentName":"Baraka Otieno","renderedBody":"Hi","segments":1,"cost":0.8,"status":"delivered","messageId":"ATX1"},
                                            {"id":"r2","phone":"07","guardianName":"H","studentId":"stu-t-1","studentName":"Baraka Otieno","renderedBody":"Hi","segments":2,"cost":1.6,"status":"failed","failureReason":"Invalid phone number","messageId":"None"}],
                                          "totalCost":2.4,"sentBy":"Alice Wambui","sentAt":"2026-08-10 09:00"},
                                         {"id":"sms-2","schoolId":"sch-t","templateKey":"fee-reminder","templateName":"Fee reminder","groupLabel":"All","recipients":[],"totalCost":0,"sentBy":"","sentAt":"2026-08-11 09:00"}])"));
        // The variables follow the order of their rows, y then x, and not the order in which the
        // body uses them.
        QTest::newRow("templates carry their variables in payload order")
            << parseObject(
                   R"({"sms_templates":[{"key":"a","name":"A","body":"{{x}} {{y}}"},{"key":"b","name":"B","body":"none"}],
                "sms_template_variables":[{"template_key":"a","variable":"y"},{"template_key":"a","variable":"x"}]})")
            << u"templates"_s
            << QJsonValue(parseArray(
                   R"([{"key":"a","name":"A","body":"{{x}} {{y}}","variables":["y","x"]},{"key":"b","name":"B","body":"none","variables":[]}])"));
        // For sch-mpa the two top-ups give 100 + 50 = 150, replacing the 300 that mapsTables
        // seeds; the refund is ignored. For sch-nhh there is only a usage row, so its seeded 500
        // stays.
        QTest::newRow("sms ledger: only top-ups count, per school; others keep theirs")
            << parseObject(
                   R"({"sms_credit_ledger":[{"school_id":"sch-nhh","kind":"usage","amount_kes":200},{"school_id":"sch-mpa","kind":"topup","amount_kes":100},{"school_id":"sch-mpa","kind":"topup","amount_kes":"50"},{"school_id":"sch-mpa","kind":"refund","amount_kes":7}]})")
            << u"topUps"_s << QJsonValue(parseObject(R"({"sch-nhh":500,"sch-mpa":150})"));
        // Empty and null applies_to both leave appliesTo out, while "boarder" is kept. A column
        // the client does not know, "extra", is dropped. fs-2 shows the two gaps together: an
        // unknown class gives an empty name and no items give an empty list.
        QTest::newRow("fee structure without items; applies_to empty means everyone")
            << parseObject(
                   R"({"fee_structures":[{"id":"fs-1","school_id":"sch-t","class_id":"cls-t-f1","term_number":2,"year":"2026","extra":"dropped"},{"id":"fs-2","school_id":"sch-t","class_id":"cls-gone","term_number":2,"year":2026}],
                "fee_items":[{"fee_structure_id":"fs-1","name":"Tuition","amount_kes":"18500","applies_to":""},{"fee_structure_id":"fs-1","name":"Boarding","amount_kes":16000,"applies_to":"boarder"},{"fee_structure_id":"fs-1","name":"Activity","amount_kes":2500,"applies_to":null}]})")
            << u"feeStructures"_s
            << QJsonValue(parseArray(
                   R"([{"id":"fs-1","schoolId":"sch-t","className":"Form 1","term":2,"year":2026,"items":[{"name":"Tuition","amount":18500},{"name":"Boarding","amount":16000,"appliesTo":"boarder"},{"name":"Activity","amount":2500}]},
                                         {"id":"fs-2","schoolId":"sch-t","className":"","term":2,"year":2026,"items":[]}])"));
        // Allocations are joined on the M-Pesa transaction code, not on the row id. That is why
        // al-3, which names "mp-1", attaches to nothing and mp-1 has no matchedTo. Receipts are
        // joined on the allocation id and keep their row order, so RCT-1a comes before RCT-1b even
        // though al-2's receipt is sent first.
        QTest::newRow("M-Pesa: no allocations, and two students each with own receipts")
            << parseObject(
                   R"({"mpesa_transactions":[{"id":"mp-1","school_id":"sch-t","transaction_id":"SHG4TX91QK","phone":"0712 345 678","payer_name":"JANE","amount_kes":"5000","account_number":"","occurred_at":"2026-08-12 10:00","status":"unmatched","matched_by_name":null,"matched_at":null},
                                         {"id":"mp-2","school_id":"sch-t","transaction_id":"SHK7PL20ZA","phone":"0722","payer_name":"JOHN","amount_kes":9000,"account_number":"LRG1","occurred_at":"2026-08-12 11:00","status":"matched","matched_by_name":"Bursar","matched_at":"2026-08-12 12:00"}],
                "mpesa_allocations":[{"id":"al-1","transaction_id":"SHK7PL20ZA","student_id":"stu-t-1","student_name":"Baraka Otieno","amount_kes":6000},{"id":"al-2","transaction_id":"SHK7PL20ZA","student_id":"stu-t-2","student_name":"Imani Otieno","amount_kes":"3000"},{"id":"al-3","transaction_id":"mp-1","student_id":"x","student_name":"y","amount_kes":1}],
                "mpesa_allocation_receipts":[{"allocation_id":"al-2","receipt_no":"RCT-2"},{"allocation_id":"al-1","receipt_no":"RCT-1a"},{"allocation_id":"al-1","receipt_no":"RCT-1b"}]})")
            << u"mpesa"_s
            << QJsonValue(parseArray(
                   R"([{"id":"mp-1","schoolId":"sch-t","transactionId":"SHG4TX91QK","phone":"0712 345 678","payerName":"JANE","amount":5000,"accountNumber":"","timestamp":"2026-08-12 10:00","status":"unmatched"},
                                         {"id":"mp-2","schoolId":"sch-t","transactionId":"SHK7PL20ZA","phone":"0722","payerName":"JOHN","amount":9000,"accountNumber":"LRG1","timestamp":"2026-08-12 11:00","status":"matched",
                                          "matchedTo":[{"studentId":"stu-t-1","studentName":"Baraka Otieno","amount":6000,"receiptNos":["RCT-1a","RCT-1b"]},{"studentId":"stu-t-2","studentName":"Imani Otieno","amount":3000,"receiptNos":["RCT-2"]}],
                                          "matchedBy":"Bursar","matchedAt":"2026-08-12 12:00"}])"));
        // hw-2 sends null in most columns: texts read as empty and counts as 0, and the row is
        // kept rather than refused.
        QTest::newRow("homework names subject and class; unknown ids give empty names")
            << parseObject(
                   R"({"homework_assignments":[{"id":"hw-1","school_id":"sch-t","title":"Algebra","subject_id":"sub-t-1","class_id":"cls-t-f1","teacher_name":"Alice Wambui","type":"homework","due_date":"2026-08-15","submitted":"30","total":45},
                                           {"id":"hw-2","school_id":"sch-t","title":"Essay","subject_id":"sub-gone","class_id":null,"teacher_name":null,"type":null,"due_date":null,"submitted":null,"total":null}]})")
            << u"homework"_s
            << QJsonValue(parseArray(
                   R"([{"id":"hw-1","schoolId":"sch-t","title":"Algebra","subject":"Mathematics","className":"Form 1","teacher":"Alice Wambui","type":"homework","dueDate":"2026-08-15","submitted":30,"total":45},
                                         {"id":"hw-2","schoolId":"sch-t","title":"Essay","subject":"","className":"","teacher":"","type":"","dueDate":"","submitted":0,"total":0}])"));
        QTest::newRow("transfer's other school becomes school")
            << parseObject(
                   R"({"transfer_records":[{"id":"tr-1","school_id":"sch-t","student_id":"stu-t-1","student_name":"Baraka Otieno","date":"2026-05-04","direction":"in","other_school":"Moi Forces Academy","reason":"Relocation"}]})")
            << u"transfers"_s
            << QJsonValue(parseArray(
                   R"([{"id":"tr-1","schoolId":"sch-t","studentId":"stu-t-1","studentName":"Baraka Otieno","date":"2026-05-04","direction":"in","school":"Moi Forces Academy","reason":"Relocation"}])"));
        // c-2 is dropped because its student is not in the register, and the others are sorted by
        // date, so c-3 of 9 August comes before c-1 of 1 August. An unknown staff id stands in for
        // the name here, where a sign-out would leave it empty. The flag notify_parent is sent as
        // 1 and as "true", and both read as true.
        QTest::newRow(
            "conduct completed from register and staff, unknown student dropped, newest first")
            << parseObject(
                   R"({"conduct_records":[{"id":"c-1","school_id":"sch-t","student_id":"stu-t-1","kind":"incident","date":"2026-08-01","category":"Lateness","description":"Late","action":"","reported_by":"stf-t-1","status":"resolved","resolved_by":"stf-gone","resolved_at":"2026-08-02","notify_parent":1,"parent_notified_at":null},
                                      {"id":"c-2","school_id":"sch-t","student_id":"stu-gone","kind":"merit","date":"2026-08-05","category":"Commendation","description":"x","action":"","reported_by":"stf-t-1","status":"resolved","resolved_by":null,"resolved_at":null,"notify_parent":false,"parent_notified_at":null},
                                      {"id":"c-3","school_id":"sch-t","student_id":"stu-t-1","kind":"merit","date":"2026-08-09","category":"Sports colours","description":"Won","action":"Colours","reported_by":"stf-x","status":"resolved","resolved_by":null,"resolved_at":null,"notify_parent":"true","parent_notified_at":"2026-08-09 16:00"}]})")
            << u"conduct"_s
            << QJsonValue(parseArray(
                   R"([{"id":"c-3","schoolId":"sch-t","studentId":"stu-t-1","studentName":"Baraka Otieno","className":"Form 1","stream":"1 North","kind":"merit","date":"2026-08-09","category":"Sports colours","description":"Won","reportedBy":"stf-x","reportedByName":"stf-x","action":"Colours","status":"resolved","notifyParent":true,"parentNotifiedAt":"2026-08-09 16:00"},
                                         {"id":"c-1","schoolId":"sch-t","studentId":"stu-t-1","studentName":"Baraka Otieno","className":"Form 1","stream":"1 North","kind":"incident","date":"2026-08-01","category":"Lateness","description":"Late","reportedBy":"stf-t-1","reportedByName":"Alice Wambui","action":"","status":"resolved","resolvedBy":"stf-gone","resolvedByName":"stf-gone","resolvedAt":"2026-08-02","notifyParent":true}])"));
        // Spaces around a number are ignored, so " 37000 " reads as 37000, and a null amount reads
        // as 0.
        QTest::newRow("money columns arrive as numeric text")
            << parseObject(
                   R"({"invoices":[{"id":"i-1","school_id":"sch-t","invoice_no":"INV-1","student_id":"stu-t-1","student_name":"Baraka Otieno","class_name":"Form 1","term_number":"2","year":2026,"amount_kes":" 37000 ","paid_kes":null,"status":"overdue","due_date":"2026-06-01"}]})")
            << u"invoices"_s
            << QJsonValue(parseArray(
                   R"([{"id":"i-1","schoolId":"sch-t","invoiceNo":"INV-1","studentId":"stu-t-1","studentName":"Baraka Otieno","className":"Form 1","term":2,"year":2026,"amount":37000,"paid":0,"status":"overdue","dueDate":"2026-06-01"}])"));
        // The recipients column is a count sent as text, and "88" becomes the number 88.
        QTest::newRow("message log takes sender and date from their columns")
            << parseObject(
                   R"({"message_log":[{"id":"m-1","school_id":"sch-t","channel":"SMS","audience":"Form 1 parents","recipients":"88","preview":"Dear parent","status":"delivered","sent_by_name":"Alice Wambui","sent_at":"2026-08-11 09:14"}]})")
            << u"messageLog"_s
            << QJsonValue(parseArray(
                   R"([{"id":"m-1","schoolId":"sch-t","channel":"SMS","audience":"Form 1 parents","recipients":88,"preview":"Dear parent","status":"delivered","sentBy":"Alice Wambui","date":"2026-08-11 09:14"}])"));
        // A null fine is written as 0, but a null returned_date is left out: no fine is an amount,
        // while no return has no date.
        QTest::newRow("loan borrower and fine; fine missing reads 0")
            << parseObject(
                   R"({"loans":[{"id":"l-1","school_id":"sch-t","book_title":"Blossoms","borrower_name":"Baraka Otieno","borrower_type":"student","issued_date":"2026-07-01","due_date":"2026-07-15","status":"overdue","fine_kes":null,"returned_date":null}]})")
            << u"loans"_s
            << QJsonValue(parseArray(
                   R"([{"id":"l-1","schoolId":"sch-t","bookTitle":"Blossoms","borrower":"Baraka Otieno","borrowerType":"student","issuedDate":"2026-07-01","dueDate":"2026-07-15","status":"overdue","fine":0}])"));
    }
    void mapsTables() {
        QFETCH(QJsonObject, tables);
        QFETCH(QString, collection);
        QFETCH(QJsonValue, expected);
        Stores stores = Stores::demonstration();
        // Amounts are in cents, so these are 500 and 300 shillings. The ledger row in the table
        // relies on them: one school must keep its balance and the other must have it replaced.
        stores.sms.topUps = {{u"sch-nhh"_s, 50000}, {u"sch-mpa"_s, 30000}};
        const std::optional<QString> error = applyBootstrap(stores, withRaw(basePayload(), tables));
        // A returned text means the load stopped, and it is printed as the reason. value_or
        // supplies a text for the message when there is no error to read.
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        // The leading :: is needed because QFETCH declared a local variable named collection,
        // which hides the function.
        QCOMPARE(text(::collection(stores, collection)), text(expected));
    }

    // Covers the typed section, where stores follow different rules: settings and grading are
    // merged by school, while students and subject allocations are replaced.
    void replacesTypedStores() {
        Stores stores = Stores::demonstration();
        // Read before the load, so that the second school, which the payload's settings and
        // grading leave out, can be compared with what it had.
        const SchoolSettings mpaBefore = schoolSettings(stores, u"sch-mpa"_s);
        const int mpaBands = stores.grading.scales.value(u"sch-mpa"_s).bands.size();
        QJsonObject payload = basePayload();
        QJsonObject typed = payload.value(u"typed").toObject();
        // The payload names sch-nhh alone. Its start time and grading system differ from what the
        // test expects elsewhere, so a load that ignored them would fail the checks below.
        typed.insert(
            u"settings"_s,
            parseObject(R"({"sch-nhh":{"expectedStartTime":"07:30","boardingEnabled":true}})"));
        typed.insert(
            u"grading"_s,
            parseObject(
                R"({"sch-nhh":{"system":"CBC","bands":[{"grade":"EE","minScore":75,"remark":"Exceeds"}]}})"));
        typed.insert(
            u"allocations"_s,
            parseArray(
                R"([{"id":"a-1","schoolId":"sch-t","staffId":"stf-t-1","subjectId":"sub-t-1","classId":"cls-t-f1","streamId":"str-t-f1n"}])"));
        payload.insert(u"typed"_s, typed);
        // No value means no error, so the negation asserts that the load went through to the end.
        QVERIFY(!applyBootstrap(stores, payload));

        // Settings and grading merge per school.
        QCOMPARE(schoolSettings(stores, u"sch-nhh"_s).expectedStartTime, u"07:30"_s);
        QVERIFY(schoolSettings(stores, u"sch-nhh"_s).boardingEnabled);
        QCOMPARE(schoolSettings(stores, u"sch-mpa"_s).expectedStartTime,
                 mpaBefore.expectedStartTime);
        QCOMPARE(stores.grading.scales.value(u"sch-nhh"_s).system, u"CBC"_s);
        QCOMPARE(stores.grading.scales.value(u"sch-mpa"_s).bands.size(), mpaBands);

        // Only the payload's students remain, and the register stays that way.
        QCOMPARE(stores.students.base.size(), 1);
        // The demonstration stores start with the synthesiser on, as emptyPayloadChangesNothing
        // shows. The load has to switch it off, and the next check confirms that allStudents then
        // returns the single stored student.
        QVERIFY(!stores.students.synthesiserEnabled);
        QCOMPARE(allStudents(stores).size(), 1);

        // A school without allocation rows has no group: it falls back to its
        // derived allocations, while the other keeps the payload's.
        QCOMPARE(stores.subjects.allocations.value(u"sch-t"_s).size(), 1);
        QVERIFY(!stores.subjects.allocations.contains(u"sch-nhh"_s));
    }

    // The rows break sign_out_records in three ways, each with the exact message expected. The
    // table sits in the middle of the load order, so there are stores before it and after it to
    // look at.
    void stopsAtFirstBadTable_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        // An undefined value marks the table as absent. The message is the same as for a table
        // that is not an array.
        QTest::newRow("missing sign_out_records")
            << u"sign_out_records"_s << QJsonValue(QJsonValue::Undefined)
            << u"The bootstrap payload has no \"sign_out_records\" table."_s;
        QTest::newRow("sign_out_records not an array")
            << u"sign_out_records"_s << QJsonValue(u"rows"_s)
            << u"The bootstrap payload has no \"sign_out_records\" table."_s;
        // Rows are counted from 1 in the message, so the 42 at index 1 is reported as row 2. The
        // empty object before it is not refused, and still no sign-out is stored when its
        // neighbour fails.
        QTest::newRow("unusable sign-out row")
            << u"sign_out_records"_s << QJsonValue(QJsonArray{QJsonObject(), 42})
            << u"Row 2 of \"sign_out_records\" is not an object."_s;
    }
    void stopsAtFirstBadTable() {
        QFETCH(QString, table);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        Stores stores = Stores::demonstration();
        const QList<AppUser> usersBefore = stores.users.users;
        // The stores that load after the sign-outs are seeded with one recognisable record each,
        // so that a load running on too far would visibly replace or empty them.
        stores.reportComments.comments = {
            {u"sch-nhh"_s, u"stu-001"_s, u"term-nhh-26-2"_s, u"principal"_s, u"Kept"_s}};
        stores.activity.items = {
            {u"act-1"_s, u"sch-nhh"_s, u"Margaret Kariuki"_s, u"Kept"_s, u"Staff"_s, u"Today"_s}};
        stores.exams.rooms = {{u"room-1"_s, u"sch-nhh"_s, u"Main Hall"_s, 120, 10}};
        stores.sms.topUps = {{u"sch-nhh"_s, 50000}};
        // The record is filled by position, so a member added to or moved within SignOutRecord has
        // to be reflected here.
        const SignOutRecord kept{
            u"so-kept"_s,          u"sch-nhh"_s, u"stu-001"_s, u"Kept"_s, {}, {},
            u"2026-08-12 10:00"_s, {},           {},           {},        {}, {}};
        stores.boarding.signOuts = {kept};

        // The tables before the fault carry one row each to prove that they load. The later ones
        // are sent empty, or with a top-up of 1 shilling, so that reaching them would wipe the
        // seeded records or turn 50000 cents into 100.
        QJsonObject payload = withRaw(basePayload(), parseObject(R"({
            "dormitories":[{"id":"dorm-1","school_id":"sch-t","name":"Elgon","gender":"F","capacity":20,"staff_id":"stf-t-1","block":"B"}],
            "bed_allocations":[{"school_id":"sch-t","dormitory_id":"dorm-1","student_id":"stu-t-1","bed_number":3}],
            "staff_attendance_records":[{"id":"sa-1","school_id":"sch-t","date":"2026-08-13","staff_id":"stf-t-1","staff_name":"Alice Wambui","department":"Maths","status":"late","check_in":"08:20","check_out":null,"reason":""}],
            "report_comments":[],"activity_items":[],"exam_rooms":[],"sms_credit_ledger":[{"school_id":"sch-nhh","kind":"topup","amount_kes":1}]})"));
        QJsonObject raw = payload.value(u"raw").toObject();
        // The fault is put in after withRaw, because the fixture must otherwise be complete: the
        // broken table has to be the first one the load trips over.
        if (value.isUndefined())
            raw.remove(table);
        else
            raw.insert(table, value);
        payload.insert(u"raw"_s, raw);

        QCOMPARE(applyBootstrap(stores, payload).value_or(QString()), error);
        // Everything up to the bed allocations holds the payload's data...
        QCOMPARE(stores.structure.schools.size(), 1);
        QCOMPARE(stores.boarding.dormitories.size(), 1);
        QCOMPARE(stores.boarding.allocations.size(), 1);
        // The name is not in the bed row; it comes from the payload's student, which shows that
        // students were stored before beds were mapped.
        QCOMPARE(stores.boarding.allocations.first().studentName, u"Baraka Otieno"_s);
        QCOMPARE(stores.attendance.staffRecords.size(), 1);
        // The row sends an empty reason, which is stored as no reason at all.
        QCOMPARE(stores.attendance.staffRecords.first().reason, std::nullopt);
        // ...and the sign-outs and every later store keep what they had.
        QCOMPARE(stores.boarding.signOuts, QList<SignOutRecord>{kept});
        QCOMPARE(stores.reportComments.comments.size(), 1);
        QCOMPARE(stores.exams.rooms.size(), 1);
        QCOMPARE(stores.activity.items.size(), 1);
        QCOMPARE(stores.sms.topUps.value(u"sch-nhh"_s), 50000);
        // Users are mapped after the sign-outs too. The base payload sends none, so a load that
        // went on would have left this list empty.
        QCOMPARE(stores.users.users.size(), usersBefore.size());
    }

    void emptyPayloadChangesNothing() {
        Stores stores = Stores::demonstration();
        const qsizetype schools = stores.structure.schools.size();
        const qsizetype students = stores.students.base.size();
        // "schools" is the first table looked for, so an empty payload stops before a store has
        // been touched.
        QCOMPARE(applyBootstrap(stores, QJsonObject()).value_or(QString()),
                 u"The bootstrap payload has no \"schools\" table."_s);
        QCOMPARE(stores.structure.schools.size(), schools);
        QCOMPARE(stores.students.base.size(), students);
        // The flag is cleared when a payload's students are loaded, so it still being set shows
        // that this step was not reached.
        QVERIFY(stores.students.synthesiserEnabled);
    }

    void invigilatorMapLaterRowWins() {
        Stores stores = Stores::demonstration();
        // Seeded so that the last check has something to see: the payload has no seating plans,
        // and a load must clear the ones made for the earlier data.
        stores.exams.seatingPlans.insert(u"ex-1"_s, {});
        const QJsonObject payload =
            withRaw(basePayload(), parseObject(R"({"invigilator_assignments":[
            {"sitting_id":"sit-1","room_id":"room-1","staff_id":"stf-a"},{"sitting_id":"sit-1","room_id":"room-2","staff_id":"stf-b"},{"sitting_id":"sit-1","room_id":"room-1","staff_id":"stf-c"}]})"));
        QVERIFY(!applyBootstrap(stores, payload));
        // Three rows make two entries, since the first and third share the sitting and the room.
        // The later one replaces "stf-a" with "stf-c".
        QCOMPARE(stores.exams.invigilators.size(), 2);
        QCOMPARE(stores.exams.invigilators.value(invigilatorKey(u"sit-1"_s, u"room-1"_s)),
                 u"stf-c"_s);
        QVERIFY(stores.exams.seatingPlans.isEmpty());
    }

    // A long table is read a run of rows at a time: every row arrives, in
    // order, and texts that hold quotes, backslashes and unmatched brackets, or that
    // repeat the row before, read as written.
    void readsLongTablesWhole() {
        QJsonArray items;
        // Every third text holds quotes, unmatched brackets and a final backslash. In JSON that
        // backslash is doubled right before the closing quote, so a reader that takes any
        // backslash before a quote as an escape would run past the end. The other texts hold a
        // non-ASCII apostrophe and use i / 2, so neighbours such as rows 4 and 5 both end in 2 and
        // repeat each other.
        const auto actionOf = [](int i) {
            return i % 3 == 0 ? u"Said \"no]\" {twice [ \\ C:\\dir\\"_s
                              : u"Murang’a term report "_s + QString::number(i / 2);
        };
        // School, actor and time stay the same throughout, and the module changes once, at row
        // 1500, so values that repeat from row to row must still switch at the right place.
        for (int i = 0; i < 3000; ++i)
            items.append(QJsonObject{{u"id"_s, u"act-%1"_s.arg(i)},
                                     {u"school_id"_s, u"sch-t"_s},
                                     {u"actor_name"_s, u"Alice Wambui"_s},
                                     {u"action"_s, actionOf(i)},
                                     {u"module"_s, i < 1500 ? u"Staff"_s : u"Fees"_s},
                                     {u"time_label"_s, u"Today"_s}});
        // The indented form puts line breaks and spaces between the rows, so the reader cannot
        // count on them being packed together.
        const QByteArray text =
            QJsonDocument(withRaw(basePayload(), QJsonObject{{u"activity_items"_s, items}}))
                .toJson(QJsonDocument::Indented);
        // Guards the fixture itself: it must be longer than 262144 bytes, or the table might be
        // read in one go and the test would prove little.
        QVERIFY(text.size() > 4 * 64 * 1024);
        // This constructor copies the bytes. A plain assignment would share the buffer with text,
        // and the later comparison could then not notice a change made in place.
        const QByteArray sent(text.constData(), text.size());
        Stores stores = Stores::demonstration();
        QCOMPARE(applyBootstrap(stores, text), std::nullopt);
        // A text the caller still holds is left as it was; one the load
        // holds alone, handed back as it is read, loads the same.
        QCOMPARE(text, sent);
        Stores own = Stores::demonstration();
        // The temporary has no other owner, unlike text above, so this call takes the path where
        // the load may give the memory back while reading.
        QCOMPARE(applyBootstrap(own, QByteArray(sent.constData(), sent.size())), std::nullopt);
        QCOMPARE(own.activity.items, stores.activity.items);
        const QList<ActivityItem>& loaded = stores.activity.items;
        QCOMPARE(loaded.size(), 3000);
        // The samples are both ends of the table and the two sides of the module change, each
        // checked for its id, text and module.
        for (int i : {0, 1, 1499, 1500, 2998, 2999}) {
            QCOMPARE(loaded.at(i).id, u"act-%1"_s.arg(i));
            QCOMPARE(loaded.at(i).action, actionOf(i));
            QCOMPARE(loaded.at(i).module, i < 1500 ? u"Staff"_s : u"Fees"_s);
        }
    }

    void refusesTextThatIsNoPayload_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // Just the opening of the message, which the parser's own detail follows; the test
        // therefore compares with startsWith.
        const QString invalid = u"The bootstrap payload is not valid JSON: "_s;
        QTest::newRow("empty") << QByteArray() << invalid;
        QTest::newRow("not JSON") << QByteArray("schools") << invalid;
        // Valid JSON of the wrong kind gets its own message, apart from the syntax errors.
        QTest::newRow("an array") << QByteArray("[1, 2]")
                                  << u"The bootstrap payload is not a JSON object."_s;
        // Ends with the array and two of its enclosing objects still open.
        QTest::newRow("cut short")
            << QByteArray(R"({"typed":{"schools":[{"id":"sch-t"})") << invalid;
        // The closing quote of sch-t is missing, so the brackets after it belong to the string and
        // the text ends inside it.
        QTest::newRow("string not closed")
            << QByteArray("{\"typed\":{\"schools\":[{\"id\":\"sch-t}]}}") << invalid;
        // The first object is complete and could be loaded; the second one after it makes the
        // whole text invalid.
        QTest::newRow("text after the object")
            << QByteArray(R"({"typed":{},"raw":{}} {})") << invalid;
    }
    void refusesTextThatIsNoPayload() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        Stores stores = Stores::demonstration();
        const qsizetype schools = stores.structure.schools.size();
        const std::optional<QString> refused = applyBootstrap(stores, text);
        // Checked first, because the next line reads the message out of the optional.
        QVERIFY(refused);
        QVERIFY2(refused->startsWith(error), qPrintable(*refused));
        QCOMPARE(stores.structure.schools.size(), schools);
    }

    // A table whose rows stop being JSON far into it changes nothing of its
    // store, though the rows before the fault were already read.
    void badRowLateInTableKeepsStore() {
        QByteArray rows;
        for (int i = 0; i < 3000; ++i)
            rows += (i ? "," : "") +
                    QByteArray(
                        R"({"id":"act-%1","school_id":"sch-t","actor_name":"Alice Wambui",)"
                        R"("action":"Opened the register","module":"Staff","time_label":"Today"})")
                        .replace("%1", QByteArray::number(i));
        // The quotes are part of the search, so exactly one row is hit. The stray word leaves
        // quotes and brackets balanced, and 2900 rows come before it.
        rows.replace("\"act-2900\"", "\"act-2900\" oops");
        // The compact form matters: the replacement below looks for "activity_items":[] without
        // spaces, and in indented text it would find nothing.
        QByteArray text = QJsonDocument(basePayload()).toJson(QJsonDocument::Compact);
        text.replace("\"activity_items\":[]", QByteArray("\"activity_items\":[" + rows + "]"));
        Stores stores = Stores::demonstration();
        const QList<ActivityItem> before = stores.activity.items;
        const std::optional<QString> refused = applyBootstrap(stores, text);
        QVERIFY(refused);
        // The message names the table and not the payload as a whole, unlike the texts in
        // refusesTextThatIsNoPayload_data.
        QVERIFY2(refused->startsWith(
                     u"The \"activity_items\" table of the bootstrap payload is not valid JSON"_s),
                 qPrintable(*refused));
        // The rows already read must be held back until the table is complete; storing them as
        // they come would leave part of a table here.
        QCOMPARE(stores.activity.items, before);
        QCOMPARE(stores.structure.schools.size(), 1); // the earlier steps did load
    }
};

// The appless main creates no application object, so code under test here must not depend on an
// event loop.
QTEST_APPLESS_MAIN(TestBootstrap)
#include "tst_bootstrap.moc"
