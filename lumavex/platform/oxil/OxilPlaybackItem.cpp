/*
 * Opens a movie, gives it to a Player and reports what happens to it as notifications. What was
 * opened, the chosen alternates and the chapter texts form a Contents, which is published together
 * with the engine under _mutex. Readers take a shared pointer to it and work without the lock; a
 * change of alternates publishes a changed copy. Events and notifications go through _queue with a
 * weak reference to the item, and invalidate ends them by stopping _lifetime. Still pictures have
 * their own reader and their own lock, so that a slow one doesn't hold up the rest.
 */
#include <lumavex/platform/oxil/OxilPlaybackItem.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/oxil/OxilDiskCache.h>
#include <lumavex/platform/playback/Timeline.h>

namespace lumavex {

OxilPlaybackItem::OxilPlaybackItem(Source source, std::shared_ptr<DispatchQueue> queue, Player::Events playerEvents)
    : _source(std::move(source))
    , _queue(std::move(queue))
    , _playerEvents(std::move(playerEvents))
{
}

Errstat OxilPlaybackItem::load()
{
    ByteSource::Cancellation untilInvalidated(_lifetime.get_token());
    std::shared_ptr<ZKError> error;
    auto opened = open(&error);
    if (!opened) {
        // The caller gets the status at once, while observers hear of it later on the queue,
        // unless the item has been invalidated by then.
        _queue->async(weakly(this, [status = error->status()](OxilPlaybackItem& self) {
            self.announce(kOxilPlaybackItemNotification_FailedToBecomeReadyForInspection,
                {{kOxilPlaybackItemParameter_Result, status}});
        }));
        return error->status();
    }

    auto loaded = std::make_shared<Contents>(Contents {*opened, OxilAlternates(opened->composition)});
    loaded->opened.composition = loaded->alternates.applyingTo(opened->composition);
    // The chapter texts of all chapter tracks are read now, so that choosing another one later
    // takes no reading.
    for (const Track* track : chapterTracks(opened->composition))
        loaded->chaptersByTrack[track->id] = textsOfTrack(*track);
    auto player = std::make_shared<Player>(loaded->opened.composition, engineEvents());

    {
        std::scoped_lock lock(_mutex);
        // invalidate requests the stop before it takes this lock. So either the stop is seen here
        // and nothing is published, or invalidate comes after and finds the engine to silence.
        if (_lifetime.stop_requested())
            return errCancelled;
        _contents = loaded;
        _engine = player;
        post(kOxilPlaybackItemNotification_TimebaseChanged);
        post(kOxilPlaybackItemNotification_SeekableRangeChanged);
        // Progress may have been reported while the movie was still being opened, before _contents
        // held it, so the handler is queued once more.
        _queue->async(weakly(this, &OxilPlaybackItem::downloadDidProgress));
    }
    setSwitchesStreamQuality(_switchesStreamQuality);
    return noErr;
}

std::optional<OpenedMovie> OxilPlaybackItem::open(std::shared_ptr<ZKError>* error)
{
    // A movie that was opened beforehand is taken as it is, without network options or disk cache.
    if (_source.opened)
        return *_source.opened;
    OpenOptions options;
    options.network.didProgress = performingOn(_queue, weakly(this, &OxilPlaybackItem::downloadDidProgress));
    auto bytes = ByteSource::withURL(_source.url, options.network, error);
    if (!bytes)
        return std::nullopt;
    // After a redirection, the movie belongs to the site that really sent it.
    options.allowsReference = _source.securityPolicy.referenceCheck(bytes->url().value_or(_source.url));
    // The server has to be asked first even when there is a copy, since the copy is checked
    // against the length and beginning that it sends.
    auto cached = bytes->isRemote() && _source.usesDiskCache ? OxilDiskCache::sharedCache().copyOf(*bytes) : nullptr;
    return openMovie(cached ? cached : bytes, options, error);
}

Player::Events OxilPlaybackItem::engineEvents()
{
    auto onQueue = [this](auto handler) { return performingOn(_queue, weakly(this, handler)); };
    // The caller's handlers are kept except for the four set below, which replace any that the
    // caller gave. The references are weak because the item owns the player that holds these
    // handlers.
    Player::Events events = _playerEvents;
    events.timeDidJump = onQueue(&OxilPlaybackItem::timeDidJump);
    events.stallDidChange = onQueue(&OxilPlaybackItem::stallDidChange);
    events.didReachEnd
        = onQueue([](OxilPlaybackItem& self) { self.announce(kOxilPlaybackItemNotification_DidPlayToTheEnd); });
    events.didFail
        = onQueue([](OxilPlaybackItem& self, const std::shared_ptr<ZKError>& error) { self.announceFailure(*error); });
    return events;
}

void OxilPlaybackItem::invalidate()
{
    _lifetime.request_stop();
    std::unique_lock lock(_mutex);
    // Empty contents take the place of the old ones, so that readers needn't test for null. The
    // old ones are held in a local, so that they aren't destroyed under the lock.
    auto oldContents = std::exchange(_contents, std::make_shared<Contents>());
    auto player = std::exchange(_engine, nullptr);
    lock.unlock();

    // Another thread may hold the player for a moment longer.
    if (player) {
        player->setFrameReceiver({});
        player->setRate(0);
    }
    // copyImageAtTime holds this lock for its whole run, so this waits for a picture in progress;
    // the stop requested above is there to cut its reading short.
    std::scoped_lock stillsLock(_stillsMutex);
    _stillsReader = nullptr;
}

std::shared_ptr<const OxilPlaybackItem::Contents> OxilPlaybackItem::contents() const
{
    // The lock covers just the copying of the pointer. Published contents must not be modified, as
    // others may be reading them.
    std::scoped_lock lock(_mutex);
    return _contents;
}

std::shared_ptr<Player> OxilPlaybackItem::engine() const
{
    std::scoped_lock lock(_mutex);
    return _engine;
}

void OxilPlaybackItem::post(std::string_view name)
{
    _queue->async(weakly(this, [name](OxilPlaybackItem& self) { self.announce(name); }));
}

void OxilPlaybackItem::announce(std::string_view name, Dictionary userInfo)
{
    // Handlers queued before invalidate may still run after it, and this test keeps them silent.
    if (!_lifetime.stop_requested())
        ZKNotificationCenter::defaultCenter().postNotificationName(name, shared(this), std::move(userInfo));
}

// What it holds

std::shared_ptr<const Composition> OxilPlaybackItem::movie() const
{
    auto now = contents();
    // The pointer is to the composition but shares ownership of the whole Contents, which stays
    // alive as long as the caller keeps it.
    return {now, &now->opened.composition};
}

TLTime OxilPlaybackItem::duration() const
{
    auto now = contents();
    return now->opened.isLive ? kTLTimeIndefinite : now->opened.composition.duration();
}

std::vector<OxilMetadataList> OxilPlaybackItem::metadata() const
{
    auto now = contents();
    return OxilMetadataLists(now->opened.composition.metadata, now->opened.container);
}

std::vector<TimedText> OxilPlaybackItem::chapters() const
{
    auto now = contents();
    // Without a chapter track the chosen ID is 0, the lookup finds nothing and the list is empty.
    auto found = now->chaptersByTrack.find(now->alternates.chosen(OxilAlternateType::ChapterName));
    return found == now->chaptersByTrack.end() ? std::vector<TimedText>() : found->second;
}

OxilAlternates OxilPlaybackItem::alternates() const { return contents()->alternates; }

void OxilPlaybackItem::chooseAlternate(TrackID track)
{
    // The lock is held from the copy to the publishing, so that two choices made at once don't
    // undo each other.
    std::unique_lock lock(_mutex);
    auto next = std::make_shared<Contents>(*_contents);
    if (!next->alternates.choose(track))
        return;
    next->opened.composition = next->alternates.applyingTo(next->opened.composition);
    _contents = next;
    auto player = _engine;
    lock.unlock();
    // Chapter names aren't part of what the engine plays, so a chapter track needs just a
    // notification. Sound and subtitles need the new composition.
    if (next->chaptersByTrack.contains(track))
        post(kOxilPlayerNotification_ChapterNameChanged);
    else
        player->setComposition(next->opened.composition);
}

// Time

std::shared_ptr<TLTimebase> OxilPlaybackItem::timebase() const
{
    auto player = engine();
    return player ? player->timebase() : nullptr;
}

TLTime OxilPlaybackItem::currentTime() const
{
    auto player = engine();
    return player ? player->time() : kTLTimeZero;
}

void OxilPlaybackItem::setCurrentTime(TLTime time)
{
    if (auto player = engine())
        player->seek(time);
}

void OxilPlaybackItem::setCurrentTimeWithinRange(TLTime time, TLTime earliest, TLTime latest)
{
    if (auto player = engine())
        player->seek(time, earliest, latest);
}

std::optional<TLTime> OxilPlaybackItem::keyframeTime(TLTime time) const
{
    // Gives nothing for an indefinite or invalid time, nor before loading or after invalidation.
    return time.isNumeric() && engine() ? std::optional(keyFrameTimeAtOrBefore(*movie(), time)) : std::nullopt;
}

OxilPlaybackItem::EndTimes OxilPlaybackItem::endTimes() const
{
    std::scoped_lock lock(_mutex);
    return _endTimes;
}

void OxilPlaybackItem::setEndTimes(EndTimes times)
{
    // engine() takes _mutex itself, so it is called before the lock below. Without an engine the
    // times are dropped, not kept for later.
    if (auto player = engine()) {
        player->setEndTimes(times.reverse, times.forward);
        std::scoped_lock lock(_mutex);
        _endTimes = times;
    }
}

// Pictures

DWSize OxilPlaybackItem::dimensions() const { return VideoReader::sizeOf(*movie(), apertureMode()); }

ApertureMode OxilPlaybackItem::apertureMode() const
{
    auto player = engine();
    return (player ? player->videoSettings() : VideoSettings()).apertureMode;
}

void OxilPlaybackItem::setApertureMode(ApertureMode mode)
{
    // The sizes are compared, not the modes: two modes that give the same size cause no
    // notification.
    DWSize before = dimensions();
    if (auto player = engine())
        player->setVideoSettings({.apertureMode = mode});
    if (dimensions() != before)
        post(kOxilPlaybackItemNotification_DimensionsChanged);
}

OxilPlaybackItem::Image OxilPlaybackItem::copyImageAtTime(TLTime time, DWSize largestSize, bool acceptsKeyframe)
{
    std::scoped_lock lock(_stillsMutex);
    ByteSource::Cancellation untilInvalidated(_lifetime.get_token());
    auto composition = movie();
    VideoSettings settings {.apertureMode = apertureMode()};
    // The reader is kept between calls and given the current movie and settings each time, as
    // either may have changed.
    if (_stillsReader)
        _stillsReader->setComposition(*composition, settings);
    else
        _stillsReader = std::make_unique<VideoReader>(*composition, settings, VideoReader::Purpose::Stills);

    DWSize size = _stillsReader->size();
    if (!size.isEmpty() && !largestSize.isEmpty()) {
        // The picture keeps its shape and is not enlarged. For 1920 by 1080 within 640 by 640 the
        // scale is the least of 0.333, 0.593 and 1, giving 640 by 360. A side that rounds to 0
        // becomes 1: 1000 by 2 within 100 by 100 gives 100 by 1.
        double scale = std::min({largestSize.width / size.width, largestSize.height / size.height, 1.0});
        size = {std::max(std::round(size.width * scale), 1.0), std::max(std::round(size.height * scale), 1.0)};
    }
    std::shared_ptr<ZKError> error;
    auto frame = _stillsReader->imageAt(
        acceptsKeyframe ? keyFrameTimeAtOrBefore(*composition, time) : time, kPXPixelFormatType_32BGRA, size, &error);
    if (!frame)
        return {.status = error->status(), .reason = error};
    // The time returned is the start of the frame found, which can lie before the time asked for.
    return {noErr, frame->pixels, frame->range.start};
}

// Sound

Errstat OxilPlaybackItem::changeSoundSettings(const std::function<void(SoundSettings&)>& change)
{
    // Under the lock, so that changes to different settings don't undo each other.
    std::scoped_lock lock(_mutex);
    if (!_engine)
        return errUnsupported;
    // `change` edits a copy of all the settings, so those it leaves alone keep their values. It
    // runs under _mutex and so must not call methods of the item that lock it.
    SoundSettings settings = _engine->soundSettings();
    change(settings);
    _engine->setSoundSettings(settings);
    return noErr;
}

void OxilPlaybackItem::setKeepsPitch(bool keepsPitch)
{
    // Without an engine (not loaded yet, or failed) there is no sound whose pitch to keep, and no caller to tell.
    std::ignore = changeSoundSettings([&](SoundSettings& settings) { settings.keepsPitch = keepsPitch; });
}

std::vector<std::uint8_t> OxilPlaybackItem::audioDeviceChannelMap() const
{
    auto player = engine();
    return player ? player->channelMap() : std::vector<std::uint8_t>();
}

Errstat OxilPlaybackItem::setAudioDeviceChannelMap(std::vector<std::uint8_t> map)
{
    // The map replaces the whole earlier one. Without an engine it is not stored, and the caller
    // gets errUnsupported.
    return changeSoundSettings([&](SoundSettings& settings) { settings.channelMap = std::move(map); });
}

} // namespace lumavex
