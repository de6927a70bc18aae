#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kitabora {

struct AppContext;

// The account buttons above the Users table: "Add user", "Reset password"
// (the one-time password is shown once) and "Suspend / Reactivate" for the
// account `selectedUserId` names (empty: none selected). Shown only to
// holders of "action:edit-school-settings". Every change goes to the service
// as a write; a refusal puts the users store back.
QWidget* createAccountActions(AppContext& context, std::function<QString()> selectedUserId,
                              QWidget* parent);

} // namespace kitabora
