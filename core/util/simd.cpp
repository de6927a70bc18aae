#include "core/util/simd.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace kitabora {

namespace {

__attribute__((target("avx"))) void zeroUpper() noexcept {
    _mm256_zeroupper();
}

// Read once: whether this processor (and its operating system) has the wide
// registers at all. The processor's features may not be read yet when this
// library's globals are set up, hence the explicit initialisation.
const bool kHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

} // namespace

void clearUpperVectorState() noexcept {
    if (kHasAvx)
        zeroUpper();
}

} // namespace kitabora

#else

namespace kitabora {

void clearUpperVectorState() noexcept {}

} // namespace kitabora

#endif
