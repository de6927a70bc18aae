#include "core/store/payload.h"

#include "core/store/bootstrapstep.h"

namespace kitabora {

QJsonObject bootstrapPayload(const Stores& stores, const QString& schoolId) {
    BootstrapWrite write(stores, schoolId);
    for (const BootstrapStep& step : bootstrapSteps())
        if (step.write)
            step.write(write);
    return write.payload();
}

} // namespace kitabora
