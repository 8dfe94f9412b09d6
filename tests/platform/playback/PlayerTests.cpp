/*
 * Runs a Player against test movies and checks the pictures, events, subtitle texts and sound that
 * it gives. Audience installs callbacks that append to one record under a lock, while the test
 * drives the player and polls copies of that record until the wanted state comes. Pictures are
 * told apart by the number in their bar code, so dropped or misplaced ones show up as numbers.
 * Apart from flushed frames nothing leaves the record, so a later step must wait for a higher
 * count or for something new.
 */
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/playback/Player.h>
#include <lumavex/platform/playback/SoundLevels.h>
#include <lumavex/platform/playback/VirtualSoundOutput.h>
#include <tests/platform/playback/Movies.h>
#include <tests/support/Frames.h>
#include <tests/support/SoundRecorder.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>
#include <random>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

std::unique_ptr<SoundOutput> noDevice(const std::string&, int, const std::stop_token&) { return nullptr; }

/// A player, with a record of all that it gave.
class Audience {
public:
    struct Record {
        /// Without those that were flushed before their time.
        std::vector<ScheduledFrame> frames;
        std::vector<std::string> events;
        std::vector<std::string> texts;
    };

    explicit Audience(const Composition& movie, SoundOutput::Maker output = noDevice)
        : player(std::in_place, movie, events(), std::move(output))
    {
    }

    void watch()
    {
        player->setFrameReceiver({
            .show = [this](const ScheduledFrame& frame) { append(&Record::frames, frame); },
            .flush =
                [this] {
                    std::scoped_lock lock(_mutex);
                    // Frames arrive ahead of the time they are meant for. At a flush, those still
                    // to come won't be seen and are taken out, while those already due count as
                    // shown.
                    std::erase_if(_record.frames, [](const auto& frame) { return frame.hostTime > currentHostTime(); });
                },
        });
    }

    // Gives a copy, so that a test can look through it while callbacks go on adding. Iterators
    // belong to one copy: keep it in a variable before searching it.
    Record record() const
    {
        std::scoped_lock lock(_mutex);
        return _record;
    }

    /// The numbers shown, with a frame that was shown again counted once.
    std::vector<int> seen() const
    {
        std::vector<int> found;
        for (const auto& frame : record().frames)
            found.push_back(readBarCode(*frame.pixels));
        // Only neighbours are merged, so a number that returns in a later lap stays: 26, 26, 27,
        // 26 becomes 26, 27, 26.
        found.erase(std::ranges::unique(found).begin(), found.end());
        return found;
    }

    // Looks at the newest frame alone and wants it to be a still, so a picture with the same
    // number that passes by during playback doesn't count.
    [[nodiscard]] bool comesToShow(int number) const
    {
        return waitUntil([&] {
            auto frames = record().frames;
            return !frames.empty() && frames.back().isStill && readBarCode(*frames.back().pixels) == number;
        });
    }
    // Counts from the beginning of the record. To wait for a second "end", ask for 2, as a count
    // of 1 is already met by the first.
    [[nodiscard]] bool hears(const std::string& event, int count = 1) const
    {
        return waitUntil([&] { return std::ranges::count(record().events, event) >= count; });
    }

private:
    // The list alone decides Item; type_identity_t keeps the second argument out of the deduction,
    // so that a string literal can be passed for a std::string.
    template <class Item>
    void append(std::vector<Item> Record::* list, std::type_identity_t<Item> item)
    {
        std::scoped_lock lock(_mutex);
        (_record.*list).push_back(std::move(item));
    }

    Player::Events events()
    {
        return {
            .rateDidChange = [this](double rate) { append(&Record::events, "rate " + std::to_string(int(rate))); },
            .timeDidJump = [this] { append(&Record::events, "jump"); },
            .didReachEnd = [this] { append(&Record::events, "end"); },
            .stallDidChange = [this](bool isStalled) { append(&Record::events, isStalled ? "stall" : "resume"); },
            .didFail = [this](const auto& error) { append(&Record::events, error->localizedDescription()); },
            .didReachSample =
                [this](const TimedSample& sample) {
                    std::string text = sample.buffer ? textOfSample(sample.buffer->data.contiguous().bytes()) : "";
                    // A blank sample may be followed by no sample, which reads the same.
                    if (auto texts = record().texts; texts.empty() || !text.empty() || !texts.back().empty())
                        append(&Record::texts, text);
                },
        };
    }

