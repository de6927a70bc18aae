/*
 * Applies receipts and promises to the local stores first and then sends them to the school
 * service. Both send functions follow the same order: prepare an undo, record the entry locally,
 * refresh the school context, then queue a change holding the payload, the undo, an error title
 * and a handler for the answer. The handler swaps the provisional record for the service's one,
 * refreshes again and shows a toast. The caller gets the provisional record back, so its number or
 * id may later differ from the one in the stores.
 */
#include "client/screens/finance/financechanges.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/finance/ledger.h"
#include "core/store/stores.h"
#include "core/util/format.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

QString financeStaffName(AppContext& context) {
    const std::optional<AppUser> user = context.user.user();
    // Trimming serves only the test for a blank name: "  " gives "Bursar", while a real name is
    // returned exactly as stored.
    return user && !user->name.trimmed().isEmpty() ? user->name : u"Bursar"_s;
}

std::optional<Payment> sendPayment(AppContext& context, const QString& invoiceNo, qint64 amount,
                                   const QString& method, const QString& reference) {
    Stores& stores = context.stores;
    // Has to be taken before recordPayment, since an undo made afterwards would already contain
    // the receipt. It covers payments, promises, credits, invoices and both student lists; if
    // recording a payment comes to touch another collection, add it here.
    StoreUndo undo =
        StoreUndo::of(stores.payments.payments, stores.payments.promises, stores.payments.credits,
                      stores.fees.invoices, stores.students.base, stores.students.synthetic);
    const QString schoolId = context.school.school().id;
    const std::optional<Payment> made = recordPayment(stores, schoolId, invoiceNo, amount, method,
                                                      reference, financeStaffName(context));
    // Nothing was recorded, so the undo is dropped unused and there is no refresh or send.
    if (!made)
        return std::nullopt;
    // Refreshes before sending, so the provisional receipt does not have to wait for the answer to
    // be seen.
    context.school.refresh();

    const QJsonObject payload{{u"invoiceNo"_s, invoiceNo},
                              {u"amount"_s, amount},
                              {u"method"_s, method},
                              {u"reference"_s, reference.trimmed()}};
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    // The handler may run after this function has returned. It therefore holds its own copy of the
    // provisional payment and refers to the stores, school and toasts directly, which must outlive
    // the pending change.
    context.changes.send(
        {u"payments"_s,
         payload,
         std::move(undo),
         u"Could not save the receipt"_s,
         [&stores, &school, &toasts, made](const QJsonObject& answer) {
             // The service numbers receipts for every bursar and school; its
             // number replaces the one given here for the time being.
             const Payment stored = fromJson<Payment>(answer.value(u"payment"_s).toObject());
             // An answer without a receipt number leaves the provisional receipt and any credit
             // from it as they are.
             if (!stored.receiptNo.isEmpty()) {
                 for (Payment& p : stores.payments.payments)
                     if (p.id == made->id && p.schoolId == made->schoolId)
                         p = stored;
                 // The credit still carries the provisional number, so it is looked up by made's
                 // number and not by the stored one. If R-7 was given here and the service answers
                 // R-9, the credit marked R-7 becomes R-9.
                 for (FeeCredit& c : stores.payments.credits)
                     if (c.receiptNo == made->receiptNo && c.schoolId == made->schoolId) {
                         const FeeCredit kept =
                             fromJson<FeeCredit>(answer.value(u"credit"_s).toObject());
                         c.receiptNo = stored.receiptNo;
                         // When the answer also brings a credit with an id, that record replaces
                         // the local one entirely; otherwise only the receipt number changes.
                         if (!kept.id.isEmpty())
                             c = kept;
                     }
             }
             school.refresh();
             const Payment& shown = stored.receiptNo.isEmpty() ? *made : stored;
             toasts.success(u"Receipt "_s + shown.receiptNo + u" saved"_s,
                            formatKES(double(shown.amount)) + u" against "_s + shown.invoiceNo +
                                u"."_s);
         },
         {}});
    return made;
}

std::optional<PaymentPromise> sendPromise(AppContext& context, const QString& studentId,
                                          const QString& studentName, qint64 amount,
                                          const QString& promisedDate,
                                          const std::optional<QString>& note) {
    Stores& stores = context.stores;
    // Only the promises are covered, so recordPromise must not change other collections without
    // this list growing too.
    StoreUndo undo = StoreUndo::of(stores.payments.promises);
    const QString schoolId = context.school.school().id;
    const std::optional<PaymentPromise> made =
        recordPromise(stores, schoolId, studentId, studentName, amount, promisedDate,
                      financeStaffName(context), note);
    if (!made)
        return std::nullopt;
    context.school.refresh();

    QJsonObject payload{
        {u"studentId"_s, studentId}, {u"amount"_s, amount}, {u"promisedDate"_s, promisedDate}};
    // Sends the note as recordPromise kept it, not as it was passed in, and leaves the key out
    // when there is none.
    if (made->note)
        payload.insert(u"note"_s, *made->note);
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send({u"promises"_s,
                          payload,
                          std::move(undo),
                          u"Could not save the promise"_s,
                          [&stores, &school, &toasts, made](const QJsonObject& answer) {
                              const PaymentPromise stored =
                                  fromJson<PaymentPromise>(answer.value(u"promise"_s).toObject());
                              // Without an id in the answer the local promise stays. The school is
                              // compared as well, so a promise with the same id in another school
                              // is not overwritten.
                              if (!stored.id.isEmpty())
                                  for (PaymentPromise& p : stores.payments.promises)
                                      if (p.id == made->id && p.schoolId == made->schoolId)
                                          p = stored;
                              school.refresh();
                              toasts.success(u"Promise recorded"_s,
                                             formatKES(double(made->amount)) + u" by "_s +
                                                 formatDate(made->promisedDate) +
                                                 u". Kept/broken is tracked against payments."_s);
                          },
                          {}});
    return made;
}

} // namespace kitabora
