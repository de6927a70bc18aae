#pragma once

namespace kitabora {

// Clears the upper halves of the processor's wide vector registers, where the
// processor has them (x86-64 with AVX); elsewhere it does nothing.
//
// Some library code (Qt 6.4's hash of short texts with a seed, for one) uses
// the wide registers and returns without clearing them. Until something
// clears them, every ordinary floating-point instruction that follows waits
// on the register's previous value, which on some processors makes plain
// double arithmetic several times slower. Call this before a loop of such
// arithmetic that follows hash lookups; it costs about one instruction.
void clearUpperVectorState() noexcept;

} // namespace kitabora

// Marks a function of plain loops over doubles to be compiled twice, for
// processors with AVX2 and for every other, the right one being chosen when
// the program loads. AVX2 alone does not bring fused multiply-add, so both
// give the same figures to the last bit. Only where the toolchain can choose
// at load time (GCC or Clang on x86-64 Linux); elsewhere one plain version.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define KITABORA_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define KITABORA_AVX2_CLONES
#endif