    mutable std::mutex _mutex;
    Record _record;

public:
    // Comes after the lock and the record, so it is constructed after them and destroyed before
    // them: its callbacks use both. It is optional so that a test can end the player early and
    // still read the record.
    std::optional<Player> player;
};

/// Real time can't be relied on where the machine is overloaded, so what depends on it gets several tries.
void inSomeTry(const std::function<testing::AssertionResult()>& attempt)
{
    // Makes up to eight attempts in all. Only the returned result is forgiven; an EXPECT that
    // fails inside an attempt fails the test even if a later attempt succeeds.
    auto result = attempt();
    for (int tries = 1; !result && tries < 8; ++tries)
        result = attempt();
    EXPECT_TRUE(result);
}

testing::AssertionResult isEqual(const auto& found, const auto& expected)
{
    return testing::AssertionResult(found == expected) << testing::PrintToString(found);
}

TEST(Player, SeeksAndStepsWhilePaused)
{
    Audience audience(movieOf());
    Player& player = *audience.player;
    audience.watch();
    EXPECT_TRUE(audience.comesToShow(0));
    // At 30 frames a second, 89/60 s is 44.5 frames, the middle of picture 44. The time must stay
    // exact and not move to the start of that picture.
    player.seek(TLTimeMake(89, 60));
    EXPECT_EQ(player.time(), TLTimeMake(89, 60));
    EXPECT_EQ(player.timebase()->time(), TLTimeMake(89, 60));
    EXPECT_TRUE(audience.comesToShow(44));
    // The steps build on each other. 99 stops at the movie's end, at time 60, where 59 is still
    // the picture; two back from there is 58, not 57.
    for (auto [count, number] : {std::pair(-1, 43), {1, 44}, {1, 45}, {-3, 42}, {99, 59}, {-2, 58}, {-99, 0}}) {
        player.step(count);
        EXPECT_TRUE(audience.comesToShow(number));
    }

    // The second and third times bound where the seek may land, and a key frame between them is
    // preferred: 30 lies between 20 and 40, and 15 is the last one up to 27. Between 25 and 29
    // there is none, so the exact time is used.
    player.seek(frames(27), frames(20), frames(40));
    EXPECT_EQ(player.time(), frames(30));
    player.seek(frames(27), kTLTimeNegativeInfinity, frames(27));
    EXPECT_EQ(player.time(), frames(15));
    player.seek(frames(27), frames(25), frames(29));
    EXPECT_EQ(player.time(), frames(27));
}

TEST(Player, DecodesOnlyTheSeeksThatThereIsTimeFor)
{
    auto source = std::make_shared<SlowSource>(ClipRecipe {.audioCodec = ""});
    Audience audience(openMovie(source)->composition);
    source->limitTo(0);
    audience.watch();
    for (int number : numbers(1, 50))
        audience.player->seek(frames(number));
    source->limitTo(1);
    EXPECT_TRUE(audience.comesToShow(50));
    // Besides 50 one other picture may come, from a seek that was already being worked on.
    EXPECT_LE(audience.seen().size(), 2u);
}

TEST(Player, PlaysEveryFrameToTheEndBothWays)
{
    TemporaryDirectory directory;
    // Also one whose stream doesn't say how many pictures its decoder must hold back.
    const std::pair<std::string, Composition> movies[]
        = {{"clip", movieOf()}, {"unstated reordering", movieOfUnstatedReordering(directory)}};
    for (const auto& [name, movie] : movies) {
        SCOPED_TRACE(name);
        for (int rate : {2, -2}) {
            inSomeTry([&] {
                Audience audience(movie);
                Player& player = *audience.player;
                // The range ends before picture 50: forwards it gives 10 to 49, and backwards,
                // from time 50, it gives 49 to 10.
                player.setEndTimes(frames(10), frames(50));
                player.seek(frames(rate > 0 ? 10 : 50));
                // Watching begins after the seek; otherwise picture 0 could be recorded first.
                audience.watch();
                player.setRate(rate);
                EXPECT_TRUE(audience.hears("end"));
                EXPECT_THAT(
                    audience.record().events, ElementsAre("jump", "rate " + std::to_string(rate), "rate 0", "end"));
                EXPECT_EQ(player.time(), frames(rate > 0 ? 50 : 10));
                EXPECT_TRUE(audience.comesToShow(rate > 0 ? 49 : 10));
                return isEqual(audience.seen(), rate > 0 ? numbers(10, 49) : numbers(49, 10));
            });
        }
    }
}

