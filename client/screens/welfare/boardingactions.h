#pragma once

#include "core/welfare/boardingregister.h"

#include <optional>

namespace kitabora {

struct AppContext;

// The boarding changes a user makes: each is applied to the stores at once
// and sent to the school service, which keeps it; the success toast waits
// for the service, and a refusal puts the register back as it was.

// Nothing when the move is refused (the dormitory is full or for the other
// gender, or the student is not an active boarder).
std::optional<BedAllocation> moveBoarderNow(AppContext& context, const QString& studentId,
                                            const QString& dormitoryId);
std::optional<StaffedDormitory>
reassignDormitoryStaff(AppContext& context, const QString& dormitoryId, const QString& staffId);
// Authorised by the acting user's staff record; nothing without one or
// when refused. The service numbers the record ("so-new-…").
std::optional<SignOutRecord> signOutNow(AppContext& context, SignOutInput input);
std::optional<SignOutRecord> signInNow(AppContext& context, const QString& recordId);

} // namespace kitabora
