#pragma once

namespace kitabora {

// The look of a badge: its colours, from the palette.
enum class BadgeVariant { Neutral, Outline, Destructive, Success, Warning, Primary };

} // namespace kitabora
