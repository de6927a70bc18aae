/*
 * Builds a school's list in one pass over the store, using two lists so that each group keeps its
 * order.
 */
#include "client/frame/headerannouncements.h"

#include "core/store/stores.h"

namespace kitabora {

QList<Announcement> headerAnnouncements(const Stores& stores, const QString& schoolId) {
    QList<Announcement> pinned;
    QList<Announcement> others;
    for (const Announcement& a : stores.announcements.announcements) {
        if (a.schoolId != schoolId)
            continue;
        (a.pinned ? pinned : others).append(a);
    }
    pinned.append(others);
    // With 2 pinned and 4 others, the last other is dropped.
    if (pinned.size() > kHeaderAnnouncementLimit)
        pinned.resize(kHeaderAnnouncementLimit);
    return pinned;
}

} // namespace kitabora
