#pragma once

// What the benches and the client probe read of their own process's memory
// (Linux and glibc; 0 elsewhere).

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kitabora::bench {

// Kibibytes of a field of /proc/self/status ("VmRSS", "VmHWM").
inline double statusKiB(const QByteArray& field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble();
    return 0;
}

// Hands memory freed by earlier runs back to the system, so that the next
// measurement's peak is its own, then resets the peak resident size.
inline void resetPeak() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Bytes the allocator has handed out and not taken back.
inline double heapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
#else
    return 0;
#endif
}

} // namespace kitabora::bench
