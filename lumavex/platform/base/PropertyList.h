#pragma once

#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

/// A property list is a Value with no objects in it, stored as bytes.
enum class PropertyListFormat {
    /// For people to edit. It holds no nil, no URL and no record but a date.
    XML,
    Binary,
};

inline constexpr int deepestPropertyList = 128;

/// Raises ZKInvalidArgumentException for a value that the format can't hold.
[[nodiscard]] Data dataFromPropertyList(const Value& list, PropertyListFormat format);
/// Reads either format. Damaged or too deeply nested bytes give nothing, and an error.
[[nodiscard]] std::optional<Value> propertyListFromData(Bytes bytes, std::shared_ptr<ZKError>* error = nullptr);
/// Empty when the file is missing, damaged or not a dictionary.
[[nodiscard]] Dictionary dictionaryWithContentsOfFile(const std::string& path);

} // namespace lumavex
