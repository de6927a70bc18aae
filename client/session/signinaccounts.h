#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// One account the sign-in picker offers: only what the picker shows.
struct SignInAccount {
    QString id;
    QString name;
    QString role;
    QString schoolId;
    bool isClassTeacher = false;
    friend bool operator==(const SignInAccount&, const SignInAccount&) = default;
};

struct SignInSchool {
    QString id;
    QString name;
    friend bool operator==(const SignInSchool&, const SignInSchool&) = default;
};

// The schools and accounts the picker lists, in the order it lists them.
struct SignInAccounts {
    QList<SignInSchool> schools;
    QList<SignInAccount> accounts;
    // A school's own database asks for the chosen account's password; the
    // demonstration database signs in by the choice alone.
    bool passwordRequired = false;

    QList<SignInAccount> accountsOf(const QString& schoolId) const;
    friend bool operator==(const SignInAccounts&, const SignInAccounts&) = default;
};

// Where the school service lists them, for anybody (no acting user).
QString signInAccountsPath();

// The service's list; none when the answer is not one (no schools array).
// Accounts of schools the list does not name are left out.
std::optional<SignInAccounts> signInAccountsFromJson(const QJsonObject& answer);

// What this computer knows without the service: the schools and active
// accounts of the stores in store order, parents only where the stored
// settings have the school's parent portal on.
SignInAccounts signInAccountsFromStores(const Stores& stores);

} // namespace kitabora
