/*
 * Lets a test drive the movie classes without media: `ScriptedBackends` installs two backends
 * whose helpers answer from plain public fields. A movie that is opened while they are installed
 * gets a `ScriptedHelper`, which `helperOf` fetches back from it, so that the test can set the
 * next answers and read what the movie passed down. Setters store their value in the field that
 * the matching getter returns, while commands with no state to ask for leave a line of text in
 * `calls`. Tracks work in the same way through the `ScriptedTrack` objects that their helper
 * holds. `NotificationLog` records what the movie announces meanwhile.
 */
#pragma once

#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex::test {

// Backends that decode nothing: they answer what a test tells them to, and note what they are asked.

struct ScriptedTrack final : LVTrackHelper {
    // Weak, so that a test that holds on to a track doesn't keep its movie alive; `movie()` gives
    // null once the movie has gone.
    std::weak_ptr<LVMovie> owner;
    std::int32_t identifier = 0;
    std::string type;
    bool isOn = true;
    std::int32_t alternateID = 0;
    std::int64_t languageCode = 0;
    bool isSilenced = false;
    // Set by `invalidate` and not cleared again here, so a test that looks for a second call has
    // to reset it itself.
    bool wasInvalidated = false;
    float level = 1;
    MatrixRecord placement;
    RGBColor color;

    std::shared_ptr<LVMovie> movie() override { return owner.lock(); }
    std::int32_t trackID() override { return identifier; }
    void invalidate() override { wasInvalidated = true; }
    std::optional<std::string> mediaType() override { return type; }
    bool isEnabled() override { return isOn; }
    void setEnabled(bool flag) override { isOn = flag; }
    // Asks the movie and not the helper, so the owner must still be alive. The default
    // `alternateID` of 0 names no track, because `addTrack` numbers them from 1.
    std::shared_ptr<LVTrack> alternate() override { return movie()->trackByID(alternateID); }
    std::int64_t language() override { return languageCode; }
    // Fixed, whatever `languageCode` holds. The trailing space fills the code up to four
    // characters; the string form below goes without it.
    std::int64_t isoLanguageCode() override { return fourCC("fra "); }
    std::optional<std::string> isoLanguageCodeAsString() override { return "fra"; }
    void setMuted(bool flag) override { isSilenced = flag; }
    float volume() override { return level; }
    void setVolume(float volume) override { level = volume; }
    MatrixRecord matrix() override { return placement; }
    void setMatrix(const MatrixRecord& matrix) override { placement = matrix; }
    RGBColor operationColor() override { return color; }
    void setOperationColor(RGBColor value) override { color = value; }
};

// Nothing plays here: `now` moves only when it is set, whatever `speed` says, so a test sees the
// same time until it changes it.
struct ScriptedHelper final : LVMovieMediaHelper {
    using LVMovieMediaHelper::initializationAttributes;

    ScriptedHelper(std::string engine, const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent)
        : LVMovieMediaHelper(attributes, parent)
        , engine(std::move(engine))
    {
    }

    std::string engine;
    // One entry for each noted command, in the order of the calls, with its argument in the text:
    // `autoplay(1.5)` leaves "autoplay 1.5" and `setLoops(true)` leaves "loops 1". Setters that
    // have a field, such as `setRate`, add nothing.
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<ScriptedTrack>> trackHelpers;
    // The answer to `detachFromCurrentThread`; set it to false to play a helper that refuses to
    // leave its thread.
    bool canLeaveThread = true;
    float speed = 0;
    float level = 1;
    bool isSilenced = false;
    LVTime now = LVZeroTime;
    // 6000 units at 600 to the second, which is ten seconds.
    LVTime length = LVMakeTime(6000, 600);
    DWSize size = {320, 240};
    /// The window of the last move that could land anywhere in one.
    std::optional<LVTimeRange> window;
    std::vector<LVTimeRange> available;
    std::optional<AudioChannelLayout> layout;

