/*
 * Reads confinement from the kernel's no-new-privileges flag, and makes path tokens as plain text,
 * such as "read:/tmp/a" for reading `/tmp/a`.
 */
#include <lumavex/platform/ipc/Sandbox.h>

#include <sys/prctl.h>

namespace lumavex {

bool sandboxCheck() { return prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1; }

std::optional<std::string> sandboxIssueFileExtension(SandboxAccess access, const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    return (access == SandboxAccess::Read ? "read:" : "read-write:") + path;
}

} // namespace lumavex