TEST(Player, HoldsItsRateAtTheEnd)
{
    Audience audience(movieOf());
    Player& player = *audience.player;
    // With Hold the player stops moving but keeps its rate: no "rate 0" is reported, and the
    // second seek sets it going again without another setRate.
    player.setActionAtEnd(ActionAtEnd::Hold);
    player.seek(frames(57));
    player.setRate(1);
    ASSERT_TRUE(audience.hears("end"));
    player.setComposition(movieOf());
    EXPECT_EQ(player.timebase()->rate(), 0);
    player.seek(frames(57));
    ASSERT_TRUE(audience.hears("end", 2));
    EXPECT_THAT(audience.record().events, ElementsAre("jump", "rate 1", "end", "jump", "end"));
}

TEST(Player, LoopsWithoutAGap)
{
    const ClipRecipe recipe {.container = "mov", .audioCodec = "pcm_s16le", .channelCount = 1};
    const auto whole = decodedSound(clip(recipe));
    // One picture lasts 48000 / 30 = 1600 samples, and there is one channel, so the lap from 26 to
    // 32 is 6 * 1600 = 9600 values. The sound is uncompressed, which allows a comparison sample by
    // sample.
    const std::vector lap(whole.begin() + 26 * 1600, whole.begin() + 32 * 1600);
    for (bool turnsBack : {false, true}) {
        inSomeTry([&] {
            std::vector<float> heard;
            Audience audience(movieOf(recipe), [&](const std::string&, int sampleRate, const std::stop_token&) {
                return std::make_unique<VirtualSoundOutput>(
                    SoundFormat {sampleRate, 1}, [&](std::span<const float> samples, HostTime) {
                        heard.insert(heard.end(), samples.begin(), samples.end());
                    });
            });
            audience.player->setEndTimes(frames(26), frames(32));
            audience.player->setActionAtEnd(turnsBack ? ActionAtEnd::LoopBackAndForth : ActionAtEnd::Loop);
            audience.player->seek(frames(26));
            audience.watch();
            audience.player->setRate(1);
            EXPECT_TRUE(audience.hears("end", 3));
            // The seek above has already caused one jump, so three of them mean that at least two
            // laps began with a jump. Turning back shows as a new rate instead.
            EXPECT_TRUE(audience.hears(turnsBack ? "rate -1" : "jump", turnsBack ? 1 : 3));
            // Ends the player before heard is read, since heard has no lock.
            audience.player.reset();

            auto expected = lap;
            turnsBack ? expected.insert(expected.end(), lap.rbegin(), lap.rend())
                      : expected.insert(expected.end(), lap.begin(), lap.end());
            expected.insert(expected.end(), lap.begin(), lap.end());
            heard.resize(expected.size());
            EXPECT_TRUE(std::ranges::equal(heard, expected, [](float a, float b) { return std::abs(a - b) < 1e-4; }));
            auto seen = audience.seen();
            // When turning back, 31 appears once, as seen merges its two showings: 6 pictures up,
            // 5 down and 2 up again make 13. Otherwise it is 6 + 6 + 1.
            seen.resize(13);
            return isEqual(seen,
                turnsBack ? std::vector {26, 27, 28, 29, 30, 31, 30, 29, 28, 27, 26, 27, 28}
                          : std::vector {26, 27, 28, 29, 30, 31, 26, 27, 28, 29, 30, 31, 26});
        });
    }
}

