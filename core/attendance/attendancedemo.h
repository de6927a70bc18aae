#pragma once

namespace kitabora {

struct Stores;

// The demonstration schools' registers and student records of the reference
// date and the day before, and the synthesised histories and staff check-ins
// that stand in for a loaded payload.
void addDemonstrationAttendance(Stores& stores);

} // namespace kitabora
