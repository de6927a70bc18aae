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
#include "core/school/structure.h"
#include "core/store/clock.h"
#include "core/welfare/boarding.h"
#include "core/welfare/conduct.h"

namespace kitabora {

// Every collection, cache and per-process counter of one process. The client
// owns one, the service and every test build their own.
//
// A default-constructed Stores is empty: every list empty and every
// synthesiser of demonstration data switched off, so whatever reads it sees
// only what was put in. Stores::demonstration() holds the two demonstration
// schools, built in and synthesised, as the client shows them before any
// data arrives and as the service seeds its database.
struct Stores {
    static Stores demonstration();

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
