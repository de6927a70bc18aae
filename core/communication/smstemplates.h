#pragma once

#include "core/communication/sms.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace kitabora {

struct Stores;
struct School;
struct Term;
struct SmsAddressee;

// Variable name -> the text it is replaced with.
using SmsValues = QHash<QString, QString>;

QList<SmsTemplate> templates(const Stores& stores);
std::optional<SmsTemplate> templateFor(const Stores& stores, const QString& key);

// Every {{name}} (letters, digits, underscore) with a value is replaced by it;
// one without a value stays as written. Values are inserted as they are and
// never read for variables themselves.
QString renderTemplate(QStringView body, const SmsValues& values);

// The values every template may use: guardianName, studentName, className,
// admissionNo, balance ("12,500"), term ("Term 2 2026"), date (the term's
// end, "14 Aug 2026"), schoolName and message (the custom text, trimmed).
SmsValues messageValues(const SmsAddressee& recipient, const School& school,
                        const Term& currentTerm, const QString& customMessage);

} // namespace kitabora
