#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

[[nodiscard]] std::optional<Data> contentsOfFile(const std::string& path, std::shared_ptr<ZKError>* error = nullptr);
/// Replaces the file as a ReplacingFile does.
bool writeFile(const std::string& path, Bytes bytes, std::shared_ptr<ZKError>* error = nullptr);
/// Writes all the bytes at that offset. On failure `errno` says why.
[[nodiscard]] bool writeFully(int descriptor, Bytes bytes, std::uint64_t offset);

/// "lumavex" in the user's directory of settings or of caches. It may not exist yet.
[[nodiscard]] std::string userSettingsDirectory();
[[nodiscard]] std::string userCacheDirectory();

/// The folder for temporary files: $TMPDIR, else /tmp. Nothing when that isn't a folder.
[[nodiscard]] std::optional<std::string> ZKTemporaryDirectory();

/// A new random identifier in the usual 8-4-4-4-12 form of hexadecimal digits.
[[nodiscard]] std::string newUUIDString();

/// Tells one file from another that has taken its name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};
/// Of the file that the path names now, through links; nothing when there is none.
[[nodiscard]] std::optional<FileIdentity> identityOfFile(const std::string& path);

/// The name of the folder on which the path's file system is mounted, or "/". The file need not exist.
[[nodiscard]] std::string volumeNameForPath(const std::string& path);

/// A new file that takes the place of another only when it is whole and on the disk. Until then it
/// has no name where the file system allows that, so even a crash leaves nothing behind.
///
/// A link is written through, an existing file's permissions are kept, and whoever has the old
/// file open goes on reading the old contents. One that is never committed is a scratch file
/// beside its destination, gone with this object or with the process, however that ends.
class ReplacingFile {
public:
    /// With `isPrivate`, a file that is new to `path` is readable and writable by its owner alone.
    [[nodiscard]] static std::unique_ptr<ReplacingFile> create(
        const std::string& path, std::shared_ptr<ZKError>* error = nullptr, bool isPrivate = false);
    ~ReplacingFile();

    [[nodiscard]] int descriptor() const { return _file.get(); }
    [[nodiscard]] const std::string& path() const { return _path; }
    /// Where this process, and the services that it starts, can open the file again, also while it
    /// has no name. It names the file for as long as this object lives.
    [[nodiscard]] std::string reopenablePath() const;
    bool commit(std::shared_ptr<ZKError>* error = nullptr);

private:
    ReplacingFile() = default;

    std::string _path;
    /// Empty while the file has no name.
    std::string _interimPath;
    FileDescriptor _file;
};

} // namespace lumavex
