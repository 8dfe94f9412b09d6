/*
 * Backs an LVMovie with a helper held in memory, so that a test can set up a movie's state and
 * check what the bar asked of it. MovieBackends::install puts the backend in place, open() makes a
 * movie by LVMovie's usual way in, and the helper returned with it is the one that movie holds. A
 * test that writes the helper's fields tells nobody, and calls post() when the bar should hear of
 * it. Calls through the overrides land in the same fields, and some are logged in calls as well.
 */
#pragma once

#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <tests/support/Desktop.h>

#include <cmath>

namespace lumavex::test {

// A time that can't be converted gives NaN, which is near no number, so a check on it fails
// instead of passing by chance on 0.
inline double secondsOfLVTime(LVTime time)
{
    double seconds = 0;
    return LVGetTimeInterval(&seconds, time) ? seconds : NAN;
}

/// A movie that decodes nothing: it keeps what the bar sets, posts what a movie would, and notes the rest.
struct BarMovieHelper final : LVMovieMediaHelper {
    BarMovieHelper(const Dictionary& attributes, const std::shared_ptr<LVMovie>& parent)
        : LVMovieMediaHelper(attributes, parent)
    {
    }

    float speed = 0;
    float preferred = 1;
    float level = 0.5f;
    bool silenced = false;
    bool isEditable = true;
    LVTime now = LVZeroTime;
    LVTime length = LVMakeTime(60, 1);
    float framesPerSecond = 0;
    std::vector<std::string> chapterNames;
    // While this is unset, selection() answers with an empty range at now, so it moves along with
    // each seek.
    std::optional<LVTimeRange> selected;
    std::vector<LVTimeRange> loaded;
    /// The tolerance of the last seek, if it had one.
    std::optional<LVTimeRange> seekRange;
    // Rates, seeks, steps and selections in the order they came; volume and muting leave no entry.
    // Rates are written by std::to_string with six decimals, so 2 reads "rate 2.000000".
    std::vector<std::string> calls;

    void post(std::string_view name, Dictionary userInfo = {})
    {
        ZKNotificationCenter::defaultCenter().postNotificationName(name, lvMovie(), std::move(userInfo));
    }

    std::string diagnosticString() override { return "bar"; }
    std::int64_t loadState() override { return LVMovieLoadStateComplete; }
    // Only the attributes go over: the copy starts from the field defaults, stopped at zero and
    // with an empty log.
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>& parent) override
    {
        return std::make_shared<BarMovieHelper>(initializationAttributes(), parent);
    }

    LVTime duration() override { return length; }
    bool hasFrameRate() override { return framesPerSecond > 0; }
    float staticFrameRate() override { return framesPerSecond; }
    float rate() override { return speed; }
    void setRate(float rate) override
    {
        // Logged before the comparison, so stopping a stopped movie still leaves "rate 0.000000"
        // here, though it posts nothing.
        calls.push_back("rate " + std::to_string(rate));
        if (rate != speed) {
            // Set before the post, so that an observer asking for the rate gets the new one.
            speed = rate;
            post(LVMovieRateDidChangeNotification);
        }
    }
    float preferredRate() override { return preferred; }
    void play() override { setRate(preferred); }
    void stop() override { setRate(0); }
    float volume() override { return level; }
    // Unlike setRate, this posts even when the level stays the same.
    void setVolume(float volume) override
    {
        level = volume;
        post(LVMovieVolumeDidChangeNotification);
    }
    bool isMuted() override { return silenced; }
    void setMuted(bool muted) override { silenced = muted; }
    LVTime currentTime() override { return now; }
    void setCurrentTime(LVTime time) override
    {
        now = time;
        // Cleared so that the tolerance of an earlier seek can't be taken for this one's.
        seekRange.reset();
        calls.emplace_back("seek");
    }
    void setCurrentTime(LVTime time, LVTimeRange range) override
    {
        now = time;
        seekRange = range;
        calls.emplace_back("seek");
    }
    void gotoBeginning() override { setCurrentTime(LVZeroTime); }
    void gotoEnd() override { setCurrentTime(length); }
    void stepForward() override { calls.emplace_back("step forward"); }
    void stepBackward() override { calls.emplace_back("step backward"); }

