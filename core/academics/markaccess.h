#pragma once

#include <QString>

namespace kitabora {

struct AppUser;
struct Stores;

// Who may see and change which mark sheets (one assessment, subject and
// stream). The principal and the deputy read every sheet of their school; a
// teacher (or a deputy who teaches) reads and writes the sheets of their own
// teaching allocations only.

// May read every sheet of the user's school.
bool canReadAllMarkSheets(const Stores& stores, const AppUser* user);
// Holds mark entry and teaches the subject in the stream.
bool canEnterMarks(const Stores& stores, const AppUser* user, const QString& subjectId,
                   const QString& streamId);
bool canReadMarkSheet(const Stores& stores, const AppUser* user, const QString& subjectId,
                      const QString& streamId);

} // namespace kitabora
