#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/ipc/Sandbox.h>

namespace lumavex {

/// The files that a sandboxed process has let the server use for one movie. The grants end with it.
class FileAccessTokens {
public:
    FileAccessTokens() = default;
    FileAccessTokens(FileAccessTokens&&) = default;
    ~FileAccessTokens();

    /// Does nothing outside a sandbox.
    void grant(SandboxAccess access, const std::string& path);

private:
    std::vector<Data> _archivedExtensions;
};

} // namespace lumavex
