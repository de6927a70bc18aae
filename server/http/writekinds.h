#pragma once

#include "server/http/communicationwrites.h"
#include "server/http/writedispatcher.h"

namespace kitabora {

// The kinds of POST /api/writes/<name>, one function per area; the service
// registers each in SchoolService::addRoutes.

// "assessments" {id, isLocked}: the school-wide lock of a formal assessment,
// for holders of "action:manage-assessments".
WriteKind assessmentLockWrite();
// "admissions" {name, admissionNo, gender, className, stream, guardianName,
// guardianPhone, guardianRelationship}: a new student of the acting user's
// school, for those who may open the register; answers {student}.
WriteKind admissionWrite();
// "grading" {system, bands}: the school's grading scale, for holders of
// "action:edit-grading", checked with the editor's own rules.
WriteKind gradingWrite();
// "payments" {invoiceNo, amount, method, reference}: a receipt against an
// invoice of the school, numbered by the service; answers {payment, credit}
// (credit when the receipt pays beyond the invoice's balance).
WriteKind paymentWrite();
// "promises" {studentId, amount, promisedDate, note}: a guardian's promise
// to pay; answers {promise}. Both for holders of "nav:finance".
WriteKind promiseWrite();

// Conduct, for those the record rules allow for the student; the service
// allocates the ids ("con-new-…") and answers {record}.
// "conduct-log" {studentId, kind, date, category, description, action, notifyParent}
WriteKind conductLogWrite();
// "conduct-resolve" {id}: closes an open incident.
WriteKind conductResolveWrite();
// "conduct-notice" {id}: records that the guardian was told.
WriteKind conductNoticeWrite();
// "conduct-notice-sms" {id}: sends the record's summary to the student's
// first guardian through the school's SMS gateway and credit, where the
// school's notification settings allow it, and marks the notice sent only
// when the gateway accepted it; answers {notified, record?, failure?,
// campaign, logEntry, balance, gateway}, or 409 when nothing was sent.
WriteKind conductSmsWrite(SmsGatewayFactory gateways);

// Boarding, for those who may open Boarding while the school boards students.
// "dormitory-staff" {dormitoryId, staffId}
WriteKind dormitoryStaffWrite();
// "boarder-move" {studentId, dormitoryId}: the lowest free bed there; answers {allocation}.
WriteKind boarderMoveWrite();
// "boarder-sign-out" {studentId, outAt, expectedBackAt, reason}: answers {record} ("so-new-…").
WriteKind signOutWrite();
// "boarder-sign-in" {id}
WriteKind signInWrite();

// For holders of "action:edit-school-settings".
// "school-settings": any of {expectedStartTime, parentPortalEnabled,
// boardingEnabled, examClearance {enabled, thresholdKES}, notifications};
// only the members named change.
WriteKind schoolSettingsWrite();
// "school-profile" {name, code, motto, county, address, phone, email}
WriteKind schoolProfileWrite();

// Accounts, for holders of "action:edit-school-settings" (the last for
// everybody, on their own account). A one-time password is in the answer
// that made it and nowhere else ("oneTimePassword").
// "account-add" {name, email, phone, role, staffId?, assignments?}: answers {user}.
WriteKind addAccountWrite();
// "account-reset-password" {userId}: ends the account's sessions.
WriteKind resetPasswordWrite();
// "account-status" {userId, status: "active" | "suspended"}: suspending ends
// the account's sessions; nobody changes their own.
WriteKind accountStatusWrite();
// "account-password" {currentPassword, newPassword}: the acting user's own.
WriteKind changeOwnPasswordWrite();
QList<WriteKind> accountWrites();

} // namespace kitabora
