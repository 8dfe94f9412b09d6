/*
 * Passes callers' wishes on to the item's engine, and what the engine reports on to observers as
 * notifications. Calls go to the engine directly on the caller's thread, and have no effect on
 * playing while there is none. Events take the other way over the serial queue, which puts them in
 * order and lets `_subtitle` and `_captionDecoder` do without a lock. Frames take neither path:
 * they go to the visual context through the receiver set for it.
 */
#include <lumavex/platform/oxil/OxilPlayer.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/oxil/OxilTimedMetadata.h>

namespace lumavex {

// The callback may hold a plain `this` because the decoder is a member and can't outlive the
// player. It needs `_item`, which create() fills in only later, so nothing may be decoded during
// construction.
OxilPlayer::OxilPlayer()
    : _captionDecoder([this](OxilCaptionCommand command, const OxilCaptionCommandData& data) {
        announce(kOxilPlayerNotification_ClosedCaptionCommand,
            {{kOxilPlayerParameter_CaptionCommand, command}, {kOxilPlayerParameter_CaptionCommandData, data.bytes()}});
    })
{
}

std::shared_ptr<OxilPlayer> OxilPlayer::create(OxilPlaybackItem::Source source)
{
    std::shared_ptr<OxilPlayer> player(new OxilPlayer);
    // The item keeps these handlers and the player owns the item, so a strong reference here would
    // be a cycle that frees neither.
    auto onQueue = [&](auto handler) { return performingOn(player->_queue, weakly(player.get(), handler)); };
    Player::Events events {
        .rateDidChange = onQueue([](OxilPlayer& self, double rate) {
            self.announce(kOxilPlayerNotification_RateDidChange, {{kOxilPlayerParameter_Rate, float(rate)}});
        }),
        .didReachSample = onQueue(&OxilPlayer::didReachSample),
    };
    // Item and player share one queue, so their notifications keep a common order.
    player->_item.reset(new OxilPlaybackItem(std::move(source), player->_queue, std::move(events)));
    return player;
}

void OxilPlayer::announce(std::string_view name, Dictionary userInfo)
{
    // Work queued before the item was invalidated may still run afterwards, so the test is made at
    // the moment of posting.
    if (!_item->_lifetime.stop_requested())
        ZKNotificationCenter::defaultCenter().postNotificationName(name, shared(this), std::move(userInfo));
}

void OxilPlayer::addToPlayQueue()
{
    // The exchange lets only the call that changes the state tell the item, even if several
    // threads call at once.
    if (!_isInPlayQueue.exchange(true))
        _item->setInPlayQueue(true);
}

void OxilPlayer::removeFromPlayQueue()
{
    // Must come before the flag is cleared, because setRate() ignores every call, even for 0, when
    // the player isn't in the play queue.
    setRate(0);
    if (_isInPlayQueue.exchange(false))
        _item->setInPlayQueue(false);
}

float OxilPlayer::rate() const
{
    auto engine = _item->engine();
    return engine ? float(engine->rate()) : 0;
}

void OxilPlayer::setRate(float rate)
{
    if (auto engine = _item->engine(); engine && _isInPlayQueue)
        engine->setRate(rate);
}

void OxilPlayer::step(int count)
{
    if (auto engine = _item->engine())
        engine->step(count);
}

void OxilPlayer::setActionAtEnd(ActionAtEnd action)
{
    if (auto engine = _item->engine())
        engine->setActionAtEnd(action);
}

float OxilPlayer::volume() const
{
    auto engine = _item->engine();
    return (engine ? engine->soundSettings() : SoundSettings()).volume;
}

void OxilPlayer::setVolume(float volume)
{
    // A negative volume counts as 0, so -1 on a muted player changes nothing and isn't announced.
    // std::max passes NaN through here, and the finiteness test below turns it away along with
    // infinity.
    volume = std::max(volume, 0.0f);
    if (!std::isfinite(volume) || volume == this->volume())
        return;
    // Announced only when the engine has taken the change, and from the queue like the other
    // notifications.
    if (_item->changeSoundSettings([&](SoundSettings& settings) { settings.volume = volume; }) == noErr)
        _queue->async(weakly(this, [](OxilPlayer& self) { self.announce(kOxilPlayerNotification_VolumeDidChange); }));
}

Errstat OxilPlayer::setAudioDeviceUID(std::string_view identifier)
{
    auto engine = _item->engine();
    return engine ? engine->setSoundDevice(std::string(identifier)) : errUnsupported;
}

void OxilPlayer::setVisualContext(const std::shared_ptr<OxilVisualContext>& visualContext)
{
    // Without a visual context the receiver stays empty, and setting it replaces the one before.
    // Otherwise its functions share ownership of the context for as long as the receiver is kept.
    FrameReceiver receiver;
    if (visualContext) {
        receiver.flush = [visualContext] { visualContext->flush(); };
        // The frame's host time stays here: the visual context keeps images by movie time, and the image
        // provider times each again through the movie's timebase, which a rate change or a seek may move.
        receiver.show = [visualContext](const ScheduledFrame& frame) {
            visualContext->enqueueImage(
                {frame.pixels}, frame.dueTime, frame.isStill ? OxilVisualContext::ShowAtOnce : std::uint32_t());
        };
    }
    if (auto engine = _item->engine())
        engine->setFrameReceiver(std::move(receiver));
}

FrameStatistics OxilPlayer::frameStatistics() const
{
    auto engine = _item->engine();
    return engine ? engine->frameStatistics() : FrameStatistics();
}

// Subtitles, captions and timed metadata

void OxilPlayer::didReachSample(const TimedSample& sample)
{
    const auto& buffer = sample.buffer;
    // A subtitle sample without data still counts: it becomes an empty subtitle, which ends the
    // one showing. Metadata without data is passed over.
    if (sample.mediaType == kTLMediaType_Subtitle) {
        didReachSubtitle(buffer ? OxilSubtitleSample::decode(*buffer->format, buffer->data.contiguous().bytes())
                                : OxilSubtitleSample());
    } else if (sample.mediaType == kTLMediaType_ClosedCaption) {
        didReachCaptions(sample);
    } else if (sample.mediaType == kTLMediaType_Metadata && buffer) {
        if (Array values = OxilTimedMetadataValues(*buffer->format, buffer->data.contiguous()); !values.empty())
            announce(
                kOxilPlayerNotification_TimedMetadata, {{kOxilPlayerTimedMetadataNotificationKey_ValueArray, values}});
    }
}

void OxilPlayer::didReachSubtitle(OxilSubtitleSample subtitle)
{
    // A forced subtitle followed by an unforced one gives two notifications: null content marked
    // forced, then the new one marked unforced. Between two of the same kind only the new one is
    // announced, and it takes the old one's place.
    OxilSubtitleSample old = std::exchange(_subtitle, std::move(subtitle));
    // Whoever is told only of forced subtitles must still hear when one ends.
    if (old.content && (!_subtitle.content || (old.isForced && !_subtitle.isForced)))
        announceSubtitle({nullptr, old.isForced});
    if (_subtitle.content)
        announceSubtitle(_subtitle);
}

void OxilPlayer::repeatSubtitle()
{
    // `_subtitle` belongs to the queue, so it is read there, after any samples already waiting.
    _queue->async(weakly(this, [](OxilPlayer& self) {
        if (self._subtitle.content)
            self.announceSubtitle(self._subtitle);
    }));
}

void OxilPlayer::announceSubtitle(const OxilSubtitleSample& subtitle)
{
    announce(kOxilPlayerNotification_SubtitleChanged,
        {{kOxilPlayerParameter_SubtitleContent, subtitle.content},
            {kOxilPlayerParameter_SubtitleIsForced, subtitle.isForced}});
}

void OxilPlayer::didReachCaptions(const TimedSample& sample)
{
    auto movie = _item->movie();
    // Several caption tracks may deliver samples, but the decoder follows just one; mixing them
    // would garble its state.
    const Track* shown = movie->mainTrack(kTLMediaType_ClosedCaption);
    if (!_postsClosedCaptionCommands || !shown || shown->id != sample.track)
        return;
    // After a jump or a gap, half-finished decoder state doesn't fit the new data. Observers hear
    // InvalidData before any command from this sample, so that they can drop what they have built
    // up, and they hear it even if the sample is empty.
    if (!sample.followsPrevious) {
        _captionDecoder.reset();
        announce(kOxilPlayerNotification_ClosedCaptionCommand,
            {{kOxilPlayerParameter_CaptionCommand, OxilCaptionCommand::InvalidData}});
    }
    if (sample.buffer)
        _captionDecoder.decodeSample(sample.buffer->data.contiguous().bytes());
}

} // namespace lumavex
