#pragma once

#include "core/communication/announcements.h"

#include <QList>
#include <QString>

namespace kitabora {

struct Stores;

constexpr int kHeaderAnnouncementLimit = 5;

// What the header's bell lists: the school's pinned announcements, then the
// others, each group in store order, cut to the first five.
QList<Announcement> headerAnnouncements(const Stores& stores, const QString& schoolId);

} // namespace kitabora
