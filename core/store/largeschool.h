#pragma once

#include <QString>

namespace kitabora {

struct Stores;

// The size of the generated school; the defaults make a big secondary school.
struct LargeSchoolShape {
    int forms = 4;
    int streamsPerForm = 10;
    int studentsPerStream = 50;
    int staff = 60;
};

// A school of about that many students (2,000: the default shape): four
// forms of streams of 50, fewer per stream below 800 students, and staff in
// proportion (three for every hundred students, at least 20).
LargeSchoolShape largeSchoolOfSize(int students);

inline constexpr char16_t kLargeSchoolId[] = u"sch-lrg";

// Adds one large secondary school ("sch-lrg", code "LRG") to the stores:
// structure with a current term, students with guardians, staff, users, a
// term of daily attendance up to the reference date, fee structures,
// invoices for every student and their payments. Everything is derived from
// hashText of record ids, so every call builds the same school.
void makeLargeSchool(Stores& stores, const LargeSchoolShape& shape = {});

} // namespace kitabora
