#include "core/store/payload.h"

#include "core/store/stores.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// One wire column bound to one record field.
template <typename R> struct Column {
    QStringView name;
    std::variant<QString R::*, std::optional<QString> R::*, int R::*, double R::*, bool R::*> field;
};

template <typename R> struct Wire;

#define KITABORA_WIRE(Record, ...)                                                                 \
    template <> struct Wire<Record> {                                                              \
        using R = Record;                                                                          \
        static constexpr Column<Record> columns[] = {__VA_ARGS__};                                 \
    };

KITABORA_WIRE(LeaveRequest, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"staff_id", &R::staffId}, {u"staff_name", &R::staffName}, {u"type", &R::type},
              {u"start_date", &R::startDate}, {u"end_date", &R::endDate}, {u"days", &R::days},
              {u"reason", &R::reason}, {u"status", &R::status})
KITABORA_WIRE(TransferRecord, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"student_id", &R::studentId}, {u"student_name", &R::studentName},
              {u"date", &R::date}, {u"direction", &R::direction}, {u"other_school", &R::school},
              {u"reason", &R::reason})
KITABORA_WIRE(ConductRecord, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"student_id", &R::studentId}, {u"kind", &R::kind}, {u"date", &R::date},
              {u"category", &R::category}, {u"description", &R::description},
              {u"action", &R::action}, {u"reported_by", &R::reportedBy}, {u"status", &R::status},
              {u"resolved_by", &R::resolvedBy}, {u"resolved_at", &R::resolvedAt},
              {u"notify_parent", &R::notifyParent}, {u"parent_notified_at", &R::parentNotifiedAt})
KITABORA_WIRE(SlotDescription, {u"school_id", &R::schoolId}, {u"allocation_id", &R::allocationId},
              {u"text", &R::text}, {u"updated_by", &R::updatedBy}, {u"updated_at", &R::updatedAt})
KITABORA_WIRE(LessonEntry, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"allocation_id", &R::allocationId}, {u"slot_id", &R::slotId}, {u"date", &R::date},
              {u"topic", &R::topic}, {u"objectives", &R::objectives}, {u"notes", &R::notes},
              {u"homework", &R::homework}, {u"created_by", &R::createdBy},
              {u"created_at", &R::createdAt})
KITABORA_WIRE(HomeworkAssignment, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"title", &R::title}, {u"teacher_name", &R::teacher}, {u"type", &R::type},
              {u"due_date", &R::dueDate}, {u"submitted", &R::submitted}, {u"total", &R::total})
KITABORA_WIRE(Exam, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"type", &R::type}, {u"term_number", &R::term}, {u"year", &R::year},
              {u"start_date", &R::startDate}, {u"end_date", &R::endDate}, {u"status", &R::status})
KITABORA_WIRE(StudentAttendanceRecord, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"date", &R::date}, {u"student_id", &R::studentId},
              {u"student_name", &R::studentName}, {u"class_name", &R::className},
              {u"stream", &R::stream}, {u"status", &R::status}, {u"reason", &R::reason})
KITABORA_WIRE(DailyRegister, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"date", &R::date},
              {u"present", &R::present}, {u"absent", &R::absent}, {u"late", &R::late},
              {u"total", &R::total}, {u"marked_by_name", &R::markedBy})
KITABORA_WIRE(StaffAttendanceRecord, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"date", &R::date}, {u"staff_id", &R::staffId}, {u"staff_name", &R::staffName},
              {u"department", &R::department}, {u"status", &R::status}, {u"check_in", &R::checkIn},
              {u"check_out", &R::checkOut}, {u"reason", &R::reason})
KITABORA_WIRE(Dormitory, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"gender", &R::gender}, {u"capacity", &R::capacity}, {u"staff_id", &R::staffId},
              {u"block", &R::block})
KITABORA_WIRE(BedAllocation, {u"school_id", &R::schoolId}, {u"dormitory_id", &R::dormitoryId},
              {u"student_id", &R::studentId}, {u"bed_number", &R::bedNumber})
KITABORA_WIRE(SignOutRecord, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"student_id", &R::studentId}, {u"dormitory_id", &R::dormitoryId},
              {u"out_at", &R::outAt}, {u"expected_back_at", &R::expectedBackAt},
              {u"returned_at", &R::returnedAt}, {u"reason", &R::reason},
              {u"authorised_by", &R::authorisedBy})
