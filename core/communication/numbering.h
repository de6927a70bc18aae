#pragma once

#include <QStringView>
#include <optional>

namespace kitabora {

// The number of an id written prefix + decimal digits ("msg-new-104" after
// "msg-new-" is 104); nothing when the id has another form. At most 15 digits,
// so that one more never overflows.
std::optional<qint64> numberAfterPrefix(QStringView id, QStringView prefix);

} // namespace kitabora
