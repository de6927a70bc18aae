#pragma once

#include <QStringList>
#include <QTextStream>

namespace kitabora {

// `kitabora-service init --database <location> --school-name <name>
// --school-code <code> [--school-type secondary|primary] --principal-name
// <name> --principal-email <e-mail> [--principal-phone <phone>]`:
// creates a school's own database, which signs in with passwords, holding
// the school and its first principal account. The principal's one-time
// password is printed once on `out` and kept nowhere but as its hash.
// arguments[0] is the program, arguments[1] "init". The process exit code.
int runInitCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

inline bool isInitCommand(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("init");
}

} // namespace kitabora