KITABORA_WIRE(ReportComment, {u"school_id", &R::schoolId}, {u"student_id", &R::studentId},
              {u"term_id", &R::termId}, {u"scope", &R::scope}, {u"text", &R::text})
KITABORA_WIRE(Announcement, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"title", &R::title},
              {u"body", &R::body}, {u"audience", &R::audience}, {u"author_name", &R::author},
              {u"date", &R::date}, {u"pinned", &R::pinned})
KITABORA_WIRE(MessageLogEntry, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"channel", &R::channel}, {u"audience", &R::audience},
              {u"recipients", &R::recipients}, {u"preview", &R::preview}, {u"status", &R::status},
              {u"sent_by_name", &R::sentBy}, {u"sent_at", &R::date})
KITABORA_WIRE(ExamRoom, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"capacity", &R::capacity}, {u"columns_per_row", &R::columns})
KITABORA_WIRE(FeeItem, {u"name", &R::name}, {u"amount_kes", &R::amount},
              {u"applies_to", &R::appliesTo})
KITABORA_WIRE(FeeStructure, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"term_number", &R::term}, {u"year", &R::year})
KITABORA_WIRE(Invoice, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"invoice_no", &R::invoiceNo}, {u"student_id", &R::studentId},
              {u"student_name", &R::studentName}, {u"class_name", &R::className},
              {u"term_number", &R::term}, {u"year", &R::year}, {u"amount_kes", &R::amount},
              {u"paid_kes", &R::paid}, {u"status", &R::status}, {u"due_date", &R::dueDate})
KITABORA_WIRE(Payment, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"receipt_no", &R::receiptNo}, {u"invoice_no", &R::invoiceNo},
              {u"student_name", &R::studentName}, {u"amount_kes", &R::amount},
              {u"method", &R::method}, {u"reference", &R::reference}, {u"date", &R::date},
              {u"received_by_name", &R::receivedBy})
KITABORA_WIRE(PaymentPromise, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"student_id", &R::studentId}, {u"student_name", &R::studentName},
              {u"amount_kes", &R::amount}, {u"promised_date", &R::promisedDate},
              {u"made_on", &R::madeOn}, {u"recorded_by_name", &R::recordedBy},
              {u"status", &R::status}, {u"note", &R::note}, {u"kept_on", &R::keptOn})
KITABORA_WIRE(Expense, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"date", &R::date},
              {u"category", &R::category}, {u"description", &R::description},
              {u"amount_kes", &R::amount}, {u"approved_by_name", &R::approvedBy},
              {u"status", &R::status})
KITABORA_WIRE(Scholarship, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"sponsor", &R::sponsor}, {u"student_name", &R::studentName},
              {u"class_name", &R::className}, {u"type", &R::type}, {u"amount_kes", &R::amount},
              {u"term", &R::term}, {u"status", &R::status})
KITABORA_WIRE(MpesaAllocation, {u"student_id", &R::studentId}, {u"student_name", &R::studentName},
              {u"amount_kes", &R::amount})
KITABORA_WIRE(MpesaTransaction, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"transaction_id", &R::transactionId}, {u"phone", &R::phone},
              {u"payer_name", &R::payerName}, {u"amount_kes", &R::amount},
              {u"account_number", &R::accountNumber}, {u"occurred_at", &R::timestamp},
              {u"status", &R::status}, {u"matched_by_name", &R::matchedBy},
              {u"matched_at", &R::matchedAt})
KITABORA_WIRE(SmsTemplate, {u"key", &R::key}, {u"name", &R::name}, {u"body", &R::body})
KITABORA_WIRE(SmsRecipient, {u"id", &R::id}, {u"phone", &R::phone},
              {u"guardian_name", &R::guardianName}, {u"student_id", &R::studentId},
              {u"student_name", &R::studentName}, {u"rendered_body", &R::renderedBody},
              {u"segments", &R::segments}, {u"cost_kes", &R::cost}, {u"status", &R::status},
              {u"failure_reason", &R::failureReason}, {u"message_id", &R::messageId})
KITABORA_WIRE(SmsCampaign, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"template_key", &R::templateKey}, {u"group_label", &R::groupLabel},
              {u"sent_by_name", &R::sentBy}, {u"sent_at", &R::sentAt})
KITABORA_WIRE(Book, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"isbn", &R::isbn},
              {u"title", &R::title}, {u"author", &R::author}, {u"category", &R::category},
              {u"shelf", &R::shelf}, {u"copies", &R::copies}, {u"available", &R::available})
