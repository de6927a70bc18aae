/*
 * Reads the number at the end of an id.
 */
#include "core/communication/numbering.h"

namespace kitabora {

std::optional<qint64> numberAfterPrefix(QStringView id, QStringView prefix) {
    if (!id.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = id.mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    qint64 n = 0;
    // Only the ASCII digits count, so a sign or a space makes the whole id unreadable as a number.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace kitabora
