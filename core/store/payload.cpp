/*
 * Builds a school's bootstrap answer by running the steps of bootstrapSteps() in their listed
 * order over one BootstrapWrite, which gathers what they write and then gives the payload.
 */
#include "core/store/payload.h"

#include "core/store/bootstrapstep.h"

#include <algorithm>

namespace kitabora {

QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId) {
    BootstrapWrite write(stores, schoolId);
    for (const BootstrapStep& step : bootstrapSteps())
        if (step.write)
            step.write(write);
    return write.payload();
}

QJsonObject bootstrapPayloadOf(const Stores& stores, const QString& schoolId,
                               const QStringList& tables) {
    BootstrapWrite write(stores, schoolId);
    for (const BootstrapStep& step : bootstrapSteps()) {
        if (!step.write)
            continue;
        // One named table is enough to write the whole step, its other tables included; a name
        // that no step owns adds nothing.
        const bool owns =
            std::any_of(step.tables.cbegin(), step.tables.cend(), [&](const TableDescription& t) {
                return tables.contains(QString(t.table));
            });
        if (owns)
            step.write(write);
    }
    return write.payload();
}

} // namespace kitabora
