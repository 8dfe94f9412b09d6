#pragma once

#include <lumavex/platform/base/Value.h>

#include <mutex>

namespace lumavex {

/// A folder of resources, with string tables in its `<language>.lproj` folders. Any thread may use it.
class ZKBundle {
public:
    explicit ZKBundle(std::string resourcePath);

    /// The application's: `share/<program name>` beside the folder of its executable.
    [[nodiscard]] static const ZKBundle& mainBundle();
    /// Ours: `share/lumavex` beside the folder of the library, wherever that has been moved.
    [[nodiscard]] static const ZKBundle& libraryBundle();
    /// The folder that the library was loaded from.
    [[nodiscard]] static std::string libraryFolder();

    /// Nothing when there is no such file.
    [[nodiscard]] std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;
    /// Empty when the property list is missing or damaged.
    [[nodiscard]] Dictionary propertyListNamed(std::string_view name) const;
    /// In the user's preferred languages, then in English; the key itself when no table has it.
    [[nodiscard]] std::string localizedStringForKey(std::string_view key, std::string_view table) const;

private:
    [[nodiscard]] Dictionary loadTable(std::string_view table) const;

    const std::string _resourcePath;
    mutable std::mutex _mutex;
    mutable Dictionary _tables;
};

/// Reads the lines `"key" = "text";` of a string table, up to its first fault.
[[nodiscard]] Dictionary parseStringTable(std::string_view source);

} // namespace lumavex
