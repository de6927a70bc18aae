#include "core/store/payload.h"

#include "core/communication/smsmoney.h"
#include "core/finance/money.h"
#include "core/store/stores.h"
#include "core/store/wiretablereader.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One wire column bound to one record field.
template <typename R> struct Column {
    QLatin1StringView name;
    std::variant<QString R::*, std::optional<QString> R::*, int R::*, qint64 R::*, double R::*,
                 bool R::*>
        field;
};

template <typename R> struct Wire;

#define KITABORA_WIRE(Record, ...)                                                                 \
    template <> struct Wire<Record> {                                                              \
        using R = Record;                                                                          \
        static constexpr Column<Record> columns[] = {__VA_ARGS__};                                 \
    };

KITABORA_WIRE(LeaveRequest, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"staff_id"_L1, &R::staffId}, {"staff_name"_L1, &R::staffName}, {"type"_L1, &R::type},
              {"start_date"_L1, &R::startDate}, {"end_date"_L1, &R::endDate}, {"days"_L1, &R::days},
              {"reason"_L1, &R::reason}, {"status"_L1, &R::status})
KITABORA_WIRE(TransferRecord, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"student_id"_L1, &R::studentId}, {"student_name"_L1, &R::studentName},
              {"date"_L1, &R::date}, {"direction"_L1, &R::direction},
              {"other_school"_L1, &R::school}, {"reason"_L1, &R::reason})
KITABORA_WIRE(ConductRecord, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"student_id"_L1, &R::studentId}, {"kind"_L1, &R::kind}, {"date"_L1, &R::date},
              {"category"_L1, &R::category}, {"description"_L1, &R::description},
              {"action"_L1, &R::action}, {"reported_by"_L1, &R::reportedBy},
              {"status"_L1, &R::status}, {"resolved_by"_L1, &R::resolvedBy},
              {"resolved_at"_L1, &R::resolvedAt}, {"notify_parent"_L1, &R::notifyParent},
              {"parent_notified_at"_L1, &R::parentNotifiedAt})
KITABORA_WIRE(SlotDescription, {"school_id"_L1, &R::schoolId},
              {"allocation_id"_L1, &R::allocationId}, {"text"_L1, &R::text},
              {"updated_by"_L1, &R::updatedBy}, {"updated_at"_L1, &R::updatedAt})
KITABORA_WIRE(LessonEntry, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"allocation_id"_L1, &R::allocationId}, {"slot_id"_L1, &R::slotId},
              {"date"_L1, &R::date}, {"topic"_L1, &R::topic}, {"objectives"_L1, &R::objectives},
              {"notes"_L1, &R::notes}, {"homework"_L1, &R::homework},
              {"created_by"_L1, &R::createdBy}, {"created_at"_L1, &R::createdAt})
KITABORA_WIRE(HomeworkAssignment, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"title"_L1, &R::title}, {"teacher_name"_L1, &R::teacher}, {"type"_L1, &R::type},
              {"due_date"_L1, &R::dueDate}, {"submitted"_L1, &R::submitted},
              {"total"_L1, &R::total})
KITABORA_WIRE(Exam, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"type"_L1, &R::type}, {"term_number"_L1, &R::term}, {"year"_L1, &R::year},
              {"start_date"_L1, &R::startDate}, {"end_date"_L1, &R::endDate},
              {"status"_L1, &R::status})
KITABORA_WIRE(StudentAttendanceRecord, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"date"_L1, &R::date}, {"student_id"_L1, &R::studentId},
              {"student_name"_L1, &R::studentName}, {"class_name"_L1, &R::className},
              {"stream"_L1, &R::stream}, {"status"_L1, &R::status}, {"reason"_L1, &R::reason})
KITABORA_WIRE(DailyRegister, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"date"_L1, &R::date}, {"present"_L1, &R::present}, {"absent"_L1, &R::absent},
              {"late"_L1, &R::late}, {"total"_L1, &R::total}, {"marked_by_name"_L1, &R::markedBy})
KITABORA_WIRE(StaffAttendanceRecord, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"date"_L1, &R::date}, {"staff_id"_L1, &R::staffId}, {"staff_name"_L1, &R::staffName},
              {"department"_L1, &R::department}, {"status"_L1, &R::status},
              {"check_in"_L1, &R::checkIn}, {"check_out"_L1, &R::checkOut},
              {"reason"_L1, &R::reason})
KITABORA_WIRE(Dormitory, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"gender"_L1, &R::gender}, {"capacity"_L1, &R::capacity},
              {"staff_id"_L1, &R::staffId}, {"block"_L1, &R::block})
KITABORA_WIRE(BedAllocation, {"school_id"_L1, &R::schoolId}, {"dormitory_id"_L1, &R::dormitoryId},
              {"student_id"_L1, &R::studentId}, {"bed_number"_L1, &R::bedNumber})
KITABORA_WIRE(SignOutRecord, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"student_id"_L1, &R::studentId}, {"dormitory_id"_L1, &R::dormitoryId},
              {"out_at"_L1, &R::outAt}, {"expected_back_at"_L1, &R::expectedBackAt},
              {"returned_at"_L1, &R::returnedAt}, {"reason"_L1, &R::reason},
              {"authorised_by"_L1, &R::authorisedBy})
