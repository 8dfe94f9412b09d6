#pragma once

#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/SequenceHeaders.h>
#include <tests/support/TemporaryDirectory.h>

#include <condition_variable>

namespace lumavex::test {

inline Composition movieOf(const ClipRecipe& recipe = {})
{
    return openMovie(ZKURL::fileURLWithPath(clip(recipe))).value().composition;
}

/// A B-picture that nothing refers to after each other picture, in a stream that doesn't say how
/// many pictures its decoder must hold back.
inline Composition movieOfUnstatedReordering(const TemporaryDirectory& directory)
{
    const std::string path = directory.file("unstated.mov");
    writeClipOfUnstatedReordering(path);
    return openMovie(ZKURL::fileURLWithPath(path)).value().composition;
}

/// In the clips' thirtieths of a second.
constexpr TLTime frames(std::int64_t count) { return TLTimeMake(count, 30); }
constexpr TLTimeRange frames(std::int64_t first, std::int64_t count) { return {frames(first), frames(count)}; }

/// A clip that seems to be downloading, with a limit to what has arrived.
class SlowSource final : public ByteSource {
public:
    explicit SlowSource(const ClipRecipe& recipe)
        : _file(withFile(clip(recipe)))
    {
    }

    /// Reads beyond that share of the file wait, or else fail.
    void limitTo(double share, std::shared_ptr<ZKError> failure = nullptr)
    {
        std::scoped_lock lock(_mutex);
        _limit = std::uint64_t(share * double(*size()));
        _failure = std::move(failure);
        _changed.notify_all();
    }

    mutable std::atomic<std::uint64_t> bytesRead = 0;
    mutable std::atomic<int> waitingCount = 0;

    std::optional<std::uint64_t> size() const override { return _file->size(); }
    bool isRemote() const override { return true; }
    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const override
    {
        std::unique_lock lock(_mutex);
        ++waitingCount;
        _changed.wait(lock, Cancellation::current(), [&] { return offset <= _limit || _failure; });
        --waitingCount;
        if (offset > _limit)
            return failWith(error, _failure ? _failure : ZKError::errorWithStatus(errCancelled, "Cancelled."));
        bytesRead += buffer.size();
        return _file->readSome(offset, buffer, error);
    }

private:
    const std::shared_ptr<ByteSource> _file;
    mutable std::mutex _mutex;
    mutable std::condition_variable_any _changed;
    std::uint64_t _limit = UINT64_MAX;
    std::shared_ptr<ZKError> _failure;
};

} // namespace lumavex::test
