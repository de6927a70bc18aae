#pragma once

#include "core/people/staff.h"
#include "core/people/students.h"

#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

struct QuickSearchResults {
    QList<Student> students;  // at most kMaxStudents, register order
    QList<StaffMember> staff; // at most kMaxStaff, register order
    bool searched = false;    // false while the query is too short to search
    bool empty() const { return students.isEmpty() && staff.isEmpty(); }
};

constexpr int kQuickSearchMaxStudents = 6;
constexpr int kQuickSearchMaxStaff = 4;

// The header's search over one school: active students by name or admission
// number, staff by name or staff number. The text is trimmed and compared
// case-insensitively; fewer than two characters search nothing.
QuickSearchResults quickSearch(const Stores& stores, const QString& schoolId, const QString& text);

QString quickSearchStudentLine(const Student& s);
QString quickSearchStaffLine(const StaffMember& m);

} // namespace kitabora
