#pragma once

#include <QStringView>

namespace kitabora {

// The number of an id a counter made ("con-new-12" with "con-new-" gives 12),
// or 0 when the id is not of that form. A load raises the counter past every
// number it brings, so the next record never takes an id already stored.
int idNumber(QStringView id, QStringView prefix);

} // namespace kitabora
