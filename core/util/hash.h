#pragma once

#include <QList>
#include <QStringView>
#include <cstdint>
#include <cstring>

namespace kitabora {

// 32-bit FNV-1a over the UTF-16 code units of the text. Every synthesiser
// derives its values from this, so the same ids give the same data everywhere.
constexpr std::uint32_t hashText(QStringView text) noexcept {
    std::uint32_t h = 2166136261u;
    const char16_t* units = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        h ^= units[i];
        h *= 16777619u;
    }
    return h;
}

// A short multiply-and-fold over bytes, for in-memory tables of short texts
// (ids, codes, dates), where Qt's general byte hash costs more than the rest
// of a lookup. Not stable across versions: never store it.
inline std::size_t quickHash(const void* bytes, std::size_t n, std::size_t seed) noexcept {
    const auto* p = static_cast<const char*>(bytes);
    std::uint64_t h = std::uint64_t(seed) ^ (std::uint64_t(n) * 0x9E3779B97F4A7C15ULL);
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    };
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        mix(word);
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return std::size_t(h);
}

// lo + hash mod (hi - lo + 1); hi >= lo.
constexpr int pickInRange(QStringView key, int lo, int hi) noexcept {
    const auto span = static_cast<std::uint32_t>(hi - lo) + 1u;
    return lo + static_cast<int>(hashText(key) % span);
}

template <typename T> const T& pickFromList(QStringView key, const QList<T>& list) noexcept {
    return list.at(static_cast<qsizetype>(hashText(key) % static_cast<std::uint32_t>(list.size())));
}

template <typename T, std::size_t N>
const T& pickFromList(QStringView key, const T (&list)[N]) noexcept {
    return list[hashText(key) % N];
}

} // namespace kitabora
