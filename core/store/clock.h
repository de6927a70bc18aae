#pragma once

#include <QDateTime>
#include <functional>

namespace kitabora {

// The only way any code reads the real clock (marks stamps). Tests replace `now`.
struct Clock {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace kitabora
