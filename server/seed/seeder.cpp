/*
 * Builds the first contents of a database from core's stores and writes them once. The stores are
 * turned into one payload per school, and seedIfEmpty() writes those payloads in a single write
 * transaction together with a marker in the database's meta values. That marker, not a count of
 * rows, decides whether a database has been seeded.
 */
#include "server/seed/seeder.h"

#include "core/academics/marks.h"
#include "core/communication/communicationdemo.h"
#include "core/finance/financesynthesiser.h"
#include "core/store/largeschool.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "server/storage/bootstraprepository.h"
#include "server/storage/marktables.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

QString seededKey() {
    return u"seeded"_s;
}

} // namespace

std::optional<SeedKind> seedKindFromText(QStringView text) {
    if (text == u"demo")
        return SeedKind::Demo;
    if (text == u"large")
        return SeedKind::Large;
    return std::nullopt;
}

// The large school is added to the demonstration schools rather than replacing them; largeStudents
// has no effect for SeedKind::Demo.
QList<SchoolPayload> seedPayloads(SeedKind kind, int largeStudents) {
    Stores stores = Stores::demonstration();
    if (kind == SeedKind::Large) {
        makeLargeSchool(stores, largeSchoolOfSize(largeStudents));
        // The same books as the demonstration schools, at the large school's size.
        synthesiseFinance(stores, QString::fromUtf16(kLargeSchoolId));
    }
    setDemonstrationCampaignsApart(stores);
    return payloadsOf(stores);
}

QList<SchoolPayload> payloadsOf(const Stores& stores) {
    QList<SchoolPayload> payloads;
    for (const School& school : schools(stores))
        payloads.append({school.id, bootstrapPayload(stores, school.id), marks(stores, school.id),
                         submissions(stores, school.id)});
    return payloads;
}

// The payloads are passed as a function, so the schools are not built when the database turns out
// to be seeded already.
bool seedIfEmpty(Database& database, SeedKind kind, QString* error, int largeStudents) {
    return seedIfEmpty(
        database, kind == SeedKind::Large ? u"large"_s : u"demo"_s,
        [&] { return seedPayloads(kind, largeStudents); }, error);
}

bool seedIfEmpty(Database& database, const QString& kind,
                 const std::function<QList<SchoolPayload>()>& payloads, QString* error) {
    // Written at once: see Database::ensureSchema.
    const StartupWait wait(database);
    Transaction transaction(database, Transaction::Kind::Write);
    if (!transaction.isActive()) {
        if (error)
            *error = u"Cannot start the seeding transaction"_s;
        return false;
    }
    // An empty statement means the dialect needs no lock of its own here. The lock comes before
    // the marker is read, so that of two services starting together the second finds the first
    // one's marker.
    const QString lock = database.dialect().seedLockStatement();
    if (!lock.isEmpty() && !database.exec(lock, error))
        return false;
    // The marks live beside the bootstrap tables; older databases lack them.
    if (!ensureMarkTables(database, error))
        return false;
    QString readError;
    // Already seeded: the commit still matters, since it keeps any mark tables just created. A
    // missing marker and a failed read both give an empty result; readError tells them apart.
    if (database.metaValue(seededKey(), &readError))
        return transaction.commit(error);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    for (const SchoolPayload& school : payloads()) {
        if (!writeBootstrap(database, school.schoolId, school.payload, error) ||
            !appendStoredMarks(database, school.schoolId, school.marks, school.submissions, error))
            return false;
    }
    // The marker commits with the rows. If any school fails to write, both are rolled back and the
    // next start seeds from the beginning.
    return database.setMetaValue(seededKey(), kind, error) && transaction.commit(error);
}

} // namespace kitabora
