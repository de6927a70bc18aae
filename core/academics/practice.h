#pragma once

#include <QList>

namespace kitabora {

struct Stores;
struct Assessment;

// The demonstration schools' practice quizzes, homework and CATs for every
// allocation of their core subjects in terms 1 and 2, derived from ids.
QList<Assessment> generatePracticeAssessments(const Stores& stores);

} // namespace kitabora
