/*
 * Saves a report card comment in the local stores first and then sends it as a change that carries
 * the data to undo it.
 */
#include "client/screens/results/reportcommentchange.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "core/academics/comments.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

void sendReportComment(AppContext& context, const QString& studentId, const QString& termId,
                       const QString& scope, const QString& text) {
    Stores& stores = context.stores;
    // Taken before the save, as an undo made afterwards would already hold the new text.
    StoreUndo undo = StoreUndo::of(stores.reportComments.comments);
    saveReportComment(stores, context.school.school().id, studentId, termId, scope, text);
    context.school.refresh();
    Change change;
    change.kind = u"report-comment"_s;
    change.payload = {
        {u"studentId"_s, studentId}, {u"termId"_s, termId}, {u"scope"_s, scope}, {u"text"_s, text}};
    change.undo = std::move(undo);
    change.failureTitle = u"Could not save the comment"_s;
    // Runs after this function has returned, so the referenced context has to outlive the pending
    // change.
    change.accepted = [&context](const QJsonObject&) {
        context.toasts.success(u"Comment saved"_s);
    };
    context.changes.send(std::move(change));
}

} // namespace kitabora
