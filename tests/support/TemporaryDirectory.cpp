#include <tests/support/TemporaryDirectory.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/mount.h>

namespace lumavex::test {

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = std::filesystem::temp_directory_path() / "lumavex-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), pattern);
    _path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

SmallDisk::SmallDisk(const std::filesystem::path& parent)
    : _path(parent / "disk")
{
    std::filesystem::create_directory(_path);
    if (mount("tmpfs", _path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=160k") != 0)
        _failure = std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    if (isMounted())
        umount2(_path.c_str(), MNT_DETACH);
}

} // namespace lumavex::test
