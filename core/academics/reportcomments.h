#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kitabora {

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

ReportComment reportCommentFromJson(const QJsonObject& o);
QJsonObject toJson(const ReportComment& r);

} // namespace kitabora