KITABORA_WIRE(ReportComment, {"school_id"_L1, &R::schoolId}, {"student_id"_L1, &R::studentId},
              {"term_id"_L1, &R::termId}, {"scope"_L1, &R::scope}, {"text"_L1, &R::text})
KITABORA_WIRE(Announcement, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"title"_L1, &R::title}, {"body"_L1, &R::body}, {"audience"_L1, &R::audience},
              {"author_name"_L1, &R::author}, {"date"_L1, &R::date}, {"pinned"_L1, &R::pinned})
KITABORA_WIRE(MessageLogEntry, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"channel"_L1, &R::channel}, {"audience"_L1, &R::audience},
              {"recipients"_L1, &R::recipients}, {"preview"_L1, &R::preview},
              {"status"_L1, &R::status}, {"sent_by_name"_L1, &R::sentBy}, {"sent_at"_L1, &R::date})
KITABORA_WIRE(ExamRoom, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"capacity"_L1, &R::capacity}, {"columns_per_row"_L1, &R::columns})
KITABORA_WIRE(FeeItem, {"name"_L1, &R::name}, {"amount_kes"_L1, &R::amount},
              {"applies_to"_L1, &R::appliesTo})
KITABORA_WIRE(FeeStructure, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"term_number"_L1, &R::term}, {"year"_L1, &R::year})
KITABORA_WIRE(Invoice, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"invoice_no"_L1, &R::invoiceNo}, {"student_id"_L1, &R::studentId},
              {"student_name"_L1, &R::studentName}, {"class_name"_L1, &R::className},
              {"term_number"_L1, &R::term}, {"year"_L1, &R::year}, {"amount_kes"_L1, &R::amount},
              {"paid_kes"_L1, &R::paid}, {"status"_L1, &R::status}, {"due_date"_L1, &R::dueDate})
KITABORA_WIRE(Payment, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"receipt_no"_L1, &R::receiptNo}, {"invoice_no"_L1, &R::invoiceNo},
              {"student_name"_L1, &R::studentName}, {"amount_kes"_L1, &R::amount},
              {"method"_L1, &R::method}, {"reference"_L1, &R::reference}, {"date"_L1, &R::date},
              {"received_by_name"_L1, &R::receivedBy})
KITABORA_WIRE(PaymentPromise, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"student_id"_L1, &R::studentId}, {"student_name"_L1, &R::studentName},
              {"amount_kes"_L1, &R::amount}, {"promised_date"_L1, &R::promisedDate},
              {"made_on"_L1, &R::madeOn}, {"recorded_by_name"_L1, &R::recordedBy},
              {"status"_L1, &R::status}, {"note"_L1, &R::note}, {"kept_on"_L1, &R::keptOn})
KITABORA_WIRE(Expense, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"date"_L1, &R::date},
              {"category"_L1, &R::category}, {"description"_L1, &R::description},
              {"amount_kes"_L1, &R::amount}, {"approved_by_name"_L1, &R::approvedBy},
              {"status"_L1, &R::status})
KITABORA_WIRE(Scholarship, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"sponsor"_L1, &R::sponsor}, {"student_name"_L1, &R::studentName},
              {"class_name"_L1, &R::className}, {"type"_L1, &R::type},
              {"amount_kes"_L1, &R::amount}, {"term"_L1, &R::term}, {"status"_L1, &R::status})
KITABORA_WIRE(MpesaAllocation, {"student_id"_L1, &R::studentId},
              {"student_name"_L1, &R::studentName}, {"amount_kes"_L1, &R::amount})
KITABORA_WIRE(MpesaTransaction, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"transaction_id"_L1, &R::transactionId}, {"phone"_L1, &R::phone},
              {"payer_name"_L1, &R::payerName}, {"amount_kes"_L1, &R::amount},
              {"account_number"_L1, &R::accountNumber}, {"occurred_at"_L1, &R::timestamp},
              {"status"_L1, &R::status}, {"matched_by_name"_L1, &R::matchedBy},
              {"matched_at"_L1, &R::matchedAt})
KITABORA_WIRE(SmsTemplate, {"key"_L1, &R::key}, {"name"_L1, &R::name}, {"body"_L1, &R::body})
KITABORA_WIRE(SmsRecipient, {"id"_L1, &R::id}, {"phone"_L1, &R::phone},
              {"guardian_name"_L1, &R::guardianName}, {"student_id"_L1, &R::studentId},
              {"student_name"_L1, &R::studentName}, {"rendered_body"_L1, &R::renderedBody},
              {"segments"_L1, &R::segments}, {"status"_L1, &R::status},
              {"failure_reason"_L1, &R::failureReason}, {"message_id"_L1, &R::messageId})
KITABORA_WIRE(SmsCampaign, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"template_key"_L1, &R::templateKey}, {"group_label"_L1, &R::groupLabel},
              {"sent_by_name"_L1, &R::sentBy}, {"sent_at"_L1, &R::sentAt})
