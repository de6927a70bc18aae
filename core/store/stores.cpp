#include "core/store/stores.h"

namespace kitabora {

// Every area's demonstration records, and the switches of the synthesisers
// that fill the demonstration schools' gaps (students per stream, derived
// teaching allocations, practice assessments). A new area adds its fill here.
Stores Stores::demonstration() {
    Stores s;
    s.structure = StructureStore::demonstration();
    s.users.users = demonstrationUsers();
    s.students.base = demonstrationStudents();
    s.students.transfers = demonstrationTransfers();
    s.students.synthesiserEnabled = true;
    s.staff.members = demonstrationStaff();
    s.staff.leaveRequests = demonstrationLeaveRequests();
    s.grading.scales = demonstrationGradingScales();
    s.subjects.subjects = demonstrationSubjects();
    s.subjects.synthesiserEnabled = true;
    s.assessments.formal = demonstrationAssessments();
    s.assessments.synthesiserEnabled = true;
    s.sms.templates = builtInSmsTemplates();
    return s;
}

} // namespace kitabora
