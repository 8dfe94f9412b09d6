#pragma once

#include <lumavex/platform/container/ByteSource.h>

#include <filesystem>

namespace lumavex {

/// Movies that were downloaded whole, kept in a private directory so that they needn't be fetched
/// again. An entry's identifier is its URL. Any number of threads and processes may share a cache.
class OxilDiskCache {
public:
    /// When it holds more than `capacity` bytes, the oldest entries go.
    explicit OxilDiskCache(std::filesystem::path directory, std::uint64_t capacity = 512 << 20);

    /// The one in the user's directory of caches.
    [[nodiscard]] static OxilDiskCache sharedCache();

    [[nodiscard]] std::vector<std::string> checkedInIDs() const;
    void remove(std::string_view identifier) const;

    /// Keeps a copy of a download that is complete. It declines one that is too large for the cache,
    /// or whose URL holds a password.
    void checkIn(const ByteSource& download) const;
    /// The copy of what a server has begun to send, or null. A copy stands in for a day, and only
    /// while the server's has the same length and the same beginning.
    [[nodiscard]] std::shared_ptr<ByteSource> copyOf(const ByteSource& download) const;

private:
    /// An entry is two files: the bytes, and beside them the identifier.
    [[nodiscard]] std::filesystem::path fileFor(std::string_view identifier, std::string_view extension) const;
    void makeRoom() const;

    std::filesystem::path _directory;
    std::uint64_t _capacity;
};

} // namespace lumavex