KITABORA_WIRE(Book, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"isbn"_L1, &R::isbn},
              {"title"_L1, &R::title}, {"author"_L1, &R::author}, {"category"_L1, &R::category},
              {"shelf"_L1, &R::shelf}, {"copies"_L1, &R::copies}, {"available"_L1, &R::available})
KITABORA_WIRE(Loan, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"book_title"_L1, &R::bookTitle}, {"borrower_name"_L1, &R::borrower},
              {"borrower_type"_L1, &R::borrowerType}, {"issued_date"_L1, &R::issuedDate},
              {"due_date"_L1, &R::dueDate}, {"status"_L1, &R::status}, {"fine_kes"_L1, &R::fine},
              {"returned_date"_L1, &R::returnedDate})
KITABORA_WIRE(Asset, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"tag"_L1, &R::tag},
              {"name"_L1, &R::name}, {"category"_L1, &R::category}, {"location"_L1, &R::location},
              {"condition"_L1, &R::condition}, {"value_kes"_L1, &R::value},
              {"purchase_date"_L1, &R::purchaseDate})
KITABORA_WIRE(StockItem, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"category"_L1, &R::category}, {"unit"_L1, &R::unit}, {"quantity"_L1, &R::quantity},
              {"reorder_level"_L1, &R::reorderLevel})
KITABORA_WIRE(ProcurementOrder, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"order_no"_L1, &R::orderNo}, {"supplier"_L1, &R::supplier},
              {"description"_L1, &R::description}, {"amount_kes"_L1, &R::amount},
              {"date"_L1, &R::date}, {"status"_L1, &R::status})
KITABORA_WIRE(TransportRoute, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"name"_L1, &R::name}, {"fare_per_term_kes"_L1, &R::farePerTerm})
KITABORA_WIRE(Driver, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"phone"_L1, &R::phone}, {"license_no"_L1, &R::licenseNo},
              {"license_class"_L1, &R::licenseClass}, {"status"_L1, &R::status})
KITABORA_WIRE(Bus, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"reg_no"_L1, &R::regNo},
              {"capacity"_L1, &R::capacity}, {"driver_name"_L1, &R::driver},
              {"status"_L1, &R::status})
KITABORA_WIRE(TransportAssignment, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"student_name"_L1, &R::studentName}, {"class_name"_L1, &R::className},
              {"pickup_stop"_L1, &R::pickupStop}, {"bus_reg_no"_L1, &R::busRegNo})
KITABORA_WIRE(AppUser, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId}, {"name"_L1, &R::name},
              {"email"_L1, &R::email}, {"phone"_L1, &R::phone}, {"role"_L1, &R::role},
              {"staff_id"_L1, &R::staffId}, {"status"_L1, &R::status},
              {"last_active"_L1, &R::lastActive})
KITABORA_WIRE(ActivityItem, {"id"_L1, &R::id}, {"school_id"_L1, &R::schoolId},
              {"actor_name"_L1, &R::actor}, {"action"_L1, &R::action}, {"module"_L1, &R::module},
              {"time_label"_L1, &R::time})

#undef KITABORA_WIRE

template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

// Texts through textOrEmpty, numbers through numberOr0, optional texts
// absent when null or empty: the same reading as a converted row gives.
template <typename R> R fromWireRow(WireTableReader& row) {
    R r;
    for (const Column<R>& c : Wire<R>::columns) {
        std::visit(
            Overloaded{[&](QString R::*f) { r.*f = row.text(c.name); },
                       [&](std::optional<QString> R::*f) { r.*f = row.optionalText(c.name); },
                       [&](int R::*f) { r.*f = clampToInt(row.number(c.name)); },
                       [&](qint64 R::*f) { r.*f = wholeShillings(row.number(c.name)); },
                       [&](double R::*f) { r.*f = row.number(c.name); },
                       [&](bool R::*f) { r.*f = row.flag(c.name); }},
            c.field);
    }
    return r;
}

template <typename R> R fromWireRow(const QJsonObject& row) {
    WireTableReader reader;
    reader.setRow(row);
    return fromWireRow<R>(reader);
}

// Every column is written; an absent optional goes out as null.
template <typename R> QJsonObject toWireRow(const R& r) {
    QJsonObject row;
    for (const Column<R>& c : Wire<R>::columns) {
        const QString name = c.name.toString();
        std::visit(Overloaded{[&](QString R::*f) { row.insert(name, r.*f); },
                              [&](std::optional<QString> R::*f) {
                                  row.insert(name, r.*f ? QJsonValue(*(r.*f)) : QJsonValue());
                              },
                              [&](int R::*f) { row.insert(name, r.*f); },
                              [&](qint64 R::*f) { row.insert(name, r.*f); },
                              [&](double R::*f) { row.insert(name, r.*f); },
                              [&](bool R::*f) { row.insert(name, r.*f); }},
                   c.field);
    }
    return row;
}

#define KITABORA_WIRE_INSTANTIATE(Record)                                                          \
    template Record fromWireRow<Record>(const QJsonObject&);                                       \
    template Record fromWireRow<Record>(WireTableReader&);                                         \
    template QJsonObject toWireRow<Record>(const Record&);