    // Adds a track that the movie reports from the next `tracks` or `trackByID` on. The result is
    // shared with the helper, so changing its fields changes what the track answers.
    std::shared_ptr<ScriptedTrack> addTrack(std::string_view type, bool isEnabled = true, std::int32_t alternateID = 0)
    {
        // `auto` copies the pointer out of the vector, so it stays good when a later track makes
        // the vector move its elements.
        auto track = trackHelpers.emplace_back(std::make_shared<ScriptedTrack>());
        track->owner = lvMovie();
        // The new track is counted already, so the first gets 1 and the third gets 3. `trackByID`
        // relies on an identifier being the index plus one, so `trackHelpers` mustn't be reordered
        // or have tracks taken out of its middle.
        track->identifier = std::int32_t(trackHelpers.size());
        track->type = type;
        track->isOn = isEnabled;
        track->alternateID = alternateID;
        return track;
    }
    using LVMovieMediaHelper::addTrack;

    std::string diagnosticString() override { return engine; }
    std::int64_t loadState() override { return LVMovieLoadStatePlaythroughOK; }
    // The copy shares the engine and the attributes of the original but starts with default
    // fields: no tracks, an empty `calls`, rate 0. What a test scripted on the original has to be
    // set again on the copy.
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override
    {
        return std::make_shared<ScriptedHelper>(engine, initializationAttributes(), parent);
    }
    // Only notes that the step was asked for; no state passes from one helper to the other.
    void copyDeepStateFromMediaHelper(LVMovieMediaHelper&) override { calls.emplace_back("deep"); }
    bool detachFromCurrentThread() override { return canLeaveThread; }

    LVTime duration() override { return length; }
    DWSize naturalSize() override { return size; }
    LVTimeRange playbackRange() override { return {LVMakeTime(600, 600), LVMakeTime(1200, 600)}; }
    float rate() override { return speed; }
    void setRate(float rate) override { speed = rate; }
    float volume() override { return level; }
    void setVolume(float volume) override { level = volume; }
    bool isMuted() override { return isSilenced; }
    void setMuted(bool flag) override { isSilenced = flag; }
    LVTime currentTime() override { return now; }
    void setCurrentTime(LVTime time) override { now = time; }
    // The overload without a range leaves `window` as it was, so a test that must tell the two
    // apart has to reset `window` before the move.
    void setCurrentTime(LVTime time, LVTimeRange range) override
    {
        now = time;
        window = range;
    }
    std::vector<LVTimeRange> availableRanges() override { return available; }
    void autoplay() override { calls.emplace_back("autoplay"); }
    void autoplay(float rate) override { calls.push_back(formatString("autoplay %g", rate)); }
    void setLoops(bool flag) override { calls.push_back(formatString("loops %d", flag)); }
    void setUseHardwareVideoDecoderIfAvailable(bool flag) override
    {
        calls.push_back(formatString("hardware %d", flag));
    }
    void setSubtitlesVisible(bool flag) override { calls.push_back(formatString("subtitles %d", flag)); }
    void doEditOperation(Tetrakind command) override { calls.push_back(printableFourCC(command)); }
    // Accepts whatever device it is given and keeps no trace of it.
    bool setAudioDevice(std::string_view, std::shared_ptr<ZKError>*) override { return true; }
    std::optional<AudioChannelLayout> audioChannelLayout() override { return layout; }
    bool setAudioChannelLayout(const AudioChannelLayout& value, std::shared_ptr<ZKError>*) override
    {
        // Stores and answers in one step: the assignment yields the optional, which has a value by
        // then, so the result is true.
        return bool(layout = value);
    }
    // The same text that `ScriptedLegacyBackend::dataReferenceToData` accepts, so what one movie
    // gives as its data can be made into a reference again.
    std::optional<Data> movieFormatRepresentation() override { return Data::copying("movie"); }