KITABORA_WIRE(Loan, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"book_title", &R::bookTitle},
              {u"borrower_name", &R::borrower}, {u"borrower_type", &R::borrowerType},
              {u"issued_date", &R::issuedDate}, {u"due_date", &R::dueDate}, {u"status", &R::status},
              {u"fine_kes", &R::fine}, {u"returned_date", &R::returnedDate})
KITABORA_WIRE(Asset, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"tag", &R::tag},
              {u"name", &R::name}, {u"category", &R::category}, {u"location", &R::location},
              {u"condition", &R::condition}, {u"value_kes", &R::value},
              {u"purchase_date", &R::purchaseDate})
KITABORA_WIRE(StockItem, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"category", &R::category}, {u"unit", &R::unit}, {u"quantity", &R::quantity},
              {u"reorder_level", &R::reorderLevel})
KITABORA_WIRE(ProcurementOrder, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"order_no", &R::orderNo}, {u"supplier", &R::supplier},
              {u"description", &R::description}, {u"amount_kes", &R::amount}, {u"date", &R::date},
              {u"status", &R::status})
KITABORA_WIRE(TransportRoute, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"fare_per_term_kes", &R::farePerTerm})
KITABORA_WIRE(Driver, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"phone", &R::phone}, {u"license_no", &R::licenseNo},
              {u"license_class", &R::licenseClass}, {u"status", &R::status})
KITABORA_WIRE(Bus, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"reg_no", &R::regNo},
              {u"capacity", &R::capacity}, {u"driver_name", &R::driver}, {u"status", &R::status})
KITABORA_WIRE(TransportAssignment, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"student_name", &R::studentName}, {u"class_name", &R::className},
              {u"pickup_stop", &R::pickupStop}, {u"bus_reg_no", &R::busRegNo})
KITABORA_WIRE(AppUser, {u"id", &R::id}, {u"school_id", &R::schoolId}, {u"name", &R::name},
              {u"email", &R::email}, {u"phone", &R::phone}, {u"role", &R::role},
              {u"staff_id", &R::staffId}, {u"status", &R::status}, {u"last_active", &R::lastActive})
KITABORA_WIRE(ActivityItem, {u"id", &R::id}, {u"school_id", &R::schoolId},
              {u"actor_name", &R::actor}, {u"action", &R::action}, {u"module", &R::module},
              {u"time_label", &R::time})

#undef KITABORA_WIRE

template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

// Texts through textOrEmpty, numbers through numberOr0, optional texts
// absent when null or empty: the same reading as a converted row gives.
template <typename R> R fromWireRow(const QJsonObject& row) {
    R r;
    for (const Column<R>& c : Wire<R>::columns) {
        const QJsonValue v = row.value(c.name);
        std::visit(Overloaded{[&](QString R::*f) { r.*f = textOrEmpty(v); },
                              [&](std::optional<QString> R::*f) { r.*f = optionalText(v); },
                              [&](int R::*f) { r.*f = int(numberOr0(v)); },
                              [&](double R::*f) { r.*f = numberOr0(v); },
                              [&](bool R::*f) { r.*f = boolOrFalse(v); }},
                   c.field);
    }
    return r;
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
                              [&](double R::*f) { row.insert(name, r.*f); },
                              [&](bool R::*f) { row.insert(name, r.*f); }},
                   c.field);
    }
    return row;
}

#define KITABORA_WIRE_INSTANTIATE(Record)                                                          \
    template Record fromWireRow<Record>(const QJsonObject&);                                       \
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

template <typename Record> QJsonArray typedArray(const QList<Record>& records) {
    QJsonArray out;
    for (const Record& r : records)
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
    typed.insert(u"schools"_s, typedArray(schoolById(stores, schoolId)
                                              ? QList<School>{*schoolById(stores, schoolId)}
                                              : QList<School>{}));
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
    typed.insert(u"staff"_s, typedArray(staffOf(stores, schoolId)));
    typed.insert(u"students"_s, typedArray(studentsOf(stores, schoolId)));
    typed.insert(u"subjects"_s, typedArray(subjects(stores, schoolId)));
    typed.insert(u"allocations"_s, typedArray(teachingAllocations(stores, schoolId)));
    typed.insert(u"assessments"_s, typedArray(formalAssessments(stores, schoolId)));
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
                                      {u"amount_kes"_s, s.topUps.value(m_schoolId)}});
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
