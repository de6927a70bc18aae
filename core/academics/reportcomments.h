#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>

namespace kitabora {

struct BootstrapStep;

struct ReportComment {
    QString schoolId;
    QString studentId;
    QString termId;
    QString scope; // "classTeacher" or "principal"
    QString text;

    friend bool operator==(const ReportComment&, const ReportComment&) = default;
};

// Empty until a load fills it; a load replaces it entirely.
struct ReportCommentStore {
    QList<ReportComment> comments;
};

const RecordDescription<ReportComment>& describe(Tag<ReportComment>);

// Bootstrap step 19.
BootstrapStep reportCommentsStep();

} // namespace kitabora