    std::vector<std::shared_ptr<LVTrack>> tracks() override
    {
        std::vector<std::shared_ptr<LVTrack>> all;
        all.reserve(trackHelpers.size());
        for (const auto& helper : trackHelpers)
            all.push_back(LVTrack::initWithTrackHelper(helper));
        return all;
    }
    std::shared_ptr<LVTrack> trackByID(std::int64_t trackID) override
    {
        // The check comes before the index, and `std::ssize` keeps it signed, so that a negative
        // identifier is refused and not turned into a huge number. With three tracks, 1 to 3 map
        // to elements 0 to 2, and 0 or 4 gives null.
        return trackID >= 1 && trackID <= std::ssize(trackHelpers)
            ? LVTrack::initWithTrackHelper(trackHelpers[trackID - 1])
            : nullptr;
    }
};

/// Takes the files whose names end in ".mp4".
struct ScriptedModernBackend final : ModernMovieBackend {
    /// Runs on the opening thread before a helper is given out; it may change or drop the helper.
    std::function<void(std::shared_ptr<ScriptedHelper>&, std::shared_ptr<ZKError>*)> didMake;

    std::string_view name() const override { return "ScriptedModern"; }
    Helper initWithAttributes(const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>* error) override
    {
        auto helper = std::make_shared<ScriptedHelper>("modern", attributes, parent);
        // The helper goes in by reference: a callback that resets it makes the opening return
        // null, with whatever error it has stored, and so plays a failure. An empty function would
        // throw when called, hence the check.
        if (didMake)
            didMake(helper, error);
        return helper;
    }
    std::optional<Dictionary> validationAttributes(
        const MovieLocation& location, std::uint32_t fileTypes, const Dictionary&, std::shared_ptr<ZKError>*) override
    {
        // Null for a location that holds something other than a URL, which is then turned down
        // like a wrong extension.
        const auto* url = std::get_if<ZKURL>(&location);
        // The attributes carry the file types that were asked for, so a test can find them again
        // in what follows. A name ending in "mov" is turned down here although `movieFileTypes`
        // lists it.
        return url && url->pathExtension() == "mp4" ? std::optional(Dictionary {{"validatedFor", fileTypes}})
                                                    : std::nullopt;
    }
    std::vector<std::string> movieFileTypes(std::uint32_t) override { return {"mp4", "mov"}; }
    std::vector<std::string> movieMIMETypesWithOptions(std::uint32_t) override { return {"video/mp4"}; }
    std::shared_ptr<LVTrackHelper> trackHelper(std::int32_t, Parent, std::shared_ptr<ZKError>*) override
    {
        return nullptr;
    }
};

/// Takes everything, except data other than "movie".
struct ScriptedLegacyBackend final : LegacyMovieBackend {
    // Keeps just a path and calls itself a file, even when it was made from a URL or from data.
    struct Reference final : LVDataReference {
        std::string path;
        std::optional<std::string> dataRefType() const override { return std::string(LVDataReferenceTypeFile); }
        std::optional<std::string> referenceFile() const override { return path; }
        std::optional<ZKURL> referenceURL() const override { return std::nullopt; }
    };

    // Changed by the test alone; opening a movie doesn't set it.
    bool isRunning = false;
    std::vector<DisabledComponent> disabled;

    std::string_view name() const override { return "ScriptedLegacy"; }
    Helper initWithAttributes(const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>*) override
    {
        return std::make_shared<ScriptedHelper>("legacy", attributes, parent);
    }
    Helper initEmpty(Parent parent, std::shared_ptr<ZKError>*) override
    {
        // The other ways to open end here too. `initWithMovie` and `initToDataReference` ignore
        // their source, so their helper has the default length and no tracks, not those of the
        // source.
        return initWithAttributes({}, parent, nullptr);
    }
    Helper initWithMovie(LVMovie&, LVTimeRange, Parent parent, std::shared_ptr<ZKError>*) override
    {
        return initEmpty(parent, nullptr);
    }
    Helper initToDataReference(LVDataReference&, Parent parent, std::shared_ptr<ZKError>*) override
    {
        return initEmpty(parent, nullptr);
    }
    std::shared_ptr<LVMovie> movieWithProxy(LVProxy) override { return nullptr; }
    std::shared_ptr<LVTrack> trackWithProxy(LVProxy) override { return nullptr; }
    std::shared_ptr<LVDataReference> dataReferenceOfType(const Data&, std::string_view) override { return nullptr; }

