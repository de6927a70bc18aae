#include "core/store/bootstrap.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

namespace kitabora {

QList<BootstrapStep> bootstrapSteps() {
    // The fixed loading order. Later steps read what earlier ones loaded
    // (names by id, the register), so a step goes after everything it reads.
    return {
        structureStep(), // 1 schools, years, terms, campuses, departments, classes, streams
        settingsStep(),  // 2
        gradingStep(),   // 3
        staffStep(),     // 4
        studentsStep(),
        subjectsStep(),
        allocationsStep(),
        assessmentsStep(),
        lookupsStep(),           // 5
        leaveRequestsStep(),     // 6
        transfersStep(),         // 7
        conductStep(),           // 8
        slotDescriptionsStep(),  // 9
        lessonEntriesStep(),     // 10
        homeworkStep(),          // 11
        examsStep(),             // 12, 13
        studentAttendanceStep(), // 14
        staffAttendanceStep(),   // 15
        dormitoriesStep(),       // 16
        bedAllocationsStep(),    // 17
        signOutsStep(),          // 18
        reportCommentsStep(),    // 19
        announcementsStep(),     // 20
        messageLogStep(),
        examRoomsStep(),     // 21
        invigilatorsStep(),  // 22
        feeStructuresStep(), // 23
        invoicesStep(),
        paymentsStep(),
        paymentPromisesStep(),
        feeCreditsStep(),
        expensesStep(),
        scholarshipsStep(),
        mpesaStep(),
        smsTemplatesStep(),
        smsCampaignsStep(),
        smsCreditStep(),
        booksStep(),
        loansStep(),
        assetsStep(),
        stockItemsStep(),
        procurementOrdersStep(),
        transportStep(),
        usersStep(),    // 24, 25
        activityStep(), // 26
    };
}

QList<TableDescription> bootstrapTables() {
    QList<TableDescription> tables;
    for (const BootstrapStep& step : bootstrapSteps())
        tables.append(step.tables);
    return tables;
}

namespace {

std::optional<QString> applySteps(BootstrapLoad& load) {
    // Each step checks its own input before replacing its stores, so a
    // failure leaves that store and every later one as they were.
    for (const BootstrapStep& step : bootstrapSteps())
        if (step.load && !step.load(load))
            return load.error();
    return std::nullopt;
}

} // namespace

std::optional<QString> applyBootstrap(Stores& stores, QByteArray payloadText) {
    BootstrapLoad load(stores, std::move(payloadText));
    return applySteps(load);
}

std::optional<QString> applyBootstrap(Stores& stores, const QJsonObject& payload) {
    BootstrapLoad load(stores, payload);
    return applySteps(load);
}

} // namespace kitabora
