#include "core/store/stores.h"

#include "core/academics/marks.h"
#include "core/attendance/attendancedemo.h"
#include "core/communication/communicationdemo.h"
#include "core/finance/financesynthesiser.h"
#include "core/welfare/boardingregister.h"
#include "core/welfare/conductregister.h"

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
    addDemonstrationAttendance(s);
    addDemonstrationMarks(s);
    addDemonstrationConduct(s);
    addDemonstrationBoarding(s);
    // Invoices are raised over the register, so finance comes after the people.
    addDemonstrationFinance(s);
    addDemonstrationCommunication(s);
    // The register stays a cache built on first read, as before the ledger
    // read it: a change to the structure or the switch before that read
    // still decides which students the synthesiser adds.
    s.students.synthetic.clear();
    s.students.syntheticBuilt = false;
    return s;
}

} // namespace kitabora
