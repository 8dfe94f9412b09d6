#pragma once

#include <cstdint>
#include <string_view>

namespace lumavex {

/// An archive is a binary property list. Its objects are rows of a table, to which values refer by
/// number. The fields of a sequential archive are keyed by their position.
namespace archive {

inline constexpr std::string_view isKeyedKey = "keyed";
inline constexpr std::string_view topKey = "top";
inline constexpr std::string_view objectsKey = "objects";
inline constexpr std::string_view versionsKey = "versions";
inline constexpr std::string_view classKey = "class";
inline constexpr std::string_view fieldsKey = "fields";
inline constexpr std::string_view rootKey = "root";

struct Reference {
    static constexpr std::string_view recordName = "@";
    std::uint32_t row;
};

/// Stands for `Value::null()`.
inline constexpr std::uint32_t nullRow = UINT32_MAX;

} // namespace archive

} // namespace lumavex
