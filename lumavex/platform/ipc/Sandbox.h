#pragma once

#include <optional>
#include <string>

namespace lumavex {

/// Whether this process is confined: it can't gain privileges, as in any unprivileged sandbox.
[[nodiscard]] bool sandboxCheck();

enum class SandboxAccess { Read, ReadWrite };

/// A token that names a path which a service is about to be asked to use; nothing for an empty path.
/// Our services are children and share our confinement, so it opens nothing that was closed.
[[nodiscard]] std::optional<std::string> sandboxIssueFileExtension(SandboxAccess access, const std::string& path);

} // namespace lumavex
