/*
 * Looks up tracks and chapters of the playback item and follows chapter changes during play.
 * Engine tracks become LVTrack objects by their ID through trackByID(). Chapters are read from the
 * item anew on each call, and observeChapters() hands their start times to an occasional caller,
 * whose block compares the current chapter with _mostRecentlySetChapterIndex and posts a
 * notification if they differ. That field counts from 0, whereas setCurrentChapterIndex() and
 * currentChapterIndex() count from 1.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/backends/modern/LVMovie_OxilMedia_OccasionalCaller.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>

namespace lumavex {
namespace {

// The signed 64-bit index lets callers subtract 1 from a number that counts from 1 without a test
// of their own: 0 turns into -1 and finds nothing.
template <class T>
std::optional<T> elementAt(const std::vector<T>& elements, std::int64_t index)
{
    return index >= 0 && index < std::ssize(elements) ? std::optional(elements[index]) : std::nullopt;
}

} // namespace

// Tracks

LVMovie_OxilMedia::Tracks LVMovie_OxilMedia::tracksMatching(std::optional<std::string_view> mediaType, bool onlyEnabled)
{
    auto item = oxilPlaybackItem();
    if (!item)
        return {};
    Tracks found;
    for (auto movie = item->movie(); const Track& track : movie->tracks) {
        if ((!mediaType || LVStringForTetrakind(track.type()) == *mediaType) && (!onlyEnabled || track.isEnabled))
            found.push_back(trackByID(track.id));
    }
    // A track for which trackByID() gave null is dropped, so callers get usable elements only, and
    // perhaps fewer than trackCount() says.
    std::erase(found, nullptr);
    return found;
}

int LVMovie_OxilMedia::trackCount()
{
    auto item = oxilPlaybackItem();
    return item ? int(item->movie()->tracks.size()) : 0;
}

std::shared_ptr<LVTrack> LVMovie_OxilMedia::trackAtIndex(int index)
{
    return elementAt(tracks(), index).value_or(nullptr);
}
std::shared_ptr<LVTrack> LVMovie_OxilMedia::trackByID(std::int64_t trackID)
{
    return LVTrack::trackWithTrackID(trackID, lvMovie());
}

std::shared_ptr<LVTrack> LVMovie_OxilMedia::trackByIndexAndType(
    std::int64_t index, Tetrakind mediaType, std::int64_t flags)
{
    constexpr std::int64_t byMediaType = 1;
    constexpr std::int64_t onlyEnabled = 4;
    // Only lookups by media type are answered, and the index counts from 1. Flags of 5 and an
    // index of 2 ask for the second enabled track of the type.
    if (!(flags & byMediaType) || index < 1)
        return nullptr;
    return elementAt(tracksMatching(LVStringForTetrakind(mediaType), flags & onlyEnabled), index - 1).value_or(nullptr);
}

bool LVMovie_OxilMedia::_hasEnabledTrackOfType(Tetrakind type) const
{
    auto item = loadedItem();
    return item && std::ranges::any_of(item->movie()->tracks, [&](const Track& track) {
        return track.isEnabled && track.type() == type;
    });
}

float LVMovie_OxilMedia::staticFrameRate()
{
    auto item = oxilPlaybackItem();
    return item && hasVideo() ? float(item->movie()->mainTrack(kTLMediaType_Video)->frameRate()) : 0;
}

std::int64_t LVMovie_OxilMedia::timeScale()
{
    constexpr std::int64_t usualScale = 30000;
    auto item = oxilPlaybackItem();
    // Only a movie with sound and no picture takes its scale from the sample rate, so that one
    // unit of time is one sample. The search below relies on hasAudio() for a track to find.
    if (!item || !hasAudio() || hasVideo())
        return usualScale;
    auto movie = item->movie();
    const Track& sound = *std::ranges::find(movie->tracks, kTLMediaType_Audio, &Track::type);
    // Adding 0.5 rounds to the nearest whole rate: 22254.54 becomes 22255. A rate of 0 stays 0 and
    // leads to the usual scale.
    auto sampleRate = saturatingCast<std::int64_t>(sound.media->format()->audio.stream.mSampleRate + 0.5);
    return sampleRate > 0 ? sampleRate : usualScale;
}

// Chapters

std::vector<TimedText> LVMovie_OxilMedia::engineChapters() const
{
    auto item = loadedItem();
    return item ? item->chapters() : std::vector<TimedText>();
}

std::vector<Dictionary> LVMovie_OxilMedia::chapters()
{
    std::vector<Dictionary> described;
    for (const TimedText& chapter : engineChapters())
        described.push_back(
            {{LVMovieChapterName, chapter.text}, {LVMovieChapterStartTime, LVTimeFromOxilTime(chapter.range.start)}});
    return described;
}

LVTime LVMovie_OxilMedia::startTimeOfChapter(std::int64_t index)
{
    auto chapter = elementAt(engineChapters(), index);
    return chapter ? LVTimeFromOxilTime(chapter->range.start) : LVZeroTime;
}

std::int64_t LVMovie_OxilMedia::chapterIndexForTime(LVTime time)
{
    auto item = loadedItem();
    TLTime moment = LVTimeToOxilTime(time);
    if (!item || moment >= item->duration())
        return 0;
    auto all = item->chapters();
    // This finds the first chapter that starts after the moment; the one before it is the answer.
    // With starts at 0, 10 and 20 s, 10 s gives index 1. The search needs the chapters in order of
    // their starts, and a moment before the first one gives 0.
    auto later
        = std::ranges::upper_bound(all, moment, {}, [](const TimedText& chapter) { return chapter.range.start; });
    return std::max<std::int64_t>(later - all.begin() - 1, 0);
}

void LVMovie_OxilMedia::setCurrentChapterIndex(std::uint32_t index)
{
    if (index == 0)
        return;
    // The index is noted before the seek, so that _checkForChapterChanges() finds it unchanged and
    // posts nothing for a jump the caller asked for.
    _mostRecentlySetChapterIndex = index - 1;
    setCurrentTime(startTimeOfChapter(index - 1));
}

LVMovie_OxilMedia::Text LVMovie_OxilMedia::currentChapterName()
{
    auto chapter = elementAt(engineChapters(), currentChapterIndex() - 1);
    return chapter ? Text(chapter->text) : std::nullopt;
}

std::shared_ptr<LVTrack> LVMovie_OxilMedia::chapterTrack()
{
    auto item = oxilPlaybackItem();
    return item ? trackByID(item->alternates().chosen(OxilAlternateType::ChapterName)) : nullptr;
}

void LVMovie_OxilMedia::setChapterTrack(const std::shared_ptr<LVTrack>& track)
{
    if (auto item = oxilPlaybackItem(); item && track && track->movie() == lvMovie()) {
        item->chooseAlternate(TrackID(track->trackID()));
        // Another chapter track can bring other start times, so the observer is built again.
        observeChapters();
    }
    postMovieNotificationName(LVMovieChapterListDidChangeNotification);
}

void LVMovie_OxilMedia::observeChapters()
{
    std::vector<LVTime> starts;
    for (const TimedText& chapter : engineChapters())
        starts.push_back(LVTimeFromOxilTime(chapter.range.start));

    std::scoped_lock lock(_mutex);
    // Invalidating the old observer takes away its timer and keeps its destructor from complaining
    // in the log.
    if (auto old = std::exchange(_engine.chapterObserver, nullptr))
        old->invalidate();
    // Without chapters there is no observer, as its factory requires at least one time.
    if (_engine.player && !starts.empty()) {
        _engine.chapterObserver
            = LVMovie_OxilMedia_OccasionalCaller::initWithOxilPlaybackItem(_engine.player->playbackItem(), starts,
                DispatchQueue::main(), weakly(this, &LVMovie_OxilMedia::_checkForChapterChanges));
    }
}

void LVMovie_OxilMedia::_checkForChapterChanges()
{
    if (!loadedItem())
        return;
    std::uint32_t index = currentChapterIndex() - 1;
    // The exchange stores and compares in one step, so two checks that overlap can't both announce
    // the same change.
    if (_mostRecentlySetChapterIndex.exchange(index) != index)
        post(LVMovieChapterDidChangeNotification);
}

} // namespace lumavex
