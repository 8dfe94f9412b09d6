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

std::string unusedSiblingName(const fs::path& path)
{
    std::random_device random;
    return path.parent_path() / formatString(".lumavex-%08x%08x", random(), random());
}

/// Where writing to `path` would go. Unlike a canonical path, it follows a link to a file that isn't there yet.
fs::path fileToWrite(const std::string& path, std::error_code& failure)
{
    if (path.find('\0') != path.npos) {
        failure = std::make_error_code(std::errc::invalid_argument);
        return {};
    }
    fs::path target = fs::weakly_canonical(fs::absolute(path, failure), failure);
    constexpr int mostLinks = 40;
    std::error_code ignored;
    for (int links = 0; !failure && fs::is_symlink(target, ignored); ++links) {
        target = fs::weakly_canonical(target.parent_path() / fs::read_symlink(target, ignored), failure);
        if (links == mostLinks)
            failure = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    return target;
}

} // namespace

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
    std::error_code failure;
    fs::path target = fileToWrite(path, failure);
    if (failure || !target.has_filename())
        return failWith(error, ZKError::errorWithErrno(failure ? failure.value() : ENOENT, path));

    struct stat existing {};
    bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return failWith(error, ZKError::errorWithErrno(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, path));
    if (exists && access(target.c_str(), W_OK) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, path));

    std::unique_ptr<ReplacingFile> file(new ReplacingFile);
    mode_t mode = exists ? existing.st_mode & 0777 : isPrivate ? 0600 : 0666;
    file->_path = target;
    file->_file.reset(open(target.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (!file->_file) {
        auto interimPath = unusedSiblingName(target);
        file->_file.reset(open(interimPath.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode));
        if (!file->_file)
            return failWith(error, ZKError::errorWithErrno(errno, path));
        file->_interimPath = interimPath;
    }
    if (exists)
        fchmod(file->descriptor(), mode);
    return file;
}

ReplacingFile::~ReplacingFile()
{
    if (!_interimPath.empty())
        unlink(_interimPath.c_str());
}

std::string ReplacingFile::reopenablePath() const
{
    // By the process's number, not "self", so that the services it starts find it too.
    return _interimPath.empty() ? formatString("/proc/%d/fd/%d", int(getpid()), descriptor()) : _interimPath;
}

bool ReplacingFile::commit(std::shared_ptr<ZKError>* error)
{
    if (fsync(descriptor()) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, _path));
    if (_interimPath.empty()) {
        auto interimPath = unusedSiblingName(_path);
        auto self = formatString("/proc/self/fd/%d", descriptor());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, interimPath.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return failWith(error, ZKError::errorWithErrno(errno, _path));
        _interimPath = interimPath;
    }
    if (rename(_interimPath.c_str(), _path.c_str()) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, _path));
    _interimPath.clear();
    if (FileDescriptor directory(open(fs::path(_path).parent_path().c_str(), O_RDONLY | O_CLOEXEC)); directory)
        fsync(directory.get());
    return true;
}

} // namespace lumavex