KITABORA_WIRE_INSTANTIATE(LeaveRequest)
KITABORA_WIRE_INSTANTIATE(TransferRecord)
KITABORA_WIRE_INSTANTIATE(ConductRecord)
KITABORA_WIRE_INSTANTIATE(SlotDescription)
KITABORA_WIRE_INSTANTIATE(LessonEntry)
KITABORA_WIRE_INSTANTIATE(HomeworkAssignment)
KITABORA_WIRE_INSTANTIATE(Exam)
KITABORA_WIRE_INSTANTIATE(StudentAttendanceRecord)
KITABORA_WIRE_INSTANTIATE(DailyRegister)
KITABORA_WIRE_INSTANTIATE(StaffAttendanceRecord)
KITABORA_WIRE_INSTANTIATE(Dormitory)
KITABORA_WIRE_INSTANTIATE(BedAllocation)
KITABORA_WIRE_INSTANTIATE(SignOutRecord)
KITABORA_WIRE_INSTANTIATE(ReportComment)
KITABORA_WIRE_INSTANTIATE(Announcement)
KITABORA_WIRE_INSTANTIATE(MessageLogEntry)
KITABORA_WIRE_INSTANTIATE(ExamRoom)
KITABORA_WIRE_INSTANTIATE(FeeItem)
KITABORA_WIRE_INSTANTIATE(FeeStructure)
KITABORA_WIRE_INSTANTIATE(Invoice)
KITABORA_WIRE_INSTANTIATE(Payment)
KITABORA_WIRE_INSTANTIATE(PaymentPromise)
KITABORA_WIRE_INSTANTIATE(Expense)
KITABORA_WIRE_INSTANTIATE(Scholarship)
KITABORA_WIRE_INSTANTIATE(MpesaAllocation)
KITABORA_WIRE_INSTANTIATE(MpesaTransaction)
KITABORA_WIRE_INSTANTIATE(SmsTemplate)
KITABORA_WIRE_INSTANTIATE(SmsRecipient)
KITABORA_WIRE_INSTANTIATE(SmsCampaign)
KITABORA_WIRE_INSTANTIATE(Book)
KITABORA_WIRE_INSTANTIATE(Loan)
KITABORA_WIRE_INSTANTIATE(Asset)
KITABORA_WIRE_INSTANTIATE(StockItem)
KITABORA_WIRE_INSTANTIATE(ProcurementOrder)
KITABORA_WIRE_INSTANTIATE(TransportRoute)
KITABORA_WIRE_INSTANTIATE(Driver)
KITABORA_WIRE_INSTANTIATE(Bus)
KITABORA_WIRE_INSTANTIATE(TransportAssignment)
KITABORA_WIRE_INSTANTIATE(AppUser)
KITABORA_WIRE_INSTANTIATE(ActivityItem)

#undef KITABORA_WIRE_INSTANTIATE

