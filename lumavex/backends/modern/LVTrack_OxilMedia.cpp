/*
 * Presents one track of a movie's playback item as an LVTrack. initWithTrackID() hands out a
 * shared helper per track, which the movie helper remembers only weakly. The queries don't keep
 * the engine's track but look it up by its ID each time, through track() or the narrower
 * storedTrack() and alternateTrack(), and answer with 0 or an empty value when there is none.
 */
#include <lumavex/backends/modern/LVTrack_OxilMedia.h>

#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/MetadataItems.h>

namespace lumavex {
namespace {

LVTrack_OxilMedia::Text unlessEmpty(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

LVTrack_OxilMedia::LVTrack_OxilMedia(
    TrackID trackID, std::shared_ptr<LVMovie> movie, std::shared_ptr<LVMovie_OxilMedia> movieHelper)
    : _trackID(trackID)
    , _lvMovie(std::move(movie))
    , _movieHelper(std::move(movieHelper))
{
}

std::shared_ptr<LVTrack_OxilMedia> LVTrack_OxilMedia::initWithTrackID(
    std::int32_t trackID, const std::shared_ptr<LVMovie>& movie, std::shared_ptr<ZKError>* error)
{
    if (trackID == 0)
        return failWith(error, LVErrorFromErrstat(errInvalidArgument));
    // The cast gives null for a movie that another backend plays, and the request then fails as an
    // invalid track.
    auto movieHelper = movie ? std::dynamic_pointer_cast<LVMovie_OxilMedia>(movie->mediaHelper()) : nullptr;
    auto item = movieHelper ? movieHelper->oxilPlaybackItem() : nullptr;
    if (!item)
        return failWith(error, LVErrorFromErrstat(errInvalidTrack));
    if (!item->movie()->track(TrackID(trackID)))
        return nullptr;

    // The slot is a reference to the movie helper's own weak pointer, so assigning to it below
    // registers the new helper. Once the last user lets go of a helper, the slot expires and the
    // next request builds another.
    auto& slot = movieHelper->trackHelperSlot(trackID);
    auto helper = slot.lock();
    if (!helper)
        slot = helper = std::shared_ptr<LVTrack_OxilMedia>(new LVTrack_OxilMedia(TrackID(trackID), movie, movieHelper));
    return helper;
}

// The engine's track

std::shared_ptr<OxilPlaybackItem> LVTrack_OxilMedia::item() const { return _movieHelper->oxilPlaybackItem(); }

LVTrack_OxilMedia::TrackRef LVTrack_OxilMedia::track() const
{
    auto playbackItem = item();
    auto movie = playbackItem ? playbackItem->movie() : nullptr;
    const Track* found = movie ? movie->track(_trackID) : nullptr;
    // The reference points at the track but shares ownership of the movie that contains it, so the
    // track stays valid if the item lets go of that movie.
    return found ? TrackRef(movie, found) : nullptr;
}

// Finds nothing while the movie is streaming, so timeScale() and volume() then give 0, matrix() a
// default record and metadata() a default set.
LVTrack_OxilMedia::TrackRef LVTrack_OxilMedia::storedTrack() const
{
    return _movieHelper->isStreaming() ? nullptr : track();
}

// Finds the track only if it belongs to a group of alternates. For others the language queries
// give nothing and displayNameShort() falls back on a default name.
LVTrack_OxilMedia::TrackRef LVTrack_OxilMedia::alternateTrack() const
{
    auto playbackItem = item();
    return playbackItem && !playbackItem->alternates().groupOf(_trackID).empty() ? track() : nullptr;
}

double LVTrack_OxilMedia::bytesPerSecond() const
{
    auto found = track();
    return found ? found->media->bytesPerSecond() : 0;
}

std::int64_t LVTrack_OxilMedia::streamingBitsPerSecond()
{
    // Only a stream has such a rate: 16000 bytes per second give 128000 bits, and a stored movie
    // gives 0.
    return _movieHelper->isStreaming() ? saturatingCast<std::int64_t>(bytesPerSecond() * 8) : 0;
}

std::int64_t LVTrack_OxilMedia::timeScale()
{
    auto found = storedTrack();
    return found ? found->media->timescale() : 0;
}

LVTime LVTrack_OxilMedia::frameStartTime(LVTime) { return LVMakeTime(0, _movieHelper->timeScale()); }

DWSize LVTrack_OxilMedia::naturalSize()
{
    auto found = track();
    return found ? found->size : DWSize();
}

MatrixRecord LVTrack_OxilMedia::matrix()
{
    auto found = storedTrack();
    // The bytes of the engine's matrix are taken over as they are. This compiles only while both
    // types have the same size and are trivially copyable.
    return found ? std::bit_cast<MatrixRecord>(found->matrix) : MatrixRecord();
}

float LVTrack_OxilMedia::floatFrameRate()
{
    auto found = track();
    return found ? float(found->frameRate()) : 0;
}

float LVTrack_OxilMedia::volume()
{
    auto found = storedTrack();
    return found ? found->volume : 0;
}

// Alternates

bool LVTrack_OxilMedia::isEnabled()
{
    auto found = track();
    return found && found->isEnabled;
}

void LVTrack_OxilMedia::setEnabled(bool isEnabled)
{
    // Enabling means choosing this track among its alternates; a call with false leaves the choice
    // as it is.
    if (auto playbackItem = item(); playbackItem && isEnabled)
        playbackItem->chooseAlternate(_trackID);
}

std::shared_ptr<LVTrack> LVTrack_OxilMedia::alternate()
{
    auto playbackItem = item();
    auto group = playbackItem ? playbackItem->alternates().groupOf(_trackID) : std::vector<TrackID>();
    if (group.empty())
        return nullptr;
    // The group is walked as a ring: in {3, 5, 8}, track 3 leads to 5 and track 8 back to 3, while
    // a track alone in its group leads to itself. This relies on groupOf() listing the track asked
    // about, since nothing may be advanced past the end.
    auto next = std::next(std::ranges::find(group, _trackID));
    return _movieHelper->trackByID(next == group.end() ? group.front() : *next);
}

std::shared_ptr<LVTrack> LVTrack_OxilMedia::chapterlist() { return _movieHelper->chapterTrack(); }

std::shared_ptr<LVTrack> LVTrack_OxilMedia::referenceByType(Tetrakind type, std::int64_t)
{
    return type == TrackReference::chapters ? chapterlist() : nullptr;
}

bool LVTrack_OxilMedia::isExcludedFromAutoSelection()
{
    auto found = alternateTrack();
    return found && OxilIsExcludedFromAutoSelection(*found);
}

LVTrack_OxilMedia::Text LVTrack_OxilMedia::isoLanguageCodeAsString()
{
    auto found = alternateTrack();
    return found ? Text(found->language) : std::nullopt;
}

std::int64_t LVTrack_OxilMedia::isoLanguageCode()
{
    auto language = isoLanguageCodeAsString();
    // The shift frees the lowest byte for a space, so the three letters of "eng" fill a
    // four-character code as 'eng '.
    return language ? Tetrakind(LVTetrakindForString(*language) << 8 | ' ') : 0;
}

LVTrack_OxilMedia::Text LVTrack_OxilMedia::extendedLanguageTagString()
{
    auto found = alternateTrack();
    // An engine track without an extended tag holds an empty string, which is reported as no tag.
    return found ? unlessEmpty(found->extendedLanguage) : std::nullopt;
}

// Names and metadata

LVTrack_OxilMedia::Text LVTrack_OxilMedia::displayNameShort()
{
    constexpr std::pair<Tetrakind, std::string_view> defaultNames[] = {
        {kTLMediaType_ClosedCaption, "LVClosedCaptionTrackDefaultName"},
        {kTLMediaType_Subtitle, "LVSubtitleTrackDefaultName"},
        {kTLMediaType_Audio, "LVSoundTrackDefaultName"},
        {kTLMediaType_Text, "LVTextTrackDefaultName"},
        {kTLMediaType_Video, "LVVideoTrackDefaultName"},
    };
    auto found = alternateTrack();
    // A name stored in the track's user data goes first, then the default for its media type, and
    // last the general one.
    if (auto name = found ? found->metadata.userDataText(trackNameUserDataType) : std::nullopt)
        return name;
    for (auto [type, key] : defaultNames) {
        if (type == oxilMediaType())
            return LVLocalizedStringFromKey(key);
    }
    return LVLocalizedStringFromKey("LVTrackDefaultName");
}

MetadataItems LVTrack_OxilMedia::metadata() const
{
    auto found = storedTrack();
    if (!found)
        return {};
    // The set is built anew on each call from the track's keyed and user data lists, and is read
    // by the rules for a movie file.
    return MetadataItems(OxilMetadataLists(
        {.keyed = found->metadata.keyed, .userData = found->metadata.userData}, OpenedMovie::movieFile));
}

std::vector<std::string> LVTrack_OxilMedia::availableMetadataFormats() { return metadata().formats(); }
LVTrack_OxilMedia::Items LVTrack_OxilMedia::metadataForFormat(std::string_view format)
{
    return metadata().itemsForFormat(format);
}

LVTrack_OxilMedia::Items LVTrack_OxilMedia::commonMetadata()
{
    Items items = metadata().commonItems();
    // Items that don't suit the user are left out here, a filter that metadataForFormat() doesn't
    // apply.
    std::erase_if(items, [](const auto& item) { return !MetadataItems::suitsUser(*item); });
    return items;
}

} // namespace lumavex
