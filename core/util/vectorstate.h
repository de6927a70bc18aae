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