QList<RawTableColumns> rawTableColumns() {
    auto t = [](const char16_t* table, std::initializer_list<const char16_t*> columns) {
        RawTableColumns out{QString::fromUtf16(table), {}};
        for (const char16_t* c : columns)
            out.columns.append(QString::fromUtf16(c));
        return out;
    };
    return {
        t(u"leave_requests", {u"id", u"school_id", u"staff_id", u"staff_name", u"type",
                              u"start_date", u"end_date", u"days", u"reason", u"status"}),
        t(u"transfer_records", {u"id", u"school_id", u"student_id", u"student_name", u"date",
                                u"direction", u"other_school", u"reason"}),
        t(u"conduct_records", {u"id", u"school_id", u"student_id", u"kind", u"date", u"category",
                               u"description", u"action", u"reported_by", u"status", u"resolved_by",
                               u"resolved_at", u"notify_parent", u"parent_notified_at"}),
        t(u"slot_descriptions",
          {u"school_id", u"allocation_id", u"text", u"updated_by", u"updated_at"}),
        t(u"lesson_entries", {u"id", u"school_id", u"allocation_id", u"slot_id", u"date", u"topic",
                              u"objectives", u"notes", u"homework", u"created_by", u"created_at"}),
        t(u"homework_assignments", {u"id", u"school_id", u"title", u"subject_id", u"class_id",
                                    u"teacher_name", u"type", u"due_date", u"submitted", u"total"}),
        t(u"exam_classes", {u"exam_id", u"class_id", u"school_id"}),
        t(u"exam_subjects", {u"exam_id", u"subject_id", u"school_id"}),
        t(u"exams", {u"id", u"school_id", u"name", u"type", u"term_number", u"year", u"start_date",
                     u"end_date", u"status"}),
        t(u"student_attendance_records",
          {u"id", u"school_id", u"date", u"student_id", u"student_name", u"class_name", u"stream",
           u"status", u"reason"}),
        t(u"daily_registers", {u"id", u"school_id", u"date", u"class_id", u"stream_id", u"present",
                               u"absent", u"late", u"total", u"marked_by_name"}),
        t(u"staff_attendance_records",
          {u"id", u"school_id", u"date", u"staff_id", u"staff_name", u"department", u"status",
           u"check_in", u"check_out", u"reason"}),
        t(u"dormitories",
          {u"id", u"school_id", u"name", u"gender", u"capacity", u"staff_id", u"block"}),
        t(u"bed_allocations", {u"school_id", u"dormitory_id", u"student_id", u"bed_number"}),
        t(u"sign_out_records", {u"id", u"school_id", u"student_id", u"dormitory_id", u"out_at",
                                u"expected_back_at", u"returned_at", u"reason", u"authorised_by"}),
        t(u"report_comments", {u"school_id", u"student_id", u"term_id", u"scope", u"text"}),
        t(u"announcements", {u"id", u"school_id", u"title", u"body", u"audience", u"author_name",
                             u"date", u"pinned"}),
        t(u"message_log", {u"id", u"school_id", u"channel", u"audience", u"recipients", u"preview",
                           u"status", u"sent_by_name", u"sent_at"}),
        t(u"exam_rooms", {u"id", u"school_id", u"name", u"capacity", u"columns_per_row"}),
        t(u"invigilator_assignments", {u"sitting_id", u"room_id", u"staff_id", u"school_id"}),
        t(u"fee_items", {u"fee_structure_id", u"name", u"amount_kes", u"applies_to", u"school_id"}),
        t(u"fee_structures", {u"id", u"school_id", u"class_id", u"term_number", u"year"}),
        t(u"invoices",
          {u"id", u"school_id", u"invoice_no", u"student_id", u"student_name", u"class_name",
           u"term_number", u"year", u"amount_kes", u"paid_kes", u"status", u"due_date"}),
        t(u"payments", {u"id", u"school_id", u"receipt_no", u"invoice_no", u"student_name",
                        u"amount_kes", u"method", u"reference", u"date", u"received_by_name"}),
        t(u"payment_promises",
          {u"id", u"school_id", u"student_id", u"student_name", u"amount_kes", u"promised_date",
           u"made_on", u"recorded_by_name", u"status", u"note", u"kept_on"}),
        t(u"expenses", {u"id", u"school_id", u"date", u"category", u"description", u"amount_kes",
                        u"approved_by_name", u"status"}),
        t(u"scholarships", {u"id", u"school_id", u"name", u"sponsor", u"student_name",
                            u"class_name", u"type", u"amount_kes", u"term", u"status"}),
        t(u"mpesa_allocation_receipts", {u"allocation_id", u"receipt_no", u"school_id"}),
        t(u"mpesa_allocations",
          {u"id", u"transaction_id", u"student_id", u"student_name", u"amount_kes", u"school_id"}),
        t(u"mpesa_transactions",
          {u"id", u"school_id", u"transaction_id", u"phone", u"payer_name", u"amount_kes",
           u"account_number", u"occurred_at", u"status", u"matched_by_name", u"matched_at"}),
        t(u"sms_template_variables", {u"template_key", u"variable", u"school_id"}),
        t(u"sms_templates", {u"key", u"name", u"body", u"school_id"}),
        t(u"sms_recipients", {u"id", u"campaign_id", u"phone", u"guardian_name", u"student_id",
                              u"student_name", u"rendered_body", u"segments", u"cost_kes",
                              u"status", u"failure_reason", u"message_id", u"school_id"}),
        t(u"sms_campaigns",
          {u"id", u"school_id", u"template_key", u"group_label", u"sent_by_name", u"sent_at"}),
        t(u"sms_credit_ledger", {u"school_id", u"kind", u"amount_kes"}),
        t(u"books", {u"id", u"school_id", u"isbn", u"title", u"author", u"category", u"shelf",
                     u"copies", u"available"}),
        t(u"loans", {u"id", u"school_id", u"book_title", u"borrower_name", u"borrower_type",
                     u"issued_date", u"due_date", u"status", u"fine_kes", u"returned_date"}),
        t(u"assets", {u"id", u"school_id", u"tag", u"name", u"category", u"location", u"condition",
                      u"value_kes", u"purchase_date"}),
        t(u"stock_items",
          {u"id", u"school_id", u"name", u"category", u"unit", u"quantity", u"reorder_level"}),
        t(u"procurement_orders", {u"id", u"school_id", u"order_no", u"supplier", u"description",
                                  u"amount_kes", u"date", u"status"}),
        t(u"route_stops", {u"route_id", u"name", u"position", u"school_id"}),
        t(u"transport_routes", {u"id", u"school_id", u"name", u"fare_per_term_kes"}),
        t(u"transport_assignments", {u"id", u"school_id", u"student_name", u"class_name",
                                     u"route_id", u"pickup_stop", u"bus_reg_no"}),
        t(u"drivers",
          {u"id", u"school_id", u"name", u"phone", u"license_no", u"license_class", u"status"}),
        t(u"buses",
          {u"id", u"school_id", u"reg_no", u"capacity", u"driver_name", u"route_id", u"status"}),
        t(u"user_assignments", {u"user_id", u"type", u"class_id", u"stream_id", u"subject_id",
                                u"department_id", u"student_id", u"school_id"}),
        t(u"app_users", {u"id", u"school_id", u"name", u"email", u"phone", u"role", u"staff_id",
                         u"status", u"last_active"}),
        t(u"activity_items",
          {u"id", u"school_id", u"actor_name", u"action", u"module", u"time_label"}),
    };
}

