/*
 * Fills SMS texts with a recipient's data. A stored template is looked up by key, messageValues
 * gathers the replacement texts for one addressee, and renderTemplate puts them into the body.
 * Nothing here changes the stores.
 */
#include "core/communication/smstemplates.h"

#include "core/communication/smsgroups.h"
#include "core/communication/smsmoney.h"
#include "core/store/stores.h"
#include "core/util/format.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

bool isNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

} // namespace

QList<SmsTemplate> templates(const Stores& stores) {
    return stores.sms.templates;
}

// The first template with the key wins; an unknown key gives nullopt.
std::optional<SmsTemplate> templateFor(const Stores& stores, const QString& key) {
    for (const SmsTemplate& t : stores.sms.templates)
        if (t.key == key)
            return t;
    return std::nullopt;
}

QString renderTemplate(QStringView body, const SmsValues& values) {
    QString out;
    out.reserve(body.size() + 64);
    // Everything before this position is already in the output. It moves only on a replacement, so
    // an unknown variable is carried over with the next plain stretch.
    qsizetype copied = 0;
    qsizetype at = body.indexOf(u"{{");
    while (at >= 0) {
        qsizetype end = at + 2;
        while (end < body.size() && isNameChar(body.at(end)))
            ++end;
        // Needs at least one name character and the closing braces directly after it, so "{{}}"
        // and "{{a b}}" stay plain text.
        const bool closed = end > at + 2 && body.mid(end, 2) == u"}}";
        if (closed) {
            const auto value = values.constFind(body.mid(at + 2, end - at - 2).toString());
            if (value != values.cend()) {
                out.append(body.mid(copied, at - copied));
                out.append(*value);
                copied = end + 2;
            }
            // The search resumes in the body, past the closing braces, so inserted values are not
            // scanned.
            at = body.indexOf(u"{{", end + 2);
        } else {
            // "{{{name}}}": the variable may start one brace later.
            at = body.indexOf(u"{{", at + 1);
        }
    }
    out.append(body.mid(copied));
    return out;
}

SmsValues messageValues(const SmsAddressee& recipient, const School& school,
                        const Term& currentTerm, const QString& customMessage) {
    return {
        {u"guardianName"_s, recipient.guardianName},
        {u"studentName"_s, recipient.studentName},
        {u"className"_s, recipient.className},
        {u"admissionNo"_s, recipient.admissionNo},
        {u"balance"_s, groupedShillings(recipient.balance)},
        {u"term"_s, u"Term "_s + QString::number(currentTerm.number) + u' ' +
                        QString::number(currentTerm.year)},
        {u"date"_s, formatDate(currentTerm.endDate)},
        {u"schoolName"_s, school.name},
        {u"message"_s, customMessage.trimmed()},
    };
}

} // namespace kitabora
