#pragma once

#include <QString>

namespace kitabora {

struct AppContext;

// Stores a report card comment at once and sends it to the school service
// ("report-comment"), which keeps it and hands it back with the next
// bootstrap; a refusal puts the comments back. A blank text brings the
// default comment back. For the comment editors (the class teacher's view).
void sendReportComment(AppContext& context, const QString& studentId, const QString& termId,
                       const QString& scope, const QString& text);

} // namespace kitabora