QStringList typedCollectionNames() {
    return {u"schools"_s,  u"academicYears"_s, u"terms"_s,       u"campuses"_s,   u"departments"_s,
            u"classes"_s,  u"streams"_s,       u"settings"_s,    u"grading"_s,    u"staff"_s,
            u"students"_s, u"subjects"_s,      u"allocations"_s, u"assessments"_s};
}

namespace {

template <typename Record>
QJsonArray typedArray(const QList<Record>& records, const QString& schoolId) {
    QJsonArray out;
    for (const Record& r : records)
        if (r.schoolId == schoolId)
            out.append(toJson(r));
    return out;
}

template <typename Record>
QJsonArray wireRows(const QList<Record>& records, const QString& schoolId) {
    QJsonArray out;
    for (const Record& r : records)
        if (r.schoolId == schoolId)
            out.append(toWireRow(r));
    return out;
}

// Names back to ids within one school; the first record of a name wins.
template <typename Record> QHash<QString, QString> idByName(const QList<Record>& records) {
    QHash<QString, QString> ids;
    for (const Record& r : records)
        if (!ids.contains(r.name))
            ids.insert(r.name, r.id);
    return ids;
}

QJsonObject typedPart(const Stores& stores, const QString& schoolId) {
    const StructureStore& st = stores.structure;
    QJsonObject typed;
    QList<School> school;
    if (const auto found = schoolById(stores, schoolId))
        school.append(*found);
    typed.insert(u"schools"_s, listToJson(school));
    typed.insert(u"academicYears"_s, typedArray(st.academicYears, schoolId));
    typed.insert(u"terms"_s, typedArray(st.terms, schoolId));
    typed.insert(u"campuses"_s, typedArray(st.campuses, schoolId));
    typed.insert(u"departments"_s, typedArray(st.departments, schoolId));
    typed.insert(u"classes"_s, typedArray(st.classes, schoolId));
    typed.insert(u"streams"_s, typedArray(st.streams, schoolId));
    typed.insert(u"settings"_s, QJsonObject{{schoolId, toJson(schoolSettings(stores, schoolId))}});
    QJsonObject grading;
    // A school without a stored scale grades with the fallback, which a
    // reload reproduces by leaving it out.
    if (stores.grading.scales.contains(schoolId))
        grading.insert(schoolId, toJson(stores.grading.scales.value(schoolId)));
    typed.insert(u"grading"_s, grading);
    typed.insert(u"staff"_s, listToJson(staffOf(stores, schoolId)));
    typed.insert(u"students"_s, listToJson(studentsOf(stores, schoolId)));
    typed.insert(u"subjects"_s, listToJson(subjects(stores, schoolId)));
    typed.insert(u"allocations"_s, listToJson(teachingAllocations(stores, schoolId)));
    typed.insert(u"assessments"_s, listToJson(formalAssessments(stores, schoolId)));
    return typed;
}

// Builds the raw tables of one school; one member function per group of tables.
class RawWriter {
public:
    RawWriter(const Stores& stores, const QString& schoolId)
        : m_stores(stores)
        , m_schoolId(schoolId)
        , m_classIds(idByName(classesOf(stores, schoolId)))
        , m_streamIds(idByName(streamsOf(stores, schoolId)))
        , m_subjectIds(idByName(subjects(stores, schoolId))) {}

    QJsonObject build() {
        for (const RawTableColumns& t : rawTableColumns())
            m_raw.insert(t.table, QJsonArray());
        people();
        academics();
        attendanceAndWelfare();
        communication();
        finance();
        mpesa();
        sms();
        operations();
        transport();
        users();
        put(u"activity_items"_s, wireRows(m_stores.activity.items, m_schoolId));
        return m_raw;
    }

private:
    void put(const QString& table, const QJsonArray& rows) { m_raw.insert(table, rows); }

    QJsonObject child(QJsonObject row) const {
        row.insert(u"school_id"_s, m_schoolId);
        return row;
    }

    void people() {
        put(u"leave_requests"_s, wireRows(m_stores.staff.leaveRequests, m_schoolId));
        put(u"transfer_records"_s, wireRows(m_stores.students.transfers, m_schoolId));
        put(u"conduct_records"_s, wireRows(m_stores.conduct.records, m_schoolId));
    }

