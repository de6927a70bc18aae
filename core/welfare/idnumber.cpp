/*
 * Checks the prefix, then reads the rest as decimal digits, at most nine, since 999999999 still
 * fits an int.
 */
#include "core/welfare/idnumber.h"

namespace kitabora {

int idNumber(QStringView id, QStringView prefix) {
    if (!id.startsWith(prefix) || id.size() == prefix.size() || id.size() - prefix.size() > 9)
        return 0;
    int n = 0;
    for (QChar c : id.mid(prefix.size())) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace kitabora
