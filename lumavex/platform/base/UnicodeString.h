#pragma once

#include <string>
#include <unicode/unistr.h>

namespace lumavex {

/// Private to the platform layer, as it shows ICU.
[[nodiscard]] inline std::string utf8(const icu::UnicodeString& text)
{
    std::string bytes;
    return text.toUTF8String(bytes);
}

} // namespace lumavex
