/*
 * Builds the list of paybills from an INI file and then from the environment, stopping with a
 * message in *error at the first problem. Both sources go through paybillOf, which finds or adds
 * the school's entry, so the environment replaces a token while the file's short code stays.
 */
#include "server/http/mpesasettings.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr qsizetype kMinTokenLength = 16;

// The reference points into the list and may dangle after the next append, so callers use it at
// once.
MpesaPaybill& paybillOf(MpesaSettings& settings, const QString& schoolId) {
    for (MpesaPaybill& p : settings.paybills)
        if (p.schoolId == schoolId)
            return p;
    settings.paybills.append({schoolId, {}, {}});
    return settings.paybills.last();
}

} // namespace

QString MpesaSettings::describe() const {
    if (paybills.isEmpty())
        return u"no paybill confirmations"_s;
    QStringList schools;
    for (const MpesaPaybill& p : paybills)
        schools.append(p.shortCode.isEmpty() ? p.schoolId
                                             : p.schoolId + u" (paybill "_s + p.shortCode + u')');
    return u"paybill confirmations for "_s + schools.join(u", "_s);
}

std::optional<MpesaSettings> mpesaSettings(const QString& configPath,
                                           const QProcessEnvironment& environment, QString* error) {
    MpesaSettings settings;
    if (!configPath.isEmpty()) {
        if (!QFileInfo(configPath).isReadable()) {
            *error = u"Cannot read the M-Pesa configuration file "_s + configPath;
            return std::nullopt;
        }
        QSettings file(configPath, QSettings::IniFormat);
        if (file.status() != QSettings::NoError) {
            *error =
                u"The M-Pesa configuration file "_s + configPath + u" is not a valid INI file"_s;
            return std::nullopt;
        }
        for (const QString& school : file.childGroups()) {
            MpesaPaybill& p = paybillOf(settings, school);
            p.token = file.value(school + u"/token"_s).toString().trimmed().toUtf8();
            p.shortCode = file.value(school + u"/short_code"_s).toString().trimmed();
        }
    }
    const QString tokens = environment.value(u"KITABORA_MPESA_TOKENS"_s).trimmed();
    for (const QString& pair : tokens.split(u';', Qt::SkipEmptyParts)) {
        // The first = splits the pair, so a token may contain more of them: a=bc== gives bc==.
        // Without one, indexOf returns -1 and left(-1) is the whole text, so the test on equals is
        // what refuses it.
        const qsizetype equals = pair.indexOf(u'=');
        const QString school = pair.left(equals).trimmed();
        if (equals <= 0 || school.isEmpty()) {
            *error = u"KITABORA_MPESA_TOKENS expects school=token pairs separated by ';'"_s;
            return std::nullopt;
        }
        paybillOf(settings, school).token = pair.mid(equals + 1).trimmed().toUtf8();
    }
    // Checking after the merge lets the environment supply a token the file lacks. A school left
    // without one has size 0 and is refused.
    for (const MpesaPaybill& p : settings.paybills)
        if (p.token.size() < kMinTokenLength) {
            *error = u"The M-Pesa confirmation token of "_s + p.schoolId + u" must be at least "_s +
                     QString::number(kMinTokenLength) + u" characters"_s;
            return std::nullopt;
        }
    return settings;
}

} // namespace kitabora
