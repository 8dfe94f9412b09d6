#include <lumavex/backends/legacy/FileAccessTokens.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/backends/legacy/protocol/PayloadArchive.h>
#include <lumavex/backends/legacy/protocol/Routines.h>

namespace lumavex {

FileAccessTokens::~FileAccessTokens()
{
    for (const Data& token : _archivedExtensions)
        callServer(routine::releaseSandboxExtension, token);
}

void FileAccessTokens::grant(SandboxAccess access, const std::string& path)
{
    if (auto token = sandboxCheck() ? sandboxIssueFileExtension(access, path) : std::nullopt)
        callServer(
            routine::sendSandboxExtension, _archivedExtensions.emplace_back(serialize(*token, lumavexStringArchive)));
}

} // namespace lumavex