    void academics() {
        QList<SlotDescription> descriptions;
        for (const SlotDescription& d : m_stores.timetable.slotDescriptions)
            if (d.schoolId == m_schoolId)
                descriptions.append(d);
        std::sort(descriptions.begin(), descriptions.end(),
                  [](const auto& a, const auto& b) { return a.allocationId < b.allocationId; });
        put(u"slot_descriptions"_s, wireRows(descriptions, m_schoolId));
        put(u"lesson_entries"_s, wireRows(m_stores.timetable.lessonEntries, m_schoolId));

        QJsonArray homework;
        for (const HomeworkAssignment& h : m_stores.timetable.homework) {
            if (h.schoolId != m_schoolId)
                continue;
            QJsonObject row = toWireRow(h);
            row.insert(u"subject_id"_s, m_subjectIds.value(h.subject));
            row.insert(u"class_id"_s, m_classIds.value(h.className));
            homework.append(row);
        }
        put(u"homework_assignments"_s, homework);

        QJsonArray exams, examClasses, examSubjects;
        for (const Exam& e : m_stores.exams.exams) {
            if (e.schoolId != m_schoolId)
                continue;
            exams.append(toWireRow(e));
            // A name that is no class of the school travels as it is, as the
            // loader keeps an unknown id.
            for (const QString& c : e.classes)
                examClasses.append(
                    child({{u"exam_id"_s, e.id}, {u"class_id"_s, m_classIds.value(c, c)}}));
            if (e.subjects)
                for (const QString& s : *e.subjects)
                    examSubjects.append(
                        child({{u"exam_id"_s, e.id}, {u"subject_id"_s, m_subjectIds.value(s, s)}}));
        }
        put(u"exams"_s, exams);
        put(u"exam_classes"_s, examClasses);
        put(u"exam_subjects"_s, examSubjects);
        put(u"report_comments"_s, wireRows(m_stores.reportComments.comments, m_schoolId));

        QJsonArray rooms;
        QSet<QString> roomIds;
        for (const ExamRoom& r : m_stores.exams.rooms) {
            if (r.schoolId != m_schoolId)
                continue;
            rooms.append(toWireRow(r));
            roomIds.insert(r.id);
        }
        put(u"exam_rooms"_s, rooms);

        // The map carries no school; a key belongs to the school of its room.
        QStringList keys = m_stores.exams.invigilators.keys();
        std::sort(keys.begin(), keys.end());
        QJsonArray invigilators;
        for (const QString& key : keys) {
            const qsizetype bar = key.lastIndexOf(u'|');
            const QString roomId = key.mid(bar + 1);
            if (bar < 0 || !roomIds.contains(roomId))
                continue;
            invigilators.append(child({{u"sitting_id"_s, key.left(bar)},
                                       {u"room_id"_s, roomId},
                                       {u"staff_id"_s, m_stores.exams.invigilators.value(key)}}));
        }
        put(u"invigilator_assignments"_s, invigilators);
    }

    void attendanceAndWelfare() {
        const AttendanceStore& a = m_stores.attendance;
        put(u"student_attendance_records"_s, wireRows(a.studentRecords, m_schoolId));
        QJsonArray registers;
        for (const DailyRegister& r : a.registers) {
            if (r.schoolId != m_schoolId)
                continue;
            QJsonObject row = toWireRow(r);
            row.insert(u"class_id"_s, m_classIds.value(r.className));
            row.insert(u"stream_id"_s, m_streamIds.value(r.stream));
            registers.append(row);
        }
        put(u"daily_registers"_s, registers);
        put(u"staff_attendance_records"_s, wireRows(a.staffRecords, m_schoolId));

        const BoardingStore& b = m_stores.boarding;
        put(u"dormitories"_s, wireRows(b.dormitories, m_schoolId));
        put(u"bed_allocations"_s, wireRows(b.allocations, m_schoolId));
        put(u"sign_out_records"_s, wireRows(b.signOuts, m_schoolId));
    }

    void communication() {
        put(u"announcements"_s, wireRows(m_stores.announcements.announcements, m_schoolId));
        put(u"message_log"_s, wireRows(m_stores.announcements.messageLog, m_schoolId));
    }

    void finance() {
        QJsonArray structures, items;
        for (const FeeStructure& f : m_stores.fees.structures) {
            if (f.schoolId != m_schoolId)
                continue;
            QJsonObject row = toWireRow(f);
            row.insert(u"class_id"_s, m_classIds.value(f.className));
            structures.append(row);
            for (const FeeItem& item : f.items) {
                QJsonObject itemRow = child(toWireRow(item));
                itemRow.insert(u"fee_structure_id"_s, f.id);
                items.append(itemRow);
            }
        }
        put(u"fee_structures"_s, structures);
        put(u"fee_items"_s, items);
        put(u"invoices"_s, wireRows(m_stores.fees.invoices, m_schoolId));
        put(u"payments"_s, wireRows(m_stores.payments.payments, m_schoolId));
        put(u"payment_promises"_s, wireRows(m_stores.payments.promises, m_schoolId));
        put(u"expenses"_s, wireRows(m_stores.expenses.expenses, m_schoolId));
        put(u"scholarships"_s, wireRows(m_stores.expenses.scholarships, m_schoolId));
    }

    void mpesa() {
        QJsonArray transactions, allocations, receipts;
        for (const MpesaTransaction& t : m_stores.mpesa.transactions) {
            if (t.schoolId != m_schoolId)
                continue;
            transactions.append(toWireRow(t));
            if (!t.matchedTo)
                continue;
            for (qsizetype i = 0; i < t.matchedTo->size(); ++i) {
                const MpesaAllocation& a = t.matchedTo->at(i);
                const QString allocationId = t.id + u"-a" + QString::number(i + 1);
                QJsonObject row = child(toWireRow(a));
                row.insert(u"id"_s, allocationId);
                row.insert(u"transaction_id"_s, t.transactionId);
                allocations.append(row);
                for (const QString& receipt : a.receiptNos)
                    receipts.append(
                        child({{u"allocation_id"_s, allocationId}, {u"receipt_no"_s, receipt}}));
            }
        }
        put(u"mpesa_transactions"_s, transactions);
        put(u"mpesa_allocations"_s, allocations);
        put(u"mpesa_allocation_receipts"_s, receipts);
    }

