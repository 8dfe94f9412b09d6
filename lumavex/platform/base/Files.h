#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/ZKError.h>

#include <functional>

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

/// The file that writing to `path` replaces, or makes: `path` itself, or where its links lead, which may
/// not be there yet. A link is followed only where the system would follow it for this user: one in a
/// folder that everyone may write in and that keeps each one's files their own (sticky, as /tmp is) only
/// when the user or the folder's owner made it. Otherwise the error is EACCES, which says so in words; a
/// name that can't be looked up gives the system's own error.
[[nodiscard]] std::optional<std::string> fileReplacedByWriting(
    const std::string& path, std::shared_ptr<ZKError>* error = nullptr);

/// A new file that takes the place of another only when it is whole and on the disk. Until then it
/// has no name where the file system allows that, so even a crash leaves nothing behind.
///
/// A link is written through as `fileReplacedByWriting` follows it, the owner, group and permissions of
/// an existing file are kept as far as the user may, and whoever has the old file open goes on reading
/// the old contents. One that is never committed is a scratch file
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
    /// Syncs the file and puts it in the old one's place. `beforeReplacing`, once it is on the disk, may
    /// still refuse, with its own error, and then nothing has changed at the path.
    bool commit(std::shared_ptr<ZKError>* error = nullptr,
        const std::function<bool(std::shared_ptr<ZKError>* error)>& beforeReplacing = {});

private:
    ReplacingFile() = default;

    std::string _path;
    /// The folder that it goes in, held open so that the file lands there even if the working folder
    /// changes, and its name there.
    FileDescriptor _folder;
    std::string _name;
    /// Its name in the folder until it takes the old one's place; empty while it has no name.
    std::string _interimName;
    FileDescriptor _file;
};

} // namespace lumavex