    std::shared_ptr<LVDataReference> dataReferenceToFile(const std::string& path, std::shared_ptr<ZKError>*) override
    {
        auto reference = std::make_shared<Reference>();
        reference->path = path;
        return reference;
    }
    std::shared_ptr<LVDataReference> dataReferenceToURL(const ZKURL& url, std::shared_ptr<ZKError>* error) override
    {
        // Only the path survives, so `referenceURL` on the result still answers nothing.
        return dataReferenceToFile(url.path(), error);
    }
    std::shared_ptr<LVDataReference> dataReferenceToData(
        const Data& data, std::string_view, std::string_view, std::shared_ptr<ZKError>* error) override
    {
        // The made-up path tells a test that the reference came from data. Other data gives null
        // and leaves `error` unset.
        return data.text() == "movie" ? dataReferenceToFile("(data)", error) : nullptr;
    }

    // Says yes even to data that `dataReferenceToData` turns down afterwards.
    bool canInitWith(const MovieLocation&, std::uint32_t) override { return true; }
    // "mov" is in the modern backend's list as well, so code that merges the two lists meets a
    // duplicate.
    std::vector<std::string> movieFileTypes(std::uint32_t) override { return {"mov", "'MooV'", "odd"}; }
    void addTypesToArray(std::vector<std::string>&, Tetrakind, bool, bool, bool) override { }
    bool setting(Setting) override { return false; }
    void setSetting(Setting, bool) override { }
    bool isServerRunning() override { return isRunning; }
    // Replaces the list of an earlier call instead of adding to it.
    void disableComponents(const std::vector<DisabledComponent>& components) override { disabled = components; }
};

/// Both backends, in place of the real ones while it lives.
struct ScriptedBackends {
    std::shared_ptr<ScriptedModernBackend> modern = std::make_shared<ScriptedModernBackend>();
    std::shared_ptr<ScriptedLegacyBackend> legacy = std::make_shared<ScriptedLegacyBackend>();
    // Declared after the backends, because members are initialised in this order and the
    // installation needs both pointers; the subscriptions are also the first to be destroyed.
    Subscription installed[2] = {MovieBackends::install(modern), MovieBackends::install(legacy)};

    // Static, yet it needs a `ScriptedBackends` alive at the time, since otherwise the movie is
    // opened by whatever backends are installed then.
    [[nodiscard]] static std::shared_ptr<LVMovie> openForPlayback(const Dictionary& attributes = {})
    {
        // The name ends in ".mp4" to pass the modern backend's validation; neither scripted
        // backend reads the file, so it needn't exist.
        Dictionary all {{LVMovieFileNameAttribute, "a.mp4"}, {LVMovieOpenForPlaybackAttribute, true},
            {LVMovieOpenAsyncOKAttribute, false}};
        all.merge(attributes);
        return LVMovie::movieWithAttributes(all);
    }
    [[nodiscard]] static ScriptedHelper& helperOf(const std::shared_ptr<LVMovie>& movie)
    {
        // Throws `std::bad_cast` if another kind of helper serves the movie. The movie must have a
        // helper, and the reference is good only as long as that helper lives.
        return dynamic_cast<ScriptedHelper&>(*movie->mediaHelper());
    }
};

/// The names of all that one sender posts, in order.
struct NotificationLog {
    // The callback captures `this`, so a log has to stay at the address where it was made.
    explicit NotificationLog(const std::shared_ptr<ZKObject>& sender)
        : observer(ZKNotificationCenter::defaultCenter().addObserver(
              {}, sender, [this](const ZKNotification& posted) { names.push_back(posted.name); }))
    {
    }

    std::vector<std::string> names;
    // Stays below `names`, which must exist before the first notification can arrive and outlast
    // the subscription.
    Subscription observer;
};

} // namespace lumavex::test
