/*
 * Scans one school's students and then its staff for a piece of text, stopping each scan at its
 * own limit, and formats the matches as single lines.
 */
#include "client/frame/quicksearch.h"

#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QuickSearchResults quickSearch(const Stores& stores, const QString& schoolId, const QString& text) {
    QuickSearchResults out;
    const QString query = text.trimmed().toLower();
    // Counted after trimming: " a " is too short and leaves `searched` false, while " ab "
    // searches for "ab".
    if (query.size() < 2)
        return out;
    out.searched = true;
    auto has = [&query](const QString& field) {
        return field.contains(query, Qt::CaseInsensitive);
    };
    for (const Student& s : studentsOf(stores, schoolId)) {
        // Only matches count towards the limit, so inactive students do not use up places.
        if (out.students.size() == kQuickSearchMaxStudents)
            break;
        if (s.status == u"active" && (has(s.name) || has(s.admissionNo)))
            out.students.append(s);
    }
    for (const StaffMember& m : staffOf(stores, schoolId)) {
        if (out.staff.size() == kQuickSearchMaxStaff)
            break;
        if (has(m.name) || has(m.staffNo))
            out.staff.append(m);
    }
    return out;
}

QString quickSearchStudentLine(const Student& s) {
    return s.name % u" · "_s % s.admissionNo % u" · "_s % s.stream;
}

QString quickSearchStaffLine(const StaffMember& m) {
    return m.name % u" · "_s % m.position;
}

} // namespace kitabora
