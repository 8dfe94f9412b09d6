#pragma once

#include <lumavex/platform/oxil/Line21Decoder.h>
#include <lumavex/platform/oxil/OxilPlaybackItem.h>
#include <lumavex/platform/oxil/OxilSubtitleSample.h>
#include <lumavex/platform/oxil/OxilVisualContext.h>

namespace lumavex {

/// Plays one playback item: sound to a device, images into a visual context, and subtitles, captions
/// and timed metadata as notifications. Any thread may use it. Until its item is loaded, and after it
/// is invalidated, it ignores changes.
class OxilPlayer final : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<OxilPlayer> create(OxilPlaybackItem::Source source);
    ~OxilPlayer() override { invalidate(); }
    /// Stops, and lets go of the movie. No notification begins after that.
    void invalidate() { _item->invalidate(); }

    [[nodiscard]] const std::shared_ptr<OxilPlaybackItem>& playbackItem() const { return _item; }
    /// The item plays only while it is in the play queue.
    void addToPlayQueue();
    void removeFromPlayQueue();

    [[nodiscard]] float rate() const;
    void setRate(float rate);
    /// By frames, back for a negative count, and never past the item's end times.
    void step(int count);
    void setActionAtEnd(ActionAtEnd action);
    /// For a stream offered at several bit rates: whether it follows the network's throughput.
    void setAutoSwitchesStreamQuality(bool switches) { _item->setSwitchesStreamQuality(switches); }

    [[nodiscard]] float volume() const;
    void setVolume(float volume);
    /// An empty identifier is the default device.
    Errstat setAudioDeviceUID(std::string_view identifier);

    /// No video is decoded without one.
    void setVisualContext(const std::shared_ptr<OxilVisualContext>& visualContext);
    [[nodiscard]] FrameStatistics frameStatistics() const;

    /// Announces the subtitle that is showing again, for an observer who missed it.
    void repeatSubtitle();
    void setPostsClosedCaptionCommands(bool posts) { _postsClosedCaptionCommands = posts; }

private:
    OxilPlayer();

    // These run on the queue.
    void announce(std::string_view name, Dictionary userInfo = {});
    void announceSubtitle(const OxilSubtitleSample& subtitle);
    void didReachSample(const TimedSample& sample);
    void didReachSubtitle(OxilSubtitleSample subtitle);
    void didReachCaptions(const TimedSample& sample);

    const std::shared_ptr<DispatchQueue> _queue = DispatchQueue::serial("org.lumavex.oxil");
    std::shared_ptr<OxilPlaybackItem> _item;
    std::atomic<bool> _isInPlayQueue = false;
    std::atomic<bool> _postsClosedCaptionCommands = false;

    // Only the queue uses these.
    OxilSubtitleSample _subtitle;
    Line21Decoder _captionDecoder;
};

} // namespace lumavex
