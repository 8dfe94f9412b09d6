#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/oxil/OxilSubtitleSample.h>

namespace lumavex {

/// The engine's subtitle text with the attributes of LVSubtitleAttributes.h in place of its own.
[[nodiscard]] ZKAttributedStringRef createPelloroSubtitlesFromOxilAttributes(const OxilSubtitleSample::Text& subtitle);

} // namespace lumavex