    void sms() {
        const SmsStore& s = m_stores.sms;
        // Templates are shared by every school; each school's copy travels with it.
        QJsonArray templates, variables;
        for (const SmsTemplate& t : s.templates) {
            templates.append(child(toWireRow(t)));
            for (const QString& v : t.variables)
                variables.append(child({{u"template_key"_s, t.key}, {u"variable"_s, v}}));
        }
        put(u"sms_templates"_s, templates);
        put(u"sms_template_variables"_s, variables);

        QJsonArray campaigns, recipients;
        for (const SmsCampaign& c : s.campaigns) {
            if (c.schoolId != m_schoolId)
                continue;
            campaigns.append(toWireRow(c));
            for (const SmsRecipient& r : c.recipients) {
                QJsonObject row = child(toWireRow(r));
                row.insert(u"cost_kes"_s, wireKesFromCents(r.cost));
                row.insert(u"campaign_id"_s, c.id);
                recipients.append(row);
            }
        }
        put(u"sms_campaigns"_s, campaigns);
        put(u"sms_recipients"_s, recipients);

        QJsonArray ledger;
        if (s.topUps.contains(m_schoolId))
            ledger.append(QJsonObject{{u"school_id"_s, m_schoolId},
                                      {u"kind"_s, u"topup"_s},
                                      {u"amount_kes"_s, wireKesFromCents(s.topUps.value(m_schoolId))}});
        put(u"sms_credit_ledger"_s, ledger);
    }

    void operations() {
        put(u"books"_s, wireRows(m_stores.library.books, m_schoolId));
        put(u"loans"_s, wireRows(m_stores.library.loans, m_schoolId));
        put(u"assets"_s, wireRows(m_stores.inventory.assets, m_schoolId));
        put(u"stock_items"_s, wireRows(m_stores.inventory.stockItems, m_schoolId));
        put(u"procurement_orders"_s, wireRows(m_stores.inventory.orders, m_schoolId));
    }

    // Rider counts are not stored on the wire: the loader counts the
    // assignment rows of each route.
    void transport() {
        const TransportStore& t = m_stores.transport;
        QJsonArray routes, stops;
        QHash<QString, QString> routeIds;
        for (const TransportRoute& r : t.routes) {
            if (r.schoolId != m_schoolId)
                continue;
            routes.append(toWireRow(r));
            if (!routeIds.contains(r.name))
                routeIds.insert(r.name, r.id);
            for (qsizetype i = 0; i < r.stops.size(); ++i)
                stops.append(child({{u"route_id"_s, r.id},
                                    {u"name"_s, r.stops.at(i)},
                                    {u"position"_s, int(i + 1)}}));
        }
        put(u"transport_routes"_s, routes);
        put(u"route_stops"_s, stops);
        put(u"drivers"_s, wireRows(t.drivers, m_schoolId));

        QJsonArray buses;
        for (const Bus& b : t.buses) {
            if (b.schoolId != m_schoolId)
                continue;
            QJsonObject row = toWireRow(b);
            row.insert(u"route_id"_s, routeIds.value(b.route));
            buses.append(row);
        }
        put(u"buses"_s, buses);

        QJsonArray assignments;
        for (const TransportAssignment& a : t.assignments) {
            if (a.schoolId != m_schoolId)
                continue;
            QJsonObject row = toWireRow(a);
            row.insert(u"route_id"_s, routeIds.value(a.route));
            assignments.append(row);
        }
        put(u"transport_assignments"_s, assignments);
    }

    void users() {
        QJsonArray users, assignments;
        for (const AppUser& u : usersOf(m_stores, m_schoolId)) {
            users.append(toWireRow(u));
            for (const UserAssignment& a : u.assignments) {
                QJsonObject row = child({{u"user_id"_s, u.id}, {u"type"_s, a.type}});
                auto column = [&](const QString& name, const std::optional<QString>& v) {
                    row.insert(name, v ? QJsonValue(*v) : QJsonValue());
                };
                column(u"class_id"_s, a.classId);
                column(u"stream_id"_s, a.streamId);
                column(u"subject_id"_s, a.subjectId);
                column(u"department_id"_s, a.departmentId);
                column(u"student_id"_s, a.studentId);
                assignments.append(row);
            }
        }
        put(u"app_users"_s, users);
        put(u"user_assignments"_s, assignments);
    }

    const Stores& m_stores;
    const QString m_schoolId;
    const QHash<QString, QString> m_classIds;
    const QHash<QString, QString> m_streamIds;
    const QHash<QString, QString> m_subjectIds;
    QJsonObject m_raw;
};

} // namespace

QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId) {
    return {{u"typed"_s, typedPart(stores, schoolId)},
            {u"raw"_s, RawWriter(stores, schoolId).build()}};
}

} // namespace kitabora
