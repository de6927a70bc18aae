#pragma once

#include "core/academics/assessments.h"
#include "core/academics/exams.h"
#include "core/academics/grading.h"
#include "core/academics/reportcomments.h"
#include "core/academics/subjects.h"
#include "core/academics/timetable.h"
#include "core/access/users.h"
#include "core/analytics/activity.h"
#include "core/attendance/attendance.h"
#include "core/communication/announcements.h"
#include "core/communication/sms.h"
#include "core/finance/expenses.h"
#include "core/finance/fees.h"
#include "core/finance/mpesa.h"
#include "core/finance/payments.h"
#include "core/operations/inventory.h"
#include "core/operations/library.h"
#include "core/operations/transport.h"
#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/store/clock.h"
#include "core/store/structure.h"
#include "core/welfare/boarding.h"
#include "core/welfare/conduct.h"

namespace kitabora {

// Every collection, cache and per-process counter of one process. The client
// owns one, the service builds one per seed, every test builds its own.
// A default-constructed Stores holds the demonstration data.
struct Stores {
    Stores();

    StructureStore structure;
    UserStore users;
    StudentStore students;
    StaffStore staff;
    GradingStore grading;
    SubjectStore subjects;
    AssessmentStore assessments;
    TimetableStore timetable;
    ExamStore exams;
    ReportCommentStore reportComments;
    AttendanceStore attendance;
    ConductStore conduct;
    BoardingStore boarding;
    FeeStore fees;
    PaymentStore payments;
    ExpenseStore expenses;
    MpesaStore mpesa;
    AnnouncementStore announcements;
    SmsStore sms;
    LibraryStore library;
    InventoryStore inventory;
    TransportStore transport;
    ActivityStore activity;
    Clock clock;
};

} // namespace kitabora
