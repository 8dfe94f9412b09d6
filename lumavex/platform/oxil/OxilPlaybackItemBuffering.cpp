/*
 * Works out which parts of a movie can be played without waiting, and turns download progress,
 * stalls, jumps in time and changes of variant into notifications. The queries work on a snapshot
 * from contents(), so a change of contents meanwhile doesn't disturb them. The handlers run on the
 * item's queue and share `_wasLikelyToKeepUp` and `_downloadFailure` there without a lock.
 * Progress, a jump and the end of a stall all lead to announceIfLikelyToKeepUp(), which stays
 * silent after its first announcement until something clears the flag.
 */
#include <lumavex/platform/container/VariantMedia.h>
#include <lumavex/platform/oxil/OxilDiskCache.h>
#include <lumavex/platform/oxil/OxilPlaybackItem.h>
#include <lumavex/platform/playback/Timeline.h>

namespace lumavex {
namespace {

/// With this much at hand beyond the present time, a download is likely to keep up.
constexpr TLTime comfortableLead = TLTimeMake(2, 1);

bool isStream(const OpenedMovie& movie) { return movie.container == "hls"; }

// A remote source counts as downloading while its size is unknown, because nothing can then show
// that all of it has arrived.
bool isDownloading(const Composition& movie)
{
    return std::ranges::any_of(movie.sources(), [](const auto& source) {
        return source->isRemote() && !(source->size() && source->isLoaded({0, *source->size()}));
    });
}

/// Adds the spans of the track whose samples haven't arrived.
void addGaps(const Track& track, std::vector<TLTimeRange>& gaps)
{
    // Looked up once for each media, since several edits may show parts of the same one.
    std::map<MediaRef, std::vector<TLTimeRange>> loadedByMedia;
    for (const MediaRef& media : track.allMedia())
        loadedByMedia[media] = media->loadedRanges();

    for (const PlacedEdit& edit : track.edits.edits()) {
        if (edit.isEmpty() || edit.mediaRange.isEmpty())
            continue;
        // The end of what is covered so far, in track time. An edit placed at 10 s that shows
        // media 0–20 s at normal speed, with 0–5 s and 8–12 s loaded, adds 10–10 (empty), 15–18
        // and 22–30. This relies on the loaded ranges being in ascending order.
        TLTime reached = edit.start;
        for (const TLTimeRange& loaded : loadedByMedia[edit.media]) {
            if (TLTimeRange used = loaded.intersection(edit.mediaRange); !used.isEmpty()) {
                gaps.push_back(TLTimeRange::between(reached, edit.toTrackTime(used.start)));
                reached = edit.toTrackTime(used.end());
            }
        }
        gaps.push_back(TLTimeRange::between(reached, edit.end()));
    }
}

const VariantMedia* variantsOf(const Track& track) { return dynamic_cast<const VariantMedia*>(track.media.get()); }

} // namespace

std::uint64_t OxilPlaybackItem::expectedFileSize() const
{
    auto now = contents();
    // For a stream the source is no measure of the media, so the answer is 0 even if the source
    // has a size.
    return now->opened.source && !isStream(now->opened) ? now->opened.source->size().value_or(0) : 0;
}

std::vector<TLTimeRange> OxilPlaybackItem::seekableTimeIntervals() const
{
    TLTime end = duration();
    // An indefinite duration isn't numeric, so a live stream gets an empty list.
    return end.isNumeric() ? uncoveredSpans({}, end) : std::vector<TLTimeRange>();
}

std::vector<TLTimeRange> OxilPlaybackItem::playableTimeIntervals() const
{
    auto now = contents();
    const Composition& composition = now->opened.composition;
    // Stays empty when everything is at hand, which makes the whole duration playable. Otherwise a
    // gap in one track rules out that time for all: with video loaded for 0–10 s and audio for 0–8
    // s, only 0–8 s remains.
    std::vector<TLTimeRange> gaps;
    if (isStream(now->opened) || isDownloading(composition)) {
        for (Tetrakind type : {kTLMediaType_Video, kTLMediaType_Audio}) {
            for (const Track* track : presentedTracks(composition, type))
                addGaps(*track, gaps);
        }
    }
    return uncoveredSpans(std::move(gaps), composition.duration());
}

void OxilPlaybackItem::setLimitsReadAhead(bool limits)
{
    // Kept as well as passed on, because before loading the movie is empty and the loop reaches no
    // source.
    _limitsReadAhead = limits;
    for (const auto& source : movie()->sources())
        source->setLimitsReadAhead(limits);
}

void OxilPlaybackItem::setSwitchesStreamQuality(bool switches)
{
    _switchesStreamQuality = switches;
    auto now = contents();
    for (const Track& track : now->opened.composition.tracks) {
        if (const VariantMedia* media = variantsOf(track)) {
            media->variants()->setSwitches(switches);
            // The switch may be reported on another thread, and variantDidChange() belongs on the
            // queue. The reference is weak, so that the callback doesn't keep the item alive.
            media->variants()->setDidSwitch(performingOn(_queue, weakly(this, &OxilPlaybackItem::variantDidChange)));
        }
    }
}

/// The movie takes the size of the variant that it shows.
void OxilPlaybackItem::variantDidChange()
{
    // Contents are never changed in place, since other threads may hold them: a copy is altered
    // and put in their stead. The lock is held from copying to replacing, or a choice of
    // alternates made in between would be lost.
    std::unique_lock lock(_mutex);
    auto next = std::make_shared<Contents>(*_contents);
    bool isResized = false;
    for (Track& track : next->opened.composition.tracks) {
        if (const VariantMedia* media = variantsOf(track); media && track.type() == kTLMediaType_Video) {
            DWSize size = media->formatOfVariant(media->variants()->current())->displaySize();
            // The exchange has to run for each track. A short-circuiting `||` would leave later
            // tracks at their old size once one had changed.
            isResized |= std::exchange(track.size, size) != size;
        }
    }
    if (!isResized)
        return;
    _contents = next;
    // The mutex isn't recursive, so anything that read the contents in the course of the
    // announcement would deadlock if it were still held.
    lock.unlock();
    announce(kOxilPlaybackItemNotification_DimensionsChanged);
}

void OxilPlaybackItem::setInPlayQueue(bool isInPlayQueue)
{
    _queue->async(weakly(this, [isInPlayQueue](OxilPlaybackItem& self) {
        if (!self.engine())
            return;
        self._isInPlayQueue = isInPlayQueue;
        // Forgotten both ways, so that an item that enters the play queue again is announced
        // again. On leaving, `_isInPlayQueue` is already false and the next call announces
        // nothing.
        self._wasLikelyToKeepUp = false;
        // First, so that whoever waits for readiness finds a local file able to play through.
        self.announceIfLikelyToKeepUp();
        self.announce(isInPlayQueue ? kOxilPlaybackItemNotification_ReadyForPlayback
                                    : kOxilPlaybackItemNotification_ItemWasRemovedFromPlayQueue);
    }));
}

bool OxilPlaybackItem::isLikelyToKeepUp() const
{
    auto player = engine();
    auto now = contents();
    if (!player || player->isStalled())
        return false;
    // The parts of a stream are fetched only as they are played.
    if (isStream(now->opened) || now->opened.isLive || !isDownloading(now->opened.composition))
        return true;
    TLTime time = player->time();
    // Capped at the movie's end: at 9 s of a 10 s movie, being loaded up to 10 s is enough. A
    // single span must hold both times, since a gap between them would interrupt playing.
    TLTime needed = std::min(time + comfortableLead, now->opened.composition.duration());
    return std::ranges::any_of(
        playableTimeIntervals(), [&](const TLTimeRange& span) { return span.start <= time && span.end() >= needed; });
}

void OxilPlaybackItem::announceIfLikelyToKeepUp()
{
    if (_isInPlayQueue && !_wasLikelyToKeepUp && isLikelyToKeepUp()) {
        _wasLikelyToKeepUp = true;
        announce(kOxilPlaybackItemNotification_StreamLikelyToKeepUp);
    }
}

void OxilPlaybackItem::announceFailure(const ZKError& error)
{
    // Playing stops before the failure is announced, so an observer doesn't find the engine still
    // set to run.
    if (auto player = engine())
        player->setRate(0);
    announce(kOxilPlaybackItemNotification_FailedToBecomeReadyForPlayback,
        {{kOxilPlaybackItemParameter_Result, error.status()}});
}

void OxilPlaybackItem::timeDidJump()
{
    announce(kOxilPlaybackItemNotification_TimeJumped);
    // A jump out of what has arrived withdraws the earlier promise, and the call below then does
    // nothing. A jump into a loaded part after a dry spell gets its announcement from that call.
    if (_wasLikelyToKeepUp && !isLikelyToKeepUp()) {
        _wasLikelyToKeepUp = false;
        announce(kOxilPlaybackItemNotification_StreamUnlikelyToKeepUp);
    }
    announceIfLikelyToKeepUp();
}

void OxilPlaybackItem::stallDidChange(bool isStalled)
{
    if (!isStalled)
        return announceIfLikelyToKeepUp();
    // Cleared before either announcement, so that recovery from the stall can be announced anew.
    _wasLikelyToKeepUp = false;
    // A failure that downloadDidProgress() held back comes out here, once the movie has run out of
    // what had arrived.
    if (_downloadFailure)
        return announceFailure(*_downloadFailure);
    announce(kOxilPlaybackItemNotification_StreamRanDry);
}

void OxilPlaybackItem::downloadDidProgress()
{
    auto now = contents();
    for (const auto& source : now->opened.composition.sources()) {
        auto failure = source->isRemote() ? source->failure() : nullptr;
        // Only the first failure is kept; later ones, and the same one seen again at the next
        // progress, are passed over.
        if (!failure || _downloadFailure)
            continue;
        // What has arrived still plays: the movie fails when it runs out of that.
        _downloadFailure = failure;
        // With no engine or an engine already stalled, no later stall would bring the failure out,
        // so it is announced now and the progress isn't.
        if (auto player = engine(); !player || player->isStalled())
            return announceFailure(*failure);
    }
    announce(kOxilPlaybackItemNotification_PlayableRangeChanged);
    announceIfLikelyToKeepUp();

    auto download = now->opened.source;
    bool isComplete
        = download && download->isRemote() && download->size() && download->isLoaded({0, *download->size()});
    // The exchange comes last, so the flag is set only when the download is really handed over.
    // Further progress reports then don't offer it again.
    if (isComplete && _source.usesDiskCache && !isStream(now->opened) && !std::exchange(_wasOfferedToCache, true)) {
        // Done on a global queue, so that storing a large file doesn't hold up the item's
        // notifications. The block owns the download and a stop token but not the item, which may
        // go away meanwhile.
        DispatchQueue::global()->async([download, lifetime = _lifetime.get_token()] {
            ByteSource::Cancellation untilInvalidated(lifetime);
            OxilDiskCache::sharedCache().checkIn(*download);
        });
    }
}

} // namespace lumavex