TEST(Player, DropsLateFramesUnlessItPlaysAll)
{
    for (bool playsAll : {false, true}) {
        std::vector<int> seen;
        std::atomic<bool> hasEnded = false;
        std::optional<Player> player(std::in_place, movieOf({.frameCount = 30}),
            Player::Events {.didReachEnd = [&] { hasEnded = true; }}, noDevice);
        player->setPlaysAllFrames(playsAll);
        player->setFrameReceiver({.show = [&](const ScheduledFrame& frame) {
            if (frame.isStill)
                return;
            seen.push_back(readBarCode(*frame.pixels));
            // At rate 4 a picture is due every 1000 / 120 = 8.3 ms, so a receiver that takes 40 ms
            // falls behind.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }});
        player->setRate(4);
        ASSERT_TRUE(waitUntil([&] { return hasEnded && (playsAll || player->frameStatistics().droppedCount > 0); }));
        EXPECT_EQ(player->frameStatistics().droppedCount == 0, playsAll);
        // The receiver writes to seen without a lock, so the player must be gone before the list
        // is compared.
        player.reset();
        EXPECT_EQ(seen == numbers(1, 29), playsAll) << testing::PrintToString(seen);
    }
}

TEST(Player, FollowsTheSoundsClock)
{
    inSomeTry([] {
        Audience audience(movieOf({.frameCount = 90}), [](const std::string&, int sampleRate, const std::stop_token&) {
            // The output runs at 1.5 times real time, so 90 frames, or 3 s, take 2 s. By the
            // host's clock they would take 3.
            return std::make_unique<VirtualSoundOutput>(SoundFormat {sampleRate}, nullptr, 1.5);
        });
        HostTime start = currentHostTime();
        audience.player->setRate(1);
        EXPECT_TRUE(audience.hears("end"));
        double seconds = secondsFromHostTicks(currentHostTime() - start);
        return testing::AssertionResult(seconds > 1.95 && seconds < 2.25) << seconds;
    });
}

TEST(Player, KeepsRealSoundInStepWithThePicture)
{
    SoundRecorder recorder;
    Audience audience(movieOf({.frameCount = 150, .sampleRate = 44100}), SoundOutput::open);
    Player& player = *audience.player;
    EXPECT_EQ(player.setSoundDevice("no such device"), errInvalidArgument);
    ASSERT_EQ(player.setSoundDevice(recorder.device()), noErr);
    EXPECT_THAT(player.channelMap(), ElementsAre(0, 1));
    audience.watch();

    // Each mark of the sound begins with a frame; backwards, it begins as the third frame of its second appears.
    for (auto [rate, start, marked] :
        {std::tuple(1.0, 15, 30), {1.0, 105, 120}, {2.0, 36, 60}, {0.5, 82, 90}, {-1.0, 78, 62}}) {
        inSomeTry([&] {
            // Playback starts about half a second of real time before the mark: 24 frames at rate
            // 2 take 0.4 s, and 8 frames at rate 0.5 take 0.53 s.
            HostTime began = currentHostTime();
            player.seek(frames(start));
            player.setRate(rate);
            // Dividing by the rate turns the distance into real time and makes it positive in both
            // directions: at rate -1, 3 frames below the mark is -0.1 / -1 = 0.1 s.
            EXPECT_TRUE(waitUntil([&] { return (player.time() - frames(marked)).seconds() / rate > 0.1; }));
            auto shown = audience.record().frames;
            // The record still holds frames of earlier rates and tries, which the start time
            // excludes.
            auto frame = std::ranges::find_if(shown,
                [&](const auto& frame) { return frame.hostTime > began && frame.range.start == frames(marked); });
            if (frame == shown.end())
                return testing::AssertionFailure() << "The frame was dropped.";
            // The recording reaches 0.2 s to either side of the frame, so a mark in perfect step
            // is found at 0.2.
            auto heard = recorder.heardBetween(
                frame->hostTime - hostTicksFromSeconds(0.2), frame->hostTime + hostTicksFromSeconds(0.2));
            auto marks = marksIn(heard);
            double lag = marks.empty() ? 1 : marks[0] - 0.2;
            return testing::AssertionResult(std::abs(lag) < 0.04 && std::abs(pitchOf(heard) - tonePitch) < 3)
                << "At rate " << rate << " the sound lags by " << lag << " at " << pitchOf(heard) << " Hz.";
        });
    }

    player.setActionAtEnd(ActionAtEnd::Loop);
    auto comesToPeak = [&](double least, double most) {
        return waitUntil([&] {
            auto peaks = peakLevels(player.soundBeingHeard());
            return peaks.size() == 2 && peaks[0] >= least && peaks[0] <= most;
        });
    };
    EXPECT_TRUE(comesToPeak(0.1, 1));
    // A tenth of the volume moves a peak of, say, 0.2 to 0.02. The two ranges don't overlap, so
    // the old level can't pass for the new one.
    player.setSoundSettings({.volume = 0.1f});
    EXPECT_TRUE(comesToPeak(0.01, 0.03));

    recorder.unplug();
    player.setActionAtEnd(ActionAtEnd::Stop);
    player.seek(frames(5));
    EXPECT_TRUE(audience.hears("rate 0"));
}

TEST(Player, TakesEditsWhilePlaying)
{
    Composition movie = movieOf({.frameCount = 300});
    Audience audience(movie);
    audience.player->setActionAtEnd(ActionAtEnd::Loop);
    audience.player->setRate(1);
    ASSERT_TRUE(waitUntil([&] { return audience.player->time() > frames(3); }));
    EXPECT_EQ(audience.player->frameStatistics().shownCount, 0u);
    audience.watch();
    ASSERT_TRUE(waitUntil([&] { return audience.seen().size() > 2; }));
    // Time was past 3 when watching began, so earlier pictures mustn't be sent after the fact.
    EXPECT_GE(audience.seen()[0], 3);

    movie.remove(frames(0, 200));
    audience.player->setComposition(movie);
    EXPECT_TRUE(
        waitUntil([&] { return std::ranges::count_if(audience.seen(), [](int number) { return number > 200; }) > 2; }));
    audience.player->setRate(0);
    TLTime stoppedAt = audience.player->time();
    // A picture stays until the next begins, hence the rounding down: 16.5 frames into the edited
    // movie it is 200 + 16 = 216.
    EXPECT_TRUE(audience.comesToShow(200 + int(stoppedAt.ticks(30, TLTimeRounding::Down))));
    EXPECT_EQ(audience.player->timebase()->time(), stoppedAt);
}

TEST(Player, DeliversSubtitlesAsTheyComeAndGo)
{
    for (const char* container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        Composition movie = movieOf({.container = container, .audioCodec = "", .subtitles = {"One", "Two"}});
        movie.tracks.back().isEnabled = true;
        Audience audience(movie);
        auto comeToBe = [&](std::vector<std::string> texts) {
            EXPECT_TRUE(waitUntil([&] { return audience.record().texts.size() >= texts.size(); }));
            EXPECT_EQ(audience.record().texts, texts);
        };
        comeToBe({"One"});
        audience.player->setRate(2);
        EXPECT_TRUE(waitUntil([&] { return audience.record().texts.size() >= 3; }));
        // The third text is "Two"; it must come no earlier than frame 29, and not as soon as it
        // has been read.
        EXPECT_GE(audience.player->time(), frames(29));
        ASSERT_TRUE(audience.hears("end"));
        std::vector<std::string> texts {"One", "", "Two", ""};
        comeToBe(texts);
        audience.player->seek(frames(40));
        texts.emplace_back("Two");
        comeToBe(texts);
        movie.tracks.back().isEnabled = false;
        audience.player->setComposition(movie);
        texts.emplace_back("");
        comeToBe(texts);
    }
}

TEST(Player, ReportsStallsAndFailures)
{
    for (const char* audioCodec : {"aac", ""}) {
        SCOPED_TRACE(audioCodec);
        auto source = std::make_shared<SlowSource>(
            ClipRecipe {.frameCount = 300, .audioCodec = audioCodec, .options = {"-movflags", "faststart"}});
        Audience audience(openMovie(source)->composition);
        Player& player = *audience.player;
        // Only the first 0.6 of the file can be read now. With faststart the index lies at the
        // front, so what is held back is media, from about 300 * 0.6 = frame 180 on.
        source->limitTo(0.6);
        audience.watch();
        player.setRate(4);
        ASSERT_TRUE(waitUntil([&] { return player.isStalled() && player.time() > frames(30); }));
        // A stall leaves the wanted rate as it is and stops only the timebase.
        EXPECT_EQ(player.rate(), 4);
        EXPECT_EQ(player.timebase()->rate(), 0);
        EXPECT_LT(player.time(), frames(220));

        source->limitTo(1);
        ASSERT_TRUE(audience.hears("end"));
        EXPECT_TRUE(audience.hears("resume"));

        // Now reads past the limit fail with an error instead of waiting, and a failure, unlike a
        // stall, sets the rate to 0.
        source->limitTo(0.6, ZKError::errorWithStatus(errInputOutput, "Dropped."));
        player.seek(frames(60));
        player.setRate(4);
        ASSERT_TRUE(audience.hears("Dropped."));
        EXPECT_EQ(player.rate(), 0);

        source->limitTo(0);
        player.seek(frames(250));
        player.setRate(1);
        ASSERT_TRUE(waitUntil([&] { return source->waitingCount > 0; }));
        // Releases the player while a read is still waiting for data; that mustn't hang.
        audience.player.reset();
    }
}

TEST(Player, CountsThePicturesThatAStallLeavesOutAsDropped)
{
    // The picture stops downloading, and the sound, which comes from a file, plays on without it for a while.
    auto pictures = std::make_shared<SlowSource>(
        ClipRecipe {.frameCount = 90, .audioCodec = "", .options = {"-movflags", "faststart"}});
    Composition movie = openMovie(pictures)->composition;
    Track sound = movieOf({.frameCount = 90, .videoCodec = ""}).tracks.at(0);
    sound.id = movie.tracks.back().id + 1;
    movie.tracks.push_back(sound);
    Audience audience(movie);
    pictures->limitTo(0.6);
    audience.watch();
    audience.player->setRate(1);
    ASSERT_TRUE(audience.hears("stall"));
    pictures->limitTo(1);
    ASSERT_TRUE(audience.hears("end"));

    // It goes on from where the sound was heard: every picture once, in order, but for those counted as dropped.
    const std::vector<int> seen = audience.seen();
    EXPECT_TRUE(std::ranges::adjacent_find(seen, std::greater_equal()) == seen.end()) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), 89);
    EXPECT_EQ(seen.size() + audience.player->frameStatistics().droppedCount, 90u) << testing::PrintToString(seen);
}

TEST(Player, PlaysWhatItCanOfRealRecordings)
{
    for (const auto& path : realRecordings()) {
        SCOPED_TRACE(path);
        Composition movie = openMovie(ZKURL::fileURLWithPath(path)).value().composition;
        auto unknown = std::make_shared<TLFormatDescription>(kTLMediaType_Audio, fourCC("????"));
        movie.addTrack(Track::withMedia(IndexedMedia::inMemory(unknown, 1, {{Data::copying("noise"), 1}})));
        Audience audience(movie, SoundOutput::open);
        audience.player->seek(movie.duration() - frames(6));
        audience.watch();
        audience.player->setRate(1);
        ASSERT_TRUE(audience.hears("rate 0"));
        ASSERT_TRUE(audience.hears("end"));
        EXPECT_EQ(audience.record().frames.empty(), VideoReader::sizeOf(movie).isEmpty());
    }
}

TEST(Player, PlaysToTheEndOverAPictureTrackWhoseSamplesAreLost)
{
    // What a damaged sample table leaves: the track's edit still covers the movie, but its media
    // has not a single sample to show.
    Composition movie = movieOf();
    Track& picture = movie.tracks.front();
    ASSERT_EQ(picture.media->type(), kTLMediaType_Video);
    auto lost = IndexedMedia::inMemory(picture.media->format(), 30, {});
    picture.edits = EditList({Edit::of(lost, frames(0, 60))});
    Audience audience(movie, SoundOutput::open);
    audience.watch();
    audience.player->seek(frames(45));
    audience.player->setRate(1);
    EXPECT_TRUE(audience.hears("end"));
}

TEST(Player, CanBeReleasedAtAnyMoment)
{
    const Composition movie = movieOf({.subtitles = {"One", "Two"}});
    auto countIn
        = [](const char* folder) { return std::ranges::distance(std::filesystem::directory_iterator(folder)); };
    // The run loop takes a descriptor when it first waits.
    std::ignore = waitUntil([] { return false; }, 0.01);
    auto descriptorCount = 0l;
    std::minstd_rand random;
    for (int round = 0; round < 60; ++round) {
        {
            Audience audience(movie, SoundOutput::open);
            audience.watch();
            audience.player->setActionAtEnd(ActionAtEnd(random() % 4));
            for (auto changes = random() % 5 + 1; changes > 0; --changes) {
                audience.player->setRate(int(random() % 7) - 3);
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
                audience.player->seek(frames(int(random() % 61)));
            }
        }
        // Taken after eleven rounds, so that what is opened once and kept is already counted; only
        // growth over the other 49 fails.
        if (round == 10)
            descriptorCount = countIn("/proc/self/fd");
    }
    EXPECT_TRUE(
        waitUntil([&] { return countIn("/proc/self/fd") <= descriptorCount && countIn("/proc/self/task") <= 4; }));

    std::unique_ptr<Player> player = std::make_unique<Player>(movie);
    std::atomic<bool> isReady = false, isGone = false;
    // Releases the player from within its own callback. isReady keeps that from happening before
    // setRate has returned, and once it is set the test no longer touches the player itself.
    player->setFrameReceiver({.show = [&](const ScheduledFrame& frame) {
        if (isReady && !frame.isStill) {
            player = nullptr;
            isGone = true;
        }
    }});
    player->setActionAtEnd(ActionAtEnd::Loop);
    player->setRate(1);
    isReady = true;
    EXPECT_TRUE(waitUntil([&] { return isGone.load(); }));
}

} // namespace

} // namespace lumavex::test
