/*
 * Compares the local mark sheets with the service's and replaces those that the service sends
 * back. Both public calls turn sheet digests into a JSON list and share one request; they differ
 * in which sheets they describe and in the flag saying whether that list is complete. The answer
 * is parsed in full before the stores are touched, and then the caller's callback hears whether it
 * was usable.
 */
#include "client/session/marksync.h"

#include "client/api/apiclient.h"
#include "core/academics/marks.h"
#include "core/store/stores.h"

#include <QJsonArray>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The fields go by position, so their order is part of the request format. The hash travels as
// hexadecimal text (255 becomes "ff"), since a JSON number read as a double is exact only up to
// 2^53.
QJsonArray describedSheet(const SheetKey& key, const SheetDigest& digest) {
    return {key.assessmentId, key.subjectId, key.streamId, digest.marks,
            QString::number(digest.hash, 16)};
}

std::optional<MarkSheet> sheetFromJson(const QJsonObject& object) {
    MarkSheet sheet;
    sheet.key = {object.value(u"assessmentId"_s).toString(),
                 object.value(u"subjectId"_s).toString(), object.value(u"streamId"_s).toString()};
    // A sheet needs an assessment, a subject and a marks array. The array may be empty, and the
    // stream id is not checked.
    if (sheet.key.assessmentId.isEmpty() || sheet.key.subjectId.isEmpty() ||
        !object.value(u"marks"_s).isArray())
        return std::nullopt;
    for (const QJsonValue& m : object.value(u"marks"_s).toArray())
        sheet.marks.append(fromJson<Mark>(m.toObject()));
    if (object.value(u"submission"_s).isObject())
        sheet.submission = fromJson<MarkSubmission>(object.value(u"submission"_s).toObject());
    return sheet;
}

void sync(ApiClient& api, Stores& stores, const QString& schoolId, const QJsonArray& described,
          bool complete, QObject* context, std::function<void(bool)> done) {
    const QJsonObject body{{u"sheets"_s, described}, {u"complete"_s, complete}};
    // The callback holds the stores by reference, so they must outlive the request; the school id
    // is copied.
    api.apiPost(context, u"/api/marks/sync"_s, body,
                [&stores, schoolId, done = std::move(done)](const ApiResult& result) {
                    QList<MarkSheet> sheets;
                    // An empty sheets array is still a success: nothing is replaced and the
                    // callback gets true.
                    bool ok = result.ok() && result.value.toObject().value(u"sheets"_s).isArray();
                    if (ok)
                        for (const QJsonValue& v :
                             result.value.toObject().value(u"sheets"_s).toArray()) {
                            const std::optional<MarkSheet> sheet = sheetFromJson(v.toObject());
                            if (!sheet) {
                                ok = false;
                                break;
                            }
                            sheets.append(*sheet);
                        }
                    // Only a whole answer is applied: half of one would mix two states.
                    if (ok && !sheets.isEmpty())
                        replaceMarkSheets(stores, schoolId, sheets);
                    if (done)
                        done(ok);
                });
}

} // namespace

void syncSchoolMarks(ApiClient& api, Stores& stores, const QString& schoolId, QObject* context,
                     std::function<void(bool)> done) {
    const QHash<SheetKey, SheetDigest> digests = markSheetDigests(stores, schoolId);
    QJsonArray described;
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        described.append(describedSheet(it.key(), it.value()));
    sync(api, stores, schoolId, described, true, context, std::move(done));
}

void syncMarkSheets(ApiClient& api, Stores& stores, const QString& schoolId,
                    const QList<SheetKey>& sheets, QObject* context,
                    std::function<void(bool)> done) {
    const QHash<SheetKey, SheetDigest> digests = markSheetDigests(stores, schoolId);
    QJsonArray described;
    // A key without a local digest is described by a default-constructed one, so the sheet is
    // still named in the request.
    for (const SheetKey& key : sheets)
        described.append(describedSheet(key, digests.value(key)));
    sync(api, stores, schoolId, described, false, context, std::move(done));
}

} // namespace kitabora
