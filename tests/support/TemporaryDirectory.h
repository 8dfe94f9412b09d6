#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumavex::test {

/// A private directory that is removed, with its contents, when this object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    /// The path that a file of this name has in the directory.
    [[nodiscard]] std::string file(std::string_view name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

} // namespace lumavex::test
