/*
 * Adds a new student to the local stores at once, sends the same details to the school service
 * together with an undo for the student list, and puts the service's record in place of the
 * provisional one when the answer arrives.
 */
#include "client/screens/people/admission.h"

#include "client/frame/appcontext.h"
#include "client/frame/changes.h"
#include "client/frame/toasts.h"
#include "client/session/schoolcontext.h"
#include "core/store/stores.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kitabora {

Student admit(AppContext& context, const AdmissionInput& input) {
    // Must come before admitStudent(), so that the undo is tied to the list as it was without the
    // new student.
    StoreUndo undo = StoreUndo::of(context.stores.students.base);
    const Student admitted = admitStudent(context.stores, input);
    context.school.refresh();

    const QJsonObject payload{{u"name"_s, input.name},
                              {u"admissionNo"_s, input.admissionNo},
                              {u"gender"_s, input.gender},
                              {u"className"_s, input.className},
                              {u"stream"_s, input.stream},
                              {u"guardianName"_s, input.guardianName},
                              {u"guardianPhone"_s, input.guardianPhone},
                              {u"guardianRelationship"_s, input.guardianRelationship}};
    // The answer can arrive after this function has returned, so the callback holds references to
    // these long-lived members and its own copy of the student. The three objects must outlive the
    // request.
    Stores& stores = context.stores;
    SchoolContext& school = context.school;
    Toasts& toasts = context.toasts;
    context.changes.send(
        {u"admissions"_s,
         payload,
         std::move(undo),
         u"Could not admit the student"_s,
         [&stores, &school, &toasts, admitted](const QJsonObject& answer) {
             // The service's record (its id may differ) replaces the provisional one.
             const Student stored = fromJson<Student>(answer.value(u"student"_s).toObject());
             // The provisional id finds the record to replace. If the answer gives a student
             // without an id, the provisional record stays.
             for (Student& s : stores.students.base)
                 if (s.id == admitted.id && !stored.id.isEmpty())
                     s = stored;
             school.refresh();
             toasts.success(u"Student admitted"_s,
                            admitted.name + u" joins the "_s + admitted.stream +
                                u" roster, mark grids and diagnostics immediately."_s);
         },
         {}});
    // This is the provisional record, so its id may no longer be in the store once the answer has
    // replaced it.
    return admitted;
}

} // namespace kitabora
