/*
 * Maps a conduct record to the text and variant of its badges; the kind and notice pairs each
 * branch on the same fields in the same order, so word and colour stay matched.
 */
#include "client/screens/welfare/conductbadges.h"

#include "core/welfare/conductregister.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QString kindLabel(const ConductRecord& r) {
    return r.kind == u"merit" ? u"Merit"_s : u"Incident"_s;
}

BadgeVariant kindVariant(const ConductRecord& r) {
    return r.kind == u"merit" ? BadgeVariant::Neutral : BadgeVariant::Destructive;
}

QString noticeLabel(const ConductRecord& r) {
    // The flag is tested first: with it off, even a filled parentNotifiedAt reads "Not notified".
    if (!r.notifyParent)
        return u"Not notified"_s;
    return r.parentNotifiedAt ? u"Sent"_s : u"Pending"_s;
}

BadgeVariant noticeVariant(const ConductRecord& r) {
    if (!r.notifyParent)
        return BadgeVariant::Outline;
    return r.parentNotifiedAt ? BadgeVariant::Neutral : BadgeVariant::Destructive;
}

QString statusLabel(const ConductRecord& r) {
    // Capitalises the stored word, "open" to "Open"; an empty status stays empty.
    return r.status.isEmpty() ? r.status : r.status.left(1).toUpper() + r.status.mid(1);
}

BadgeVariant statusVariant(const ConductRecord& r) {
    return r.status == u"open" ? BadgeVariant::Destructive : BadgeVariant::Neutral;
}

} // namespace kitabora
