#include <lumavex/platform/base/Files.h>

#include <lumavex/platform/base/Format.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavex {
namespace {

namespace fs = std::filesystem;

std::string userDirectory(const char* variable, std::string_view underHome)
{
    const char* set = std::getenv(variable);
    const char* home = std::getenv("HOME");
    return (set && set[0] == '/' ? fs::path(set) : fs::path(home ? home : "/") / underHome) / "lumavex";
}

/// A name for a file beside others that none of them has, hidden from a listing.
std::string unusedSiblingName()
{
    std::random_device random;
    return formatString(".lumavex-%08x%08x", random(), random());
}

/// Gives a new file the owner, group and permissions of the one that it replaces, as far as the user may:
/// another owner only with the right to, the group as a member of it; else they stay the user's. A change
/// of owner clears the permissions that it could lend to someone else, so they come last.
void keepOwnersAndMode(int descriptor, const struct stat& old)
{
    bool isKept = fchown(descriptor, old.st_uid, old.st_gid) == 0 || fchown(descriptor, uid_t(-1), old.st_gid) == 0;
    static_cast<void>(isKept);
    fchmod(descriptor, old.st_mode & 0777);
}

/// The folder that holds `path`, as a name to look up.
std::string folderOf(const std::string& path)
{
    std::string folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder;
}

/// Whether the system would follow the link `link`, whose status is `status`, for this user. In a folder
/// that everyone may write in and that keeps each one's files their own (sticky, as /tmp is), anyone may
/// leave a link to a file of someone else's: only one that the user or the folder's owner made is followed.
bool mayFollow(const std::string& link, const struct stat& status, std::shared_ptr<ZKError>* error)
{
    struct stat folder {};
    if (stat(folderOf(link).c_str(), &folder) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, link));
    const bool isShared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!isShared || status.st_uid == geteuid() || status.st_uid == folder.st_uid)
        return true;
    const std::string reason = "a link that another user left in a shared folder, which isn't followed";
    return failWith(error,
        ZKError::errorWithDomain(ZKPOSIXErrorDomain, EACCES,
            {{ZKLocalizedDescriptionKey, formatString("%@: %@", link, reason)},
                {ZKLocalizedFailureReasonErrorKey, reason}}));
}

/// Where the link `link` leads, as a path to look up.
std::optional<std::string> targetOf(const std::string& link, std::size_t size, std::shared_ptr<ZKError>* error)
{
    std::string target(size + 1, '\0');
    ssize_t count = readlink(link.c_str(), target.data(), target.size());
    // A link that changed since it was looked at is refused, as one that is gone.
    if (count < 0 || std::size_t(count) > size)
        return failWith(error, ZKError::errorWithErrno(count < 0 ? errno : EAGAIN, link));
    target.resize(std::size_t(count));
    if (target.empty())
        return failWith(error, ZKError::errorWithErrno(ENOENT, link));
    return target.front() == '/' ? target : (fs::path(folderOf(link)) / target).string();
}

} // namespace

std::optional<std::string> fileReplacedByWriting(const std::string& path, std::shared_ptr<ZKError>* error)
{
    if (path.empty() || path.find('\0') != path.npos)
        return failWith(error, ZKError::errorWithErrno(path.empty() ? ENOENT : EINVAL, path));
    // Only the last name is followed here: the system follows those before it, by its own rule.
    constexpr int mostLinks = 40;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0)
            return errno == ENOENT ? std::optional(current) : failWith(error, ZKError::errorWithErrno(errno, path));
        if (!S_ISLNK(status.st_mode))
            return current;
        if (links == mostLinks)
            return failWith(error, ZKError::errorWithErrno(ELOOP, path));
        if (!mayFollow(current, status, error))
            return std::nullopt;
        auto target = targetOf(current, std::size_t(status.st_size), error);
        if (!target)
            return std::nullopt;
        current = *target;
    }
}

std::optional<Data> contentsOfFile(const std::string& path, std::shared_ptr<ZKError>* error)
{
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[16384];
    while (file) {
        ssize_t count = read(file.get(), block, sizeof block);
        if (count == 0)
            return Data(std::move(bytes));
        if (count > 0)
            bytes.insert(bytes.end(), block, block + count);
        else if (errno != EINTR)
            break;
    }
    return failWith(error, ZKError::errorWithErrno(errno, path));
}

std::optional<FileIdentity> identityOfFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

bool writeFile(const std::string& path, Bytes bytes, std::shared_ptr<ZKError>* error)
{
    auto file = ReplacingFile::create(path, error);
    if (!file)
        return false;
    if (!writeFully(file->descriptor(), bytes, 0))
        return failWith(error, ZKError::errorWithErrno(errno, path));
    return file->commit(error);
}

