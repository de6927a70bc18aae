#pragma once

#include <QList>
#include <QStringView>
#include <cstdint>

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
