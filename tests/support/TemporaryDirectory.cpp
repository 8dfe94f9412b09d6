/*
 * Makes a directory whose unique name mkdtemp writes over the pattern's X's, and removes the tree
 * on destruction, where a failure is ignored because destructors mustn't throw.
 */
#include <tests/support/TemporaryDirectory.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

} // namespace lumavex::test
