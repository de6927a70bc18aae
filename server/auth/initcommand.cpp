/*
 * Turns the init command line into a new school database with its first principal account. The
 * arguments are checked in full before any database is opened; then the tables are ensured, and
 * the school, the password hash, the sign-in mode and the seeded mark are written in one
 * transaction. The one-time password passes through memory and is printed only once that
 * transaction has committed. Failures travel back as a text in error, which the helpers here write
 * without a null check.
 */
#include "server/auth/initcommand.h"

#include "core/access/accounts.h"
#include "core/school/structure.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "server/auth/credentials.h"
#include "server/auth/passwords.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/database.h"
#include "server/storage/marktables.h"
#include "server/storage/writelog.h"

#include <QCommandLineParser>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The checked input of one run; the school and the principal already carry their ids, and the
// principal's schoolId matches the school.
struct InitRequest {
    QString database;
    School school;
    AppUser principal;
};

std::optional<InitRequest> parse(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    const QCommandLineOption database(
        u"database"_s, u"SQLite file or postgres://user@host:port/database."_s, u"location"_s);
    const QCommandLineOption schoolName(u"school-name"_s, u"The school's name."_s, u"name"_s);
    const QCommandLineOption schoolCode(u"school-code"_s,
                                        u"Short code, 2 to 12 letters or digits."_s, u"code"_s);
    const QCommandLineOption schoolType(u"school-type"_s, u"secondary (default) or primary."_s,
                                        u"type"_s);
    const QCommandLineOption principalName(u"principal-name"_s, u"The principal's name."_s,
                                           u"name"_s);
    const QCommandLineOption principalEmail(u"principal-email"_s, u"The principal's e-mail."_s,
                                            u"e-mail"_s);
    const QCommandLineOption principalPhone(u"principal-phone"_s, u"The principal's phone."_s,
                                            u"phone"_s);
    parser.addOptions({database, schoolName, schoolCode, schoolType, principalName, principalEmail,
                       principalPhone});
    QStringList rest = arguments;
    // The parser takes the first entry as the program name, so that one stays and only the command
    // word goes; left in, it would be reported as an unexpected argument. The list must have at
    // least two entries, which isInitCommand establishes.
    rest.removeAt(1); // "init"
    if (!parser.parse(rest)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = u"Unexpected argument: "_s + parser.positionalArguments().first();
        return std::nullopt;
    }
    // Blank text counts as missing, so an option given with only spaces is refused too. The school
    // type and the phone are optional and not in this list.
    for (const QCommandLineOption* required :
         {&database, &schoolName, &schoolCode, &principalName, &principalEmail}) {
        if (parser.value(*required).trimmed().isEmpty()) {
            *error = u"init needs --"_s + required->names().first();
            return std::nullopt;
        }
    }
    // Lower case comes before the pattern, so capitals are accepted: " Kb01 " becomes kb01, giving
    // the id sch-kb01 and the displayed code KB01.
    const QString code = parser.value(schoolCode).trimmed().toLower();
    if (!QRegularExpression(u"^[a-z0-9]{2,12}$"_s).match(code).hasMatch()) {
        *error = u"--school-code expects 2 to 12 letters or digits"_s;
        return std::nullopt;
    }
    const QString type =
        parser.value(schoolType).isEmpty() ? u"secondary"_s : parser.value(schoolType);
    if (type != u"secondary" && type != u"primary") {
        *error = u"--school-type expects secondary or primary"_s;
        return std::nullopt;
    }
    InitRequest request;
    request.database = parser.value(database);
    request.school.id = u"sch-"_s + code;
    request.school.name = parser.value(schoolName).trimmed();
    request.school.code = code.toUpper();
    request.school.type = type;
    AppUser& p = request.principal;
    // The list of accounts is empty because this is the first one in a new database.
    p.id = nextAccountId({});
    p.schoolId = request.school.id;
    p.name = parser.value(principalName).trimmed();
    p.email = parser.value(principalEmail).trimmed();
    p.phone = parser.value(principalPhone).trimmed();
    p.role = u"principal"_s;
    p.status = u"active"_s;
    return request;
}

bool createSchoolDatabase(const InitRequest& request, const QString& password, QString* error) {
    std::optional<DatabaseLocation> location = DatabaseLocation::parse(request.database, error);
    if (!location)
        return false;
    // A database in memory would vanish with the process, and the printed password would then open
    // nothing.
    if (location->kind == DatabaseLocation::Kind::SqliteMemory) {
        *error = u"A school database must be kept: give a file or a PostgreSQL location"_s;
        return false;
    }
    Database database(*location);
    // Each step needs the open connection, and the chain stops at the first failure. These tables
    // are made before the transaction below starts, so a later refusal can leave them behind
    // without a school in them.
    if (!database.open(error) || !database.ensureSchema(error) ||
        !ensureWriteLogTables(database, error) || !ensureCredentialTables(database, error) ||
        !ensureMarkTables(database, error))
        return false;
    Transaction transaction(database, Transaction::Kind::Write);
    QString readError;
    // Any value under this key means the database is taken; the value itself is not looked at. The
    // test sits inside the write transaction together with the writes that depend on it.
    if (database.metaValue(u"seeded"_s, &readError)) {
        *error = u"%1 already holds a school: init only creates new databases"_s.arg(
            location->describe());
        return false;
    }
    // A failed read also yields no value, so without this check it would pass for a new database.
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    Stores stores;
    stores.structure.schools = {request.school};
    // The settings are looked up while none are stored for the school, and the result is then
    // stored under its id, so the payload written below has an explicit entry.
    stores.structure.settings.insert(request.school.id, schoolSettings(stores, request.school.id));
    // The account is tested against the stores before it is added, as afterwards it could clash
    // with itself.
    if (const std::optional<QString> problem = accountProblem(stores, request.principal)) {
        *error = u"The principal's "_s + *problem;
        return false;
    }
    addAccount(stores, request.principal);
    const QString hash = hashPassword(password.toUtf8());
    // An empty hash never matches in passwordMatches, so storing one would lock the principal out
    // of the new school.
    if (hash.isEmpty()) {
        *error = u"The password could not be hashed"_s;
        return false;
    }
    // The seeded mark is the last write before the commit, and any step that fails ends the chain
    // before the commit is reached.
    return writeBootstrap(database, request.school.id, bootstrapPayload(stores, request.school.id),
                          error) &&
           storePasswordHash(database, request.principal.id, hash, error) &&
           writeSignInMode(database, SignInMode::Password, error) &&
           database.setMetaValue(u"seeded"_s, u"school"_s, error) && transaction.commit(error);
}

} // namespace

int runInitCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QString error;
    const std::optional<InitRequest> request = parse(arguments, &error);
    if (!request) {
        err << u"kitabora-service init: "_s << error << u'\n';
        // Exit code 2 means the arguments were wrong and no database was touched; 1 means that
        // creating the database failed.
        return 2;
    }
    const QString password = oneTimePassword();
    if (!createSchoolDatabase(*request, password, &error)) {
        err << u"kitabora-service init: "_s << error << u'\n';
        return 1;
    }
    out << u"Created the school database of "_s << request->school.name << u" ("_s
        << request->school.id << u"); it signs in with passwords.\n"_s;
    out << u"Principal account: "_s << request->principal.id << u" ("_s << request->principal.name
        << u")\n"_s;
    out << u"One-time password (shown only now; change it after signing in): "_s << password
        << u'\n';
    // Pushes the text out before returning, since the password cannot be shown again.
    out.flush();
    return 0;
}

} // namespace kitabora
