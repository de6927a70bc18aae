/*
 * Converts a report comment to and from a JSON object, using the same five keys both ways.
 */
#include "core/academics/reportcomments.h"

#include "core/util/wire.h"

using namespace Qt::StringLiterals;

namespace kitabora {

ReportComment reportCommentFromJson(const QJsonObject& o)
{
    // Filled by position: with five strings, a swapped pair would still compile, so keep the
    // struct's order.
    return {textOrEmpty(o[u"schoolId"]), textOrEmpty(o[u"studentId"]), textOrEmpty(o[u"termId"]),
            textOrEmpty(o[u"scope"]), textOrEmpty(o[u"text"])};
}

QJsonObject toJson(const ReportComment& r)
{
    return {{u"schoolId"_s, r.schoolId}, {u"studentId"_s, r.studentId}, {u"termId"_s, r.termId},
            {u"scope"_s, r.scope},       {u"text"_s, r.text}};
}

} // namespace kitabora
