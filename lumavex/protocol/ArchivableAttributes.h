#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/Value.h>

namespace lumavex {

// Times, ranges and geometry cross to and from the server as text; an attribute's key says which it is.

inline constexpr std::string_view LVMediaDurationAttribute = "LVMediaDurationAttribute";

/// Nil for a delegate, and for a time that has no text.
[[nodiscard]] Value archivableAttribute(const Value& value, std::string_view key);
[[nodiscard]] Dictionary archivableDictionary(const Dictionary& attributes);
[[nodiscard]] Array archivableArrayOfDictionaries(const Array& dictionaries);

/// The way back. Nil when a key that calls for text has something else.
[[nodiscard]] Value lumavexAttribute(const Value& value, std::string_view key);
[[nodiscard]] Dictionary lumavexDictionary(const Dictionary& attributes);
[[nodiscard]] Array lumavexArrayOfDictionaries(const Array& dictionaries);

/// Such as "0:00:00:02.00/600#0", which keeps an indefinite time too. Nothing for a scale of 0.
[[nodiscard]] std::optional<std::string> LVStringWithFlagsFromTime(LVTime time);
[[nodiscard]] LVTime LVTimeFromStringWithFlags(std::string_view text);

} // namespace lumavex
