#pragma once

#include <lumavex/platform/container/OpenMovie.h>

#include <deque>
#include <mutex>

namespace lumavex {

class Demuxer;

/// Lends demuxers of one source to the cursors of its streams, since opening one is slow. For any thread.
class DemuxerPool {
public:
    DemuxerPool(std::shared_ptr<const ByteSource> source, OpenOptions options);
    ~DemuxerPool();

    [[nodiscard]] const std::shared_ptr<const ByteSource>& source() const { return _source; }

    enum class Position { Start, Any };
    /// The demuxer must not outlive the pool.
    [[nodiscard]] std::unique_ptr<Demuxer> take(Position position, std::shared_ptr<ZKError>* error);
    void giveBack(std::unique_ptr<Demuxer> demuxer);
    /// In bytes a second, over the latest parts of a playlist that have arrived whole. Nothing before the first.
    [[nodiscard]] std::optional<double> measuredTransferRate();

private:
    [[nodiscard]] std::shared_ptr<const ByteSource> openPart(const ZKURL& url, std::shared_ptr<ZKError>* error);

    const std::shared_ptr<const ByteSource> _source;
    const OpenOptions _options;
    std::mutex _mutex;
    /// So that the cursors of sound and picture download a playlist's segment only once between them.
    std::deque<std::pair<ZKURL, std::shared_ptr<const ByteSource>>> _recentParts;
    std::vector<std::unique_ptr<Demuxer>> _idle;
};

} // namespace lumavex
