/*
 * Keeps opened demuxers of one source between uses, along with the playlist parts fetched most
 * recently. A demuxer is taken, used and given back; while in use it calls openPart for a
 * playlist's addresses, which answers a repeated address from the kept parts. One mutex guards
 * both collections, and the transfer rate is worked out from those same parts.
 */
#include <lumavex/platform/container/DemuxerPool.h>

#include <lumavex/platform/container/Demuxer.h>
#include <lumavex/platform/container/ReferenceResolver.h>

namespace lumavex {
namespace {

constexpr std::size_t mostIdleDemuxers = 3;
constexpr std::size_t mostRecentParts = 6;
/// A single part can be quick or slow by chance; these many of the latest even that out.
constexpr std::size_t measuredParts = 2;

} // namespace

DemuxerPool::DemuxerPool(std::shared_ptr<const ByteSource> source, OpenOptions options)
    : _source(std::move(source))
    , _options(std::move(options))
{
}

DemuxerPool::~DemuxerPool() = default;

std::unique_ptr<Demuxer> DemuxerPool::take(Position position, std::shared_ptr<ZKError>* error)
{
    {
        std::lock_guard lock(_mutex);
        auto found = std::ranges::find_if(
            _idle, [&](const auto& idle) { return position == Position::Any || idle->isAtStart(); });
        if (found != _idle.end()) {
            auto demuxer = std::move(*found);
            _idle.erase(found);
            return demuxer;
        }
    }
    // The lock is released by now: opening a playlist calls openPart, which locks the same mutex.
    return Demuxer::open(_source, std::bind_front(&DemuxerPool::openPart, this), error);
}

void DemuxerPool::giveBack(std::unique_ptr<Demuxer> demuxer)
{
    std::lock_guard lock(_mutex);
    if (demuxer && !demuxer->failure() && _idle.size() < mostIdleDemuxers)
        _idle.push_back(std::move(demuxer));
}

std::shared_ptr<const ByteSource> DemuxerPool::openPart(const ZKURL& url, std::shared_ptr<ZKError>* error)
{
    {
        std::lock_guard lock(_mutex);
        for (const auto& [address, part] : _recentParts) {
            if (address == url && !part->failure())
                return part;
        }
    }
    auto part = openReference(url, _options, error);
    // A live playlist changes, so it is always fetched again.
    if (part && !isPlaylist(*part)) {
        // Declared before the lock, so it is destroyed after the mutex is released and a part's
        // destruction holds up no other thread.
        std::shared_ptr<const ByteSource> evicted;
        std::lock_guard lock(_mutex);
        _recentParts.emplace_back(url, part);
        if (_recentParts.size() > mostRecentParts) {
            evicted = std::move(_recentParts.front().second);
            _recentParts.pop_front();
        }
    }
    return part;
}

std::optional<double> DemuxerPool::measuredTransferRate()
{
    std::lock_guard lock(_mutex);
    double sum = 0;
    std::size_t count = 0;
    // Runs from the newest part and passes over those without a rate: with 6, none, 4 and 9,
    // newest first, the result is 5.
    for (auto part = _recentParts.rbegin(); part != _recentParts.rend() && count < measuredParts; ++part) {
        if (auto rate = part->second->transferRate()) {
            sum += *rate;
            ++count;
        }
    }
    return count ? std::optional(sum / double(count)) : std::nullopt;
}

} // namespace lumavex
