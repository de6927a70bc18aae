#pragma once

#include "core/access/users.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kitabora {

struct Stores;

// The roles an account may be given, in the order forms offer them.
QStringList accountRoles();

// What is wrong with an account about to be added (a message naming the
// field), or nothing: a name, an e-mail with an "@", a known role, and
// assignments of the four known shapes that point at the school's own
// streams and students.
std::optional<QString> accountProblem(const Stores& stores, const AppUser& account);

// Appends the account last (store order is the picker's order).
void addAccount(Stores& stores, AppUser account);
// "active" or "suspended"; false when the account is not in the stores.
bool setAccountStatus(Stores& stores, const QString& userId, const QString& status);
// Renames an account's id (the client swaps its provisional id for the
// one the service allocated).
void renameAccount(Stores& stores, const QString& fromId, const QString& toId);

// The first "usr-NNN" id after every id given (at least three digits).
QString nextAccountId(const QStringList& takenIds);

} // namespace kitabora
