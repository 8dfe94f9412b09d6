#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>

namespace lumavex {

/// The engine's subtitle text with the attributes of LVSubtitleAttributes.h in place of its own.
[[nodiscard]] ZKAttributedStringRef createPelloroSubtitlesFromOxilAttributes(const ZKAttributedString& subtitle);

} // namespace lumavex
