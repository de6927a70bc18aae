/*
 * Builds the write that sets a school's grading scale for one system. The bands are read one by
 * one, then checked together by validateGradingBands, and only then handed to setGradingScale, so
 * a refused request leaves the stored scale as it was.
 */
#include "server/http/payloadreader.h"
#include "server/http/writekinds.h"

#include "core/academics/grading.h"
#include "core/access/access.h"
#include "core/store/stores.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

WriteKind gradingWrite() {
    return {u"grading"_s, {u"grading_scales"_s}, [](WriteRequest& w) -> std::optional<ApiReply> {
                if (!can(w.stores, &w.user, u"action:edit-grading"))
                    return ApiReply::error(403, u"forbidden"_s,
                                           u"Changing the grading scale needs the right to edit "
                                           u"grading"_s);
                PayloadReader body(w.body);
                const QString system = body.oneOf(u"system"_s, {u"8-4-4"_s, u"CBC"_s});
                const QJsonArray rows = body.list(u"bands"_s, 50);
                QList<GradeBand> bands;
                // With body.ok() in the condition, no band is read once the system or the list has
                // been refused; that refusal is returned after the loop.
                for (qsizetype i = 0; body.ok() && i < rows.size(); ++i) {
                    const QString field = u"bands[%1]"_s.arg(i);
                    if (!rows[i].isObject()) {
                        body.refuse(field, u"must be an object"_s);
                        break;
                    }
                    // The third band gets the prefix "bands[2].", which ties its fields to their
                    // place in the list.
                    PayloadReader band(rows[i].toObject(), field + u'.');
                    GradeBand b;
                    b.grade = band.text(u"grade"_s, 10);
                    b.minScore = band.number(u"minScore"_s, 0, 100);
                    // Points may be left out; the field is then not read at all and b.points keeps
                    // the default of GradeBand.
                    if (rows[i].toObject().contains(u"points"_s))
                        b.points = int(band.whole(u"points"_s, 0, 100));
                    b.remark = band.optionalText(u"remark"_s, 120).value_or(QString());
                    // Each band has a reader of its own, so body.ok() knows nothing of its errors
                    // and they must be returned here.
                    if (!band.ok())
                        return band.refusal();
                    bands.append(b);
                }
                if (!body.ok())
                    return body.refusal();
                // The editor's own rules, in its order, with its messages.
                const QString problem = validateGradingBands(bands);
                if (!problem.isEmpty())
                    return ApiReply::error(400, u"bad_request"_s, problem);
                setGradingScale(w.stores, w.user.schoolId, GradingScale{system, bands});
                return std::nullopt;
            }};
}

} // namespace kitabora
