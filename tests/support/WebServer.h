#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/ZKURL.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace lumavex::test {

/// Serves this machine's files over HTTP on the loopback interface, by their absolute paths.
class WebServer {
public:
    WebServer();

    [[nodiscard]] ZKURL url(const std::filesystem::path& file) const;
    /// How many requests have asked for this target, such as "/moved/tmp/a.mov", so far.
    [[nodiscard]] int requestsFor(std::string_view target) const;

    // These may change at any time.
    std::atomic<bool> takesRanges = true;
    /// The bytes of a file in this range are withheld: a response that reaches them waits.
    std::atomic<std::uint64_t> stallsFrom = UINT64_MAX;
    std::atomic<std::uint64_t> stallsUntil = UINT64_MAX;
    /// Whether such a response is cut off instead.
    std::atomic<bool> drops = false;
    /// When not 0, no response goes faster than this.
    std::atomic<std::uint64_t> bytesPerSecond = 0;
    /// How many responses were cut off so far, and how many of them began in the withheld bytes, as one that
    /// resumes a broken download does.
    mutable std::atomic<int> dropCount = 0;
    mutable std::atomic<int> resumedDropCount = 0;

private:
    void accept(const std::stop_token& stop);
    void respond(int socket, const std::stop_token& stop) const;

    mutable std::mutex _mutex;
    /// Guarded by `_mutex`.
    mutable std::vector<std::string> _targets;
    FileDescriptor _listener;
    int _port = 0;
    std::jthread _thread;
};

} // namespace lumavex::test
