#include <lumavex/backends/legacy/FileAccessTokens.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/protocol/PayloadArchive.h>
#include <lumavex/protocol/Routines.h>

namespace lumavex {

FileAccessTokens::~FileAccessTokens()
{
    for (const Data& token : _archivedExtensions)
        // Nothing is left to undo on a server that has gone, the one way in which this fails.
        std::ignore = callServer(routine::releaseSandboxExtension, token);
}

void FileAccessTokens::grant(SandboxAccess access, const std::string& path)
{
    if (auto token = sandboxCheck() ? sandboxIssueFileExtension(access, path) : std::nullopt)
        // An open that lacks its token fails by itself, with an error of its own.
        std::ignore = callServer(
            routine::sendSandboxExtension, _archivedExtensions.emplace_back(serialize(*token, lumavexStringArchive)));
}

} // namespace lumavex
