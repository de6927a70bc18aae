#pragma once

#include "core/people/students.h"

namespace kitabora {

struct AppContext;

// Admits a student: at once into the register, and as a write to the school
// service, which gives the student their lasting id (the register's record
// takes it when the service answers). The "Student admitted" toast comes
// only then; a refusal takes the student out again and shows why. The admit
// dialog checks its fields first.
Student admit(AppContext& context, const AdmissionInput& input);

} // namespace kitabora
