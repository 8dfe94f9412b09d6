/*
 * Forwards questions and changes about tracks, languages, captions, chapters and text to the
 * movie's media helper. Operations that add or remove chapters or add tracks use
 * unrestrictedHelper() with their full names, and no setter here opens a ChangingKey. Two features
 * are built on top of the forwarding: finding tracks whose decoder is missing, by reading the
 * component records the helper reports, and three text searches that share findText and differ in
 * the kind of result they ask for.
 */
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/base/ByteReader.h>

namespace lumavex {
namespace {

/// Whether a list of component descriptions, as the engine reports them, names a decoder.
bool namesDecoder(const Data& components)
{
    // Walks the bytes as consecutive fixed-size records and goes on only while a whole one
    // remains, so a short tail is ignored and an empty list gives false. If a record took 20
    // bytes, 45 bytes would yield two records and leave 5 unread.
    for (ByteReader in(components.bytes()); in.remaining() >= sizeof(ComponentDescription);) {
        // The whole record is read, although only its first four characters are compared, so that
        // the reader stands at the next record for the next round.
        auto type = in.text(sizeof(ComponentDescription)).substr(0, 4);
        if (type == "adec" || type == "imdc" || type == "sdec")
            return true;
    }
    return false;
}

} // namespace

// Tracks

std::vector<std::shared_ptr<LVTrack>> LVMovie::tracks() const { return helper().tracks(); }
std::vector<std::shared_ptr<LVTrack>> LVMovie::tracksOfMediaType(std::string_view mediaType) const
{
    return helper().tracksOfMediaType(mediaType);
}
std::vector<std::shared_ptr<LVTrack>> LVMovie::tracksWithCharacteristic(std::string_view characteristic) const
{
    return helper().tracksWithCharacteristic(characteristic);
}
std::vector<Dictionary> LVMovie::missingComponentsWithOptions(const Dictionary& options) const
{
    return helper().missingComponentsWithOptions(options);
}
std::optional<LVTrackEnumerator> LVMovie::trackEnumerator() const { return helper().trackEnumerator(); }
int LVMovie::trackCount() const { return helper().trackCount(); }
std::shared_ptr<LVTrack> LVMovie::trackAtIndex(int index) const { return helper().trackAtIndex(index); }
std::shared_ptr<LVTrack> LVMovie::trackByID(std::int64_t trackID) const { return helper().trackByID(trackID); }
std::shared_ptr<LVTrack> LVMovie::trackByIndexAndType(std::int64_t index, Tetrakind mediaType, std::int64_t flags) const
{
    return helper().trackByIndexAndType(index, mediaType, flags);
}
bool LVMovie::containsTrackType(Tetrakind mediaType) const { return helper().containsTrackType(mediaType); }
bool LVMovie::hasAudio() const { return helper().hasAudio(); }
bool LVMovie::hasVideo() const { return helper().hasVideo(); }
bool LVMovie::hasTimeCodeTrack() const { return helper().hasTimeCodeTrack(); }
std::shared_ptr<LVTrack> LVMovie::timeCodeTrack() const { return helper().timeCodeTrack(); }
std::optional<std::string> LVMovie::currentTimeCodeForInfoPanel() const
{
    return helper().currentTimeCodeForInfoPanel();
}
std::optional<std::string> LVMovie::timeCodeDurationForInfoPanel() const
{
    return helper().timeCodeDurationForInfoPanel();
}

// Languages, subtitles and captions

bool LVMovie::autoAlternates() const { return helper().autoAlternates(); }
void LVMovie::setAutoAlternates(bool flag) { helper().setAutoAlternates(flag); }
std::shared_ptr<LVTrack> LVMovie::alternateTrack() const { return helper().alternateTrack(); }
std::shared_ptr<LVTrack> LVMovie::subtitlesTrack() const { return helper().subtitlesTrack(); }
std::vector<std::shared_ptr<LVTrack>> LVMovie::alternateTracks() const { return helper().alternateTracks(); }
std::vector<std::shared_ptr<LVTrack>> LVMovie::audioLanguageTracks() const { return helper().audioLanguageTracks(); }
std::vector<std::shared_ptr<LVTrack>> LVMovie::subtitleTracks() const { return helper().subtitleTracks(); }
bool LVMovie::hasLanguages() const { return helper().hasLanguages(); }
std::int64_t LVMovie::language() const { return helper().language(); }
void LVMovie::setLanguage(std::int64_t language) { helper().setLanguage(language); }
void LVMovie::setUsesPreferredLanguage(bool uses)
{
    // Unlike setLanguage and setMovieLanguage, this goes through unrestrictedHelper().
    unrestrictedHelper("setUsesPreferredLanguage:").setUsesPreferredLanguage(uses);
}
void LVMovie::setMovieLanguage(const std::shared_ptr<LVTrack>& track, int flag)
{
    helper().setMovieLanguage(track, flag);
}
void LVMovie::setSubtitles(const std::shared_ptr<LVTrack>& track, int flag) { helper().setSubtitles(track, flag); }
bool LVMovie::hasSubtitles() const { return helper().hasSubtitles(); }
bool LVMovie::areSubtitlesVisible() const { return helper().areSubtitlesVisible(); }
void LVMovie::setSubtitlesVisible(bool flag) { helper().setSubtitlesVisible(flag); }
bool LVMovie::postsNonForcedSubtitleDidChangeNotifications() const
{
    return helper().postsNonForcedSubtitleDidChangeNotifications();
}
void LVMovie::setPostsNonForcedSubtitleDidChangeNotifications(bool flag)
{
    helper().setPostsNonForcedSubtitleDidChangeNotifications(flag);
}
bool LVMovie::hasClosedCaptions() const { return helper().hasClosedCaptions(); }
bool LVMovie::areClosedCaptionsVisible() const { return helper().areClosedCaptionsVisible(); }
void LVMovie::setClosedCaptionsVisible(bool flag) { helper().setClosedCaptionsVisible(flag); }
void LVMovie::setPostsClosedCaptionDidChangeNotifications(bool posts)
{
    helper().setPostsClosedCaptionDidChangeNotifications(posts);
}

// Chapters and text

bool LVMovie::hasChapters() const { return helper().hasChapters(); }
std::int64_t LVMovie::chapterCount() const { return helper().chapterCount(); }
std::vector<Dictionary> LVMovie::chapters() const { return helper().chapters(); }
std::vector<Dictionary> LVMovie::chapterList() const { return helper().chapterList(); }
LVTime LVMovie::startTimeOfChapter(std::int64_t index) const { return helper().startTimeOfChapter(index); }
// The index is signed here, whereas currentChapterIndex is unsigned and so cannot return a
// negative value for "none".
std::int64_t LVMovie::chapterIndexForTime(LVTime time) const { return helper().chapterIndexForTime(time); }
std::uint32_t LVMovie::currentChapterIndex() const { return helper().currentChapterIndex(); }
void LVMovie::setCurrentChapterIndex(std::uint32_t index) { helper().setCurrentChapterIndex(index); }
std::optional<std::string> LVMovie::currentChapterName() const { return helper().currentChapterName(); }
int LVMovie::chapterMode() const { return helper().chapterMode(); }
std::shared_ptr<LVTrack> LVMovie::chapterTrack() const { return helper().chapterTrack(); }
void LVMovie::setChapterTrack(const std::shared_ptr<LVTrack>& track) { helper().setChapterTrack(track); }
bool LVMovie::addChapters(
    const std::vector<Dictionary>& chapters, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // The chapter list is edited through unrestrictedHelper(), while choosing the current chapter
    // or the chapter track uses helper().
    return unrestrictedHelper("addChapters:withAttributes:error:").addChapters(chapters, attributes, error);
}
bool LVMovie::removeChapters() { return unrestrictedHelper("removeChapters").removeChapters(); }
std::shared_ptr<LVTrack> LVMovie::addTextTrack(const std::vector<std::string>& texts,
    const std::vector<LVTimeRange>& ranges, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // Texts and time ranges are passed on as two separate lists; their lengths are not compared
    // here. The same holds for the URLs in addURLTrack.
    return unrestrictedHelper("addTextTrack:atTimeRanges:withAttributes:error:")
        .addTextTrack(texts, ranges, attributes, error);
}
std::shared_ptr<LVTrack> LVMovie::addURLTrack(const std::vector<ZKURL>& urls, const std::vector<LVTimeRange>& ranges,
    const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    return unrestrictedHelper("addURLTrack:atTimeRanges:withAttributes:error:")
        .addURLTrack(urls, ranges, attributes, error);
}
std::int64_t LVMovie::findText(std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset,
    std::int64_t flags, Tetrakind result) const
{
    // The last argument selects what the returned number means: the three wrappers at the end of
    // the file pass "strt", "indx" or "offs" and otherwise hand over the same arguments.
    return helper().findText(text, trackIndex, start, offset, flags, result);
}

// Made of other operations

std::vector<std::shared_ptr<LVTrack>> LVMovie::tracksWithMissingCodec() const
{
    std::vector<std::shared_ptr<LVTrack>> tracks;
    // Asks about all tracks through the options, then keeps the entries whose missing components
    // include a decoder. The result follows the order of the entries, and a track named by two
    // such entries appears twice.
    for (const Dictionary& entry : missingComponentsWithOptions({{"ConsiderAllTracks", true}})) {
        // The track is looked up only for an entry that names a decoder. An ID that matches no
        // track gives null and is skipped, so the list never holds a null pointer.
        if (auto track = namesDecoder(entry["MissingComponents"].dataValue())
                ? trackByID(entry["TrackID"].integerValue())
                : nullptr)
            tracks.push_back(track);
    }
    return tracks;
}

LVTime LVMovie::timeForText(
    std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const
{
    // The number that comes back is a bare start time without a scale, or -1 when nothing was
    // found.
    std::int64_t found = findText(text, trackIndex, start, offset, flags, fourCC("strt"));
    // The current time is borrowed for its time scale, and only its value is replaced. If the
    // movie stands at 900 in scale 600 and the text is found at 1200, the result is 1200 in scale
    // 600, which is 2 s. This relies on findText counting in the scale that currentTime uses.
    LVTime time = currentTime();
    time.timeValue = found;
    // A miss must become LVIndefiniteTime, because -1 put into the value would look like a real
    // time just before zero.
    return found == -1 ? LVIndefiniteTime : time;
}

std::int64_t LVMovie::trackIndexForText(
    std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const
{
    // The number is returned as it comes, so the -1 that timeForText treats as a miss reaches the
    // caller here and in offsetForText. Each wrapper runs its own search, so asking for time,
    // track and offset searches three times.
    return findText(text, trackIndex, start, offset, flags, fourCC("indx"));
}

std::int64_t LVMovie::offsetForText(
    std::string_view text, std::int64_t trackIndex, LVTime start, std::int64_t offset, std::int64_t flags) const
{
    return findText(text, trackIndex, start, offset, flags, fourCC("offs"));
}

} // namespace lumavex