    bool hasChapters() override { return !chapterNames.empty(); }
    std::vector<Dictionary> chapters() override
    {
        std::vector<Dictionary> all;
        all.reserve(chapterNames.size());
        for (const auto& name : chapterNames)
            all.push_back({{LVMovieChapterName, name}});
        return all;
    }
    /// Each chapter is ten seconds long.
    LVTime startTimeOfChapter(std::int64_t index) override
    {
        // Indexes count from 0: of three chapters, index 2 starts at 20 s and index 3 gives
        // LVIndefiniteTime.
        return index >= 0 && index < std::ssize(chapterNames) ? LVMakeTime(10 * index, 1) : LVIndefiniteTime;
    }
    std::int64_t chapterIndexForTime(LVTime time) override
    {
        // The last chapter runs on to the end: with three of them, 25 s gives 2, and 45 s gives 4,
        // cut to 2. Without chapters the answer is -1.
        return chapterNames.empty()
            ? -1
            : std::min<std::int64_t>(time.timeValue / time.timeScale / 10, std::ssize(chapterNames) - 1);
    }

    bool editable() override { return isEditable; }
    LVTimeRange selection() override { return selected.value_or(LVTimeRange {now, LVZeroTime}); }
    // Logs the selection but posts nothing; a test that wants the bar to react posts the change
    // itself.
    void setSelection(LVTimeRange range) override
    {
        selected = range;
        calls.emplace_back("select");
    }
    LVTime selectionStart() override { return selection().time; }
    LVTime selectionDuration() override { return selection().duration; }
    std::vector<LVTimeRange> loadedRanges() override { return loaded; }
};

/// Opens every file as a BarMovieHelper, while it lives.
struct BarMovieBackend final : ModernMovieBackend {
    std::string_view name() const override { return "BarMovie"; }
    Helper initWithAttributes(const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>*) override
    {
        return std::make_shared<BarMovieHelper>(attributes, parent);
    }
    std::optional<Dictionary> validationAttributes(
        const MovieLocation&, std::uint32_t, const Dictionary&, std::shared_ptr<ZKError>*) override
    {
        return Dictionary {};
    }
    std::vector<std::string> movieFileTypes(std::uint32_t) override { return {"mp4"}; }
    std::vector<std::string> movieMIMETypesWithOptions(std::uint32_t) override { return {"video/mp4"}; }
    std::shared_ptr<LVTrackHelper> trackHelper(std::int32_t, Parent, std::shared_ptr<ZKError>*) override
    {
        return nullptr;
    }

    /// A movie that isn't restricted to playback, and its helper.
    [[nodiscard]] static std::pair<std::shared_ptr<LVMovie>, BarMovieHelper*> open()
    {
        // The backend must be installed by now. Opening isn't asynchronous, because the helper is
        // needed as soon as this returns.
        auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, "a.mp4"},
            {LVMovieOpenForPlaybackAttribute, true}, {LVMovieOpenAsyncOKAttribute, false}});
        movie->setRestrictedToPlaybackAPI(false);
        // The cast to a reference throws if some other backend opened the movie. The pointer
        // handed out owns nothing, so the movie has to be kept for as long as it is used.
        return {movie, &dynamic_cast<BarMovieHelper&>(*movie->mediaHelper())};
    }
};

/// A bar, 400 points wide, and a movie of a BarMovieHelper; the window is the test's to make.
struct BarOnDesktop {
    Desktop desktop;
    const std::shared_ptr<BarMovieBackend> backend = std::make_shared<BarMovieBackend>();
    // Members are made from top to bottom, so this has to stand above opened: the movie can be
    // opened as a BarMovie only once the backend is installed.
    const Subscription installed = MovieBackends::install(backend);
    const std::pair<std::shared_ptr<LVMovie>, BarMovieHelper*> opened = BarMovieBackend::open();
    const std::shared_ptr<LVMovie>& movie = opened.first;
    BarMovieHelper& helper = *opened.second;
    // The bar starts without the movie; a test hands it over with setMovie when the helper is set
    // up.
    const std::shared_ptr<LumavexMovieControllerView> bar
        = std::make_shared<LumavexMovieControllerView>(DWRect(0, 0, 400, 16));
};

} // namespace lumavex::test
