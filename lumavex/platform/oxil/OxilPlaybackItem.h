#pragma once

#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/oxil/OxilAlternates.h>
#include <lumavex/platform/oxil/OxilMetadata.h>
#include <lumavex/platform/oxil/OxilNotifications.h>
#include <lumavex/platform/playback/Player.h>

namespace lumavex {

/// A movie as the engine has opened it: what it holds, where it stands, and how much of it has arrived.
/// An OxilPlayer makes it and sets it going. Any thread may use it.
///
/// Before it is loaded, and after it is invalidated, it answers as an empty movie and ignores changes.
class OxilPlaybackItem final : public ZKObject {
public:
    struct Source {
        ZKURL url;
        SecurityPolicy securityPolicy;
        /// Whether a download may be kept in the disk cache, and taken from there.
        bool usesDiskCache = true;
        /// The movie at `url`, when it has been opened already.
        std::shared_ptr<const OpenedMovie> opened;
    };
    /// Where playing ends, going backwards and forwards. An invalid time stands for that end of the movie.
    struct EndTimes {
        TLTime reverse;
        TLTime forward;
    };
    struct Image {
        Errstat status = noErr;
        /// 32-bit BGRA.
        PXPixelBufferRef pixels;
        /// When the frame begins.
        TLTime actualTime;
        /// What failed, in words, where more can be said than the status.
        std::shared_ptr<ZKError> reason;
    };

    /// Reads the movie's index, and waits for a server if it must. Call it once.
    Errstat load();

    // What it holds

    /// With the chosen alternates enabled. Never null.
    [[nodiscard]] std::shared_ptr<const Composition> movie() const;
    /// Indefinite for a live stream.
    [[nodiscard]] TLTime duration() const;
    [[nodiscard]] std::vector<OxilMetadataList> metadata() const;
    /// Those of the chosen chapter track.
    [[nodiscard]] std::vector<TimedText> chapters() const;
    [[nodiscard]] OxilAlternates alternates() const;
    /// Ignores a track that has no alternate group.
    void chooseAlternate(TrackID track);

    // Time

    [[nodiscard]] std::shared_ptr<TLTimebase> timebase() const;
    [[nodiscard]] TLTime currentTime() const;
    void setCurrentTime(TLTime time);
    /// Goes to a key frame in the range, if there is one, which is quicker.
    void setCurrentTimeWithinRange(TLTime time, TLTime earliest, TLTime latest);
    /// Of the last key frame at or before that time.
    [[nodiscard]] std::optional<TLTime> keyframeTime(TLTime time) const;
    [[nodiscard]] EndTimes endTimes() const;
    void setEndTimes(EndTimes times);

    // Pictures

    [[nodiscard]] DWSize dimensions() const;
    [[nodiscard]] ApertureMode apertureMode() const;
    void setApertureMode(ApertureMode mode);
    /// In the movie's proportions, and no larger than the movie or `largestSize`. It doesn't disturb playing.
    [[nodiscard]] Image copyImageAtTime(TLTime time, DWSize largestSize, bool acceptsKeyframe);

    // Sound

    void setKeepsPitch(bool keepsPitch);
    /// As in SoundSettings.
    [[nodiscard]] std::vector<std::uint8_t> audioDeviceChannelMap() const;
    Errstat setAudioDeviceChannelMap(std::vector<std::uint8_t> map);

    // Downloading

    /// 0 when it isn't known.
    [[nodiscard]] std::uint64_t expectedFileSize() const;
    [[nodiscard]] std::vector<TLTimeRange> seekableTimeIntervals() const;
    /// What can be played without waiting, in order.
    [[nodiscard]] std::vector<TLTimeRange> playableTimeIntervals() const;
    [[nodiscard]] bool limitsReadAhead() const { return _limitsReadAhead; }
    /// Whether a download stays only a little ahead of what is being played.
    void setLimitsReadAhead(bool limits);
    /// Whether a stream offered at several bit rates goes over to the best that the network keeps up with.
    /// Off, it stays with the variant that it started with, the playlist's first.
    void setSwitchesStreamQuality(bool switches);

private:
    friend class OxilPlayer;

    /// What loading brings. Immutable: a choice of alternates replaces it.
    struct Contents {
        OpenedMovie opened;
        OxilAlternates alternates;
        std::map<TrackID, std::vector<TimedText>> chaptersByTrack;
    };

    /// `playerEvents` has those events that are the player's business rather than the item's.
    OxilPlaybackItem(Source source, std::shared_ptr<DispatchQueue> queue, Player::Events playerEvents);
    void invalidate();
    [[nodiscard]] std::shared_ptr<const Contents> contents() const;
    [[nodiscard]] std::shared_ptr<Player> engine() const;
    [[nodiscard]] std::optional<OpenedMovie> open(std::shared_ptr<ZKError>* error);
    [[nodiscard]] Player::Events engineEvents();
    Errstat changeSoundSettings(const std::function<void(SoundSettings&)>& change);
    void post(std::string_view name);
    void setInPlayQueue(bool isInPlayQueue);

    // These run on the queue.
    void announce(std::string_view name, Dictionary userInfo = {});
    void announceFailure(const ZKError& error);
    void announceIfLikelyToKeepUp();
    [[nodiscard]] bool isLikelyToKeepUp() const;
    void downloadDidProgress();
    void timeDidJump();
    void stallDidChange(bool isStalled);
    void variantDidChange();

    const Source _source;
    const std::shared_ptr<DispatchQueue> _queue;
    const Player::Events _playerEvents;
    std::stop_source _lifetime;
    std::atomic<bool> _limitsReadAhead = false;
    std::atomic<bool> _switchesStreamQuality = false;

    /// Guards `_contents`, `_engine` and `_endTimes`, which any thread reads.
    mutable std::mutex _mutex;
    std::shared_ptr<const Contents> _contents = std::make_shared<Contents>();
    std::shared_ptr<Player> _engine;
    EndTimes _endTimes;

    /// Guards `_stillsReader`, so that one still is made at a time.
    std::mutex _stillsMutex;
    /// Kept, because the next image that is asked for is often near the last.
    std::unique_ptr<VideoReader> _stillsReader;

    // Only the queue uses these.
    bool _isInPlayQueue = false;
    bool _wasLikelyToKeepUp = false;
    bool _wasOfferedToCache = false;
    /// Why a download ended before its end.
    std::shared_ptr<ZKError> _downloadFailure;
};

/// A callback that returns at once, and has `work` called with its arguments on the queue.
template <class Work>
[[nodiscard]] auto performingOn(std::shared_ptr<DispatchQueue> queue, Work work)
{
    return [queue = std::move(queue), work = std::move(work)](auto... arguments) {
        queue->async([work, ... arguments = std::move(arguments)] { work(arguments...); });
    };
}

} // namespace lumavex