bool writeFully(int descriptor, Bytes bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        ssize_t count = pwrite(descriptor, bytes.data(), bytes.size(), off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        bytes = bytes.subspan(count);
        offset += count;
    }
    return true;
}

std::string userSettingsDirectory() { return userDirectory("XDG_CONFIG_HOME", ".config"); }
std::string userCacheDirectory() { return userDirectory("XDG_CACHE_HOME", ".cache"); }

std::optional<std::string> ZKTemporaryDirectory()
{
    const char* chosen = getenv("TMPDIR");
    std::string folder = chosen && *chosen ? chosen : "/tmp";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? std::optional(folder) : std::nullopt;
}

std::string newUUIDString()
{
    std::random_device random;
    std::uint32_t words[4] = {random(), random(), random(), random()};
    // Version 4, variant 1: the random kind.
    words[1] = (words[1] & 0xffff0fff) | 0x00004000;
    words[2] = (words[2] & 0x3fffffff) | 0x80000000;
    return formatString("%08X-%04X-%04X-%04X-%04X%08X", words[0], words[1] >> 16, words[1] & 0xffff, words[2] >> 16,
        words[2] & 0xffff, words[3]);
}

std::string volumeNameForPath(const std::string& path)
{
    auto deviceOf = [](const fs::path& file) {
        struct stat status {};
        return stat(file.c_str(), &status) == 0 ? std::optional(status.st_dev) : std::nullopt;
    };
    std::error_code ignored;
    for (fs::path place = fs::weakly_canonical(fs::absolute(path, ignored), ignored); place.has_relative_path();
        place = place.parent_path()) {
        if (auto device = deviceOf(place); device && device != deviceOf(place.parent_path()))
            return place.filename();
    }
    return "/";
}

std::unique_ptr<ReplacingFile> ReplacingFile::create(
    const std::string& path, std::shared_ptr<ZKError>* error, bool isPrivate)
{
    auto target = fileReplacedByWriting(path, error);
    if (!target)
        return nullptr;
    const std::string name = fs::path(*target).filename();
    if (name.empty() || name == "." || name == "..")
        return failWith(error, ZKError::errorWithErrno(EISDIR, path));

    std::unique_ptr<ReplacingFile> file(new ReplacingFile);
    file->_folder.reset(open(folderOf(*target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!file->_folder)
        return failWith(error, ZKError::errorWithErrno(errno, path));
    const int folder = file->_folder.get();
    struct stat existing {};
    bool exists = fstatat(folder, name.c_str(), &existing, 0) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return failWith(error, ZKError::errorWithErrno(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, path));
    if (exists && faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, path));

    mode_t mode = exists ? existing.st_mode & 0777 : isPrivate ? 0600 : 0666;
    file->_path = *target;
    file->_name = name;
    file->_file.reset(openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!file->_file) {
        auto interimName = unusedSiblingName();
        file->_file.reset(openat(folder, interimName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode));
        if (!file->_file)
            return failWith(error, ZKError::errorWithErrno(errno, path));
        file->_interimName = interimName;
    }
    if (exists)
        keepOwnersAndMode(file->descriptor(), existing);
    return file;
}

ReplacingFile::~ReplacingFile()
{
    if (!_interimName.empty())
        unlinkat(_folder.get(), _interimName.c_str(), 0);
}

std::string ReplacingFile::reopenablePath() const
{
    // By the process's number, not "self", so that the services it starts find it too.
    return formatString("/proc/%d/fd/%d", int(getpid()), descriptor());
}

bool ReplacingFile::commit(
    std::shared_ptr<ZKError>* error, const std::function<bool(std::shared_ptr<ZKError>* error)>& beforeReplacing)
{
    if (fsync(descriptor()) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, _path));
    if (beforeReplacing && !beforeReplacing(error))
        return false;
    const int folder = _folder.get();
    if (_interimName.empty()) {
        auto interimName = unusedSiblingName();
        auto self = formatString("/proc/self/fd/%d", descriptor());
        if (linkat(AT_FDCWD, self.c_str(), folder, interimName.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return failWith(error, ZKError::errorWithErrno(errno, _path));
        _interimName = interimName;
    }
    if (renameat(folder, _interimName.c_str(), folder, _name.c_str()) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, _path));
    _interimName.clear();
    if (FileDescriptor directory(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory)
        fsync(directory.get());
    return true;
}

} // namespace lumavex
