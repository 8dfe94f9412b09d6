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

/// A disk of 160 KB, mounted on a new folder `disk` of `parent` and taken away when this object
/// goes, for a test of what a full disk does. Mounting it needs a right that an ordinary user lacks.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& parent);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    [[nodiscard]] bool isMounted() const { return _failure.empty(); }
    /// Why it couldn't be mounted.
    [[nodiscard]] const std::string& failure() const { return _failure; }

private:
    std::filesystem::path _path;
    std::string _failure;
};

} // namespace lumavex::test
