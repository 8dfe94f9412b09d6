/*
 * Checks movies that a separate server process opens, edits, draws, plays and saves. Many tests
 * open a generated clip, change it, and compare the frame numbers read from bar codes in its
 * pictures with a list worked out by hand; saved files are often decoded with FFmpeg as well, as a
 * second opinion. The clips run at 30 frames a second unless told otherwise, and times are given
 * in frames. The tests share one server through the shared controller, and two of them kill it, so
 * opens after that depend on a new one being started.
 */
#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/backends/legacy/MovieCommands.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/backends/legacy/EditableMovies.h>
#include <tests/support/Captions.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/SmallDisk.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/WebServer.h>

#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <random>
#include <set>

namespace lumavex::test {
namespace {

using Phase = LVMovieOperationPhase;

/// A file that a save is to replace, with what it held before.
class Destination {
public:
    // Needs a folder that holds nothing else, since isAsBefore() counts the entries. The 15 frames
    // are fewer than the tests save over them, so old and new contents can be told apart.
    explicit Destination(const std::filesystem::path& folder)
        : path(folder / "kept.mov")
    {
        std::filesystem::copy(clip({.frameCount = 15}), path);
        _before = contentsOfFile(path).value();
    }

    /// Alone in its folder, as it was.
    [[nodiscard]] bool isAsBefore() const
    {
        // The count finds a partial or temporary file that a failed save left beside the
        // destination, which comparing the bytes alone would miss.
        auto entries = std::ranges::distance(std::filesystem::directory_iterator(path.parent_path()));
        return entries == 1 && contentsOfFile(path) == _before;
    }

    const std::filesystem::path path;

private:
    Data _before;
};

/// Answers each report of a save with `answer`, after counting it.
std::shared_ptr<LVMovieDelegate> saveWatcher(const std::function<bool(Phase)>& answer)
{
    auto delegate = std::make_shared<LVMovieDelegate>();
    // Passes on the phase and drops the other arguments. The delegate keeps its own copy of
    // `answer`, but whatever that captured by reference has to outlive the last report.
    delegate->movieShouldContinueOperation
        = [answer](LVMovie&, const std::string&, Phase phase, double, const Dictionary&) { return answer(phase); };
    return delegate;
}

TEST(SavingAMovie, IsCancelledFromTheMainThreadAndLeavesTheDestination)
{
    TemporaryDirectory directory;
    Destination destination(directory.path());
    auto movie = openEditable(clip());
    std::vector<Phase> phases;
    // The delegate's function reads this by reference, so clearing it later lets the same delegate
    // see a save through.
    bool cancels = true;
    auto delegate = saveWatcher([&](Phase phase) {
        phases.push_back(phase);
        return !cancels || phase != Phase::UpdatePercent;
    });
    movie->setDelegate(delegate);

    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->writeToFile(destination.path, {{LVMovieFlatten, true}}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errCancelled);
    EXPECT_TRUE(destination.isAsBefore());
    // The refusal of the first progress report is the last thing asked before the end: no second
    // UpdatePercent comes, yet End is still reported for a cancelled save.
    EXPECT_THAT(phases, testing::ElementsAre(Phase::Begin, Phase::UpdatePercent, Phase::End));

    // Saving again with the same movie shows that the cancelled save left nothing behind that
    // blocks the next one, and that 60 frames then replace the 15.
    cancels = false;
    phases.clear();
    EXPECT_TRUE(movie->writeToFile(destination.path, {{LVMovieFlatten, true}}));
    EXPECT_THAT(phases, testing::Contains(Phase::UpdatePercent));
    EXPECT_EQ(decodedBarCodes(destination.path), numbers(0, 59));
}

TEST(SavingAMovie, FailsWhenTheServerIsKilledInMidSaveAndLeavesTheDestination)
{
    TemporaryDirectory directory;
    Destination destination(directory.path());
    auto movie = openEditable(clip());
    auto& controller = LumavexServerController::sharedServerController();
    // Read after a movie has been opened, so that a server is running. The controller gives 0 when
    // there is none, and kill(0, SIGKILL) would hit the test's own process group.
    int server = controller.serverProcessIdentifier();
    auto delegate = saveWatcher([&](Phase phase) {
        if (phase == Phase::UpdatePercent)
            kill(server, SIGKILL);
        // The answer stays yes, so the save fails through the loss of the server and not through a
        // cancellation.
        return true;
    });
    movie->setDelegate(delegate);

    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->writeToFile(destination.path, {{LVMovieFlatten, true}}, &error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(destination.isAsBefore());
    // Reading the kept file takes a server again, so this also shows that a new one starts after
    // the kill.
    EXPECT_EQ(barCodeAt(*openEditable(destination.path), 3), 3);
}

TEST(SavingAMovie, FailsOnAFullDiskAndLeavesTheDestination)
{
    TemporaryDirectory directory;
    onASmallDisk(directory.path(), [](const std::filesystem::path& disk) {
        Destination destination(disk);
        // Large and long enough for the flattened copy to outgrow the disk, on which the
        // destination's 15 small frames still fit.
        auto movie = openEditable(clip({.frameCount = 240, .width = 320, .height = 240}));
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(movie->writeToFile(destination.path, {{LVMovieFlatten, true}}, &error));
        // Inside the lambda a failed assertion returns from the lambda alone, so onASmallDisk
        // still gets control back.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ENOSPC) << error->description();
        EXPECT_TRUE(destination.isAsBefore());
        // A reference movie is small enough.
        EXPECT_TRUE(movie->writeToFile(destination.path, {{LVMovieFlatten, false}}));
        // Frame 200 lies far beyond the 15 frames of the old file, so it can come from the newly
        // written movie alone.
        EXPECT_EQ(barCodeAt(*openEditable(destination.path), 200), 200);
    });
}

TEST(SavingAMovie, ExportsTheMovieAsEditedInOtherCodecs)
{
    // With mpeg4 as the source, finding h264 in the result shows that the export encoded the
    // pictures anew rather than copying them.
    auto movie = openEditable(clip({.frameCount = 60, .videoCodec = "mpeg4"}));
    // A span is a first frame and a count: 30 frames from 10 on are 10 to 39, which leaves 0 to 9
    // and 40 to 59.
    movie->deleteSegment(span(10, 30));
    TemporaryDirectory directory;
    std::string exported = directory.file("exported.mov");
    ASSERT_TRUE(movie->writeToFile(exported, {{LVMovieExport, true}}));

    EXPECT_EQ(decodedBarCodes(exported), joined({numbers(0, 9), numbers(40, 59)}));
    EXPECT_EQ(decodingComplaints(exported), "");
    EXPECT_THAT(probe(exported, "stream=codec_name"), testing::UnorderedElementsAre("h264", "aac"));

    // Asked for a size, it fits the picture inside the nearest preset's box.
    std::string small = directory.file("small.mov");
    ASSERT_TRUE(movie->writeToFile(small, {{LVMovieExport, true}, {LVMovieExportSize, DWSize(640, 360)}}));
    EXPECT_EQ(decodedBarCodes(small), joined({numbers(0, 9), numbers(40, 59)}));
}

TEST(SavingAMovie, AnExportCancelledByTheDelegateLeavesTheDestination)
{
    auto movie = openEditable(clip({.frameCount = 60}));
    // Begin is answered with yes, so the cancellation arrives when the export is already under
    // way.
    auto watcher = saveWatcher([](Phase phase) { return phase != Phase::UpdatePercent; });
    movie->setDelegate(watcher);
    TemporaryDirectory directory;
    Destination destination(directory.path());
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(movie->writeToFile(destination.path, {{LVMovieExport, true}}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errCancelled);
    EXPECT_TRUE(destination.isAsBefore());
}

/// The bytes of each sound packet, where FFmpeg finds them.
std::vector<std::string> soundPackets(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> packets;
    for (const std::string& line : probe(path, "packet=size,pos", {"-select_streams", "a"})) {
        // Each line holds a size and a position: "371,4096" stands for 371 bytes at offset 4096. A
        // line without a position is passed over, because std::stoll throws on an empty string.
        auto comma = line.find(',');
        if (comma == std::string::npos || comma + 1 == line.size())
            continue;
        std::string bytes(std::stoul(line.substr(0, comma)), '\0');
        file.seekg(std::stoll(line.substr(comma + 1)));
        file.read(bytes.data(), std::streamsize(bytes.size()));
        packets.push_back(std::move(bytes));
    }
    return packets;
}

TEST(MovieServer, CutsBetweenKeyFramesAreExactWithTheSoundInStepAndUntouched)
{
    // With key frames at 0, 60 and 120, the two pieces that are kept start at 7 and 95, between
    // key frames. Their first pictures can't be decoded without earlier ones that the edit removed
    // from view.
    std::string source = clip({.container = "mov", .frameCount = 150, .keyFrameInterval = 60});
    auto movie = openEditable(source);
    // The cuts go from the end to the start, so each span can still name frames of the source: 130
    // to 149, 40 to 94 and 0 to 6. That leaves 33 and 35 frames, 68 in all.
    movie->deleteSegment(span(130, 20));
    movie->deleteSegment(span(40, 55));
    movie->deleteSegment(span(0, 7));
    TemporaryDirectory directory;
    std::string cut = directory.file("cut.mp4");
    ASSERT_TRUE(movie->writeToFile(cut, {{LVMovieFlatten, true}}));

    auto expected = joined({numbers(7, 39), numbers(95, 129)});
    EXPECT_EQ(decodedBarCodes(cut), expected);
    EXPECT_EQ(barCodesOf(*openEditable(cut)), expected);
    EXPECT_EQ(decodingComplaints(cut), "");
    // The marks of seconds 1 and 4 of the source.
    auto at = [](int frame) { return testing::DoubleNear(frame / 30.0, 0.01); };
    auto sound = decodedSound(cut);
    EXPECT_NEAR(double(sound.size()) / 48000, 68 / 30.0, 0.03);
    // Second 1 is source frame 30 and now comes at 30 - 7 = 23. Second 4 is frame 120, 25 frames
    // into the second piece, which follows the 33 of the first: 58. The marks at frames 60 and 90
    // went with the middle cut.
    EXPECT_THAT(marksIn(sound), testing::ElementsAre(at(30 - 7), at(33 + 120 - 95)));
    auto packets = soundPackets(cut);
    // An AAC packet holds 1024 samples, so 68 frames of sound, 108800 samples at 48000 Hz, take at
    // least 106.25 packets, which means 107.
    EXPECT_GE(packets.size(), 68 / 30.0 * 48000 / 1024);
    // Equal bytes show that the packets were copied; sound that had been encoded again would not
    // match the source packet for packet.
    EXPECT_THAT(packets, testing::Each(testing::AnyOfArray(soundPackets(source))));
}

TEST(MovieServer, RepresentsAMovieForAnotherProcessWithItsAnchor)
{
    std::string path = clip({.audioCodec = ""});
    auto movie = openEditable(path);
    movie->deleteSegment(span(0, 30));
    Dictionary representation = movie->movieFormatRepresentationAndAnchor();
    EXPECT_EQ(representation["LVExportMovieAnchorURLKey"], ZKURL::fileURLWithPath(path));
    // Built from the data alone, without the anchor, the second movie still has the edit: the
    // first 30 frames are gone.
    auto again = LVMovie::movieWithData(representation["LVExportMovieDataKey"].dataValue());
    ASSERT_TRUE(again);
    EXPECT_EQ(barCodesOf(*again), numbers(30, 59));
}

TEST(MovieServer, FindsTextForwardsBackwardsAndRoundTheEnd)
{
    auto movie = openEditable(clip({.frameCount = 90, .subtitles = {"Hello world", "hello again", "bye"}}));
    // Turns the answer into seconds, with -1 for the indefinite time that a failed search gives.
    // Times go in as 600ths, so 2.2 seconds become 1320/600.
    auto find = [&](std::string_view text, double seconds, std::int64_t offset, std::int64_t flags) {
        LVTime found = movie->timeForText(text, 1, LVMakeTime(std::int64_t(seconds * 600), 600), offset, flags);
        return LVTimeIsIndefinite(found) ? -1.0 : secondsOf(found);
    };
    // The texts start one second apart: "Hello world" at 0, "hello again" at 1 and "bye" at 2.
    // Without a flag the capital H matches as well, so the first one is found.
    EXPECT_EQ(find("hello", 0, 0, 0), 0);
    EXPECT_EQ(find("hello", 0, 0, LVTextSearchCaseSensitive), 1);
    // A search from an offset begins after it: the match at offset 0 of the first text is skipped,
    // and the next one is at second 1.
    EXPECT_EQ(find("hello", 0, 0, LVTextSearchFromOffset), 1);
    EXPECT_EQ(find("hello", 2.2, 0, LVTextSearchBackwards), 1);
    // From 1.2 seconds on, "world" lies behind, at 0, so it takes the wrapping search of the next
    // line to reach it.
    EXPECT_EQ(find("world", 1.2, 0, 0), -1);
    EXPECT_EQ(find("world", 1.2, 0, LVTextSearchWraps), 0);
    EXPECT_EQ(find("xyz", 0, 0, LVTextSearchWraps), -1);
    EXPECT_EQ(movie->offsetForText("world", 1, LVZeroTime, 0, 0), 6);
    // In "Hello world" the letter stands at 2, 3 and 9. Starting from offset 3 passes over the one
    // at 3 itself and gives 9.
    EXPECT_EQ(movie->offsetForText("l", 1, LVZeroTime, 3, LVTextSearchFromOffset), 9);
    EXPECT_EQ(movie->trackIndexForText("bye", 1, LVZeroTime, 0, 0), 1);
    EXPECT_EQ(movie->findText("bye", 1, LVZeroTime, 0, 0, fourCC("what")), -1);
}

TEST(MovieServer, EncodesAddedImagesIntoSamplesOfTheirOwn)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    auto imageOf
        = [](int number) { return ZKImageFromPXPixelBufferRef(barCodeFrame(number, kPXPixelFormatType_32ARGB)); };
    // The duration comes before the time: ten frames of 77 are put in at frame 5, and the former
    // frame 5 moves to 15. The track's own addImage below is given no time and appends its three
    // frames of 88.
    movie->addImage(imageOf(77), frames(10), frames(5), {});
    auto video = movie->tracks().at(0);
    video->addImage(imageOf(88), frames(3), {{LVAddImageQuality, 1}});
    auto expected = joined({numbers(0, 4), std::vector(10, 77), numbers(5, 59), {88, 88, 88}});
    EXPECT_EQ(barCodesOf(*movie), expected);
    TemporaryDirectory directory;
    ASSERT_TRUE(movie->writeToFile(directory.file("images.mov"), {{LVMovieFlatten, true}}));
    // Each image is one sample, which FFmpeg decodes once however long it lasts.
    EXPECT_EQ(decodedBarCodes(directory.file("images.mov")), joined({numbers(0, 4), {77}, numbers(5, 59), {88}}));

    // Other codecs, which other programs don't take within one track.
    video->addImage(imageOf(99), frames(2), frames(0), {{LVAddImageCodecType, "png "}, {LVAddImageTimeScale, 30}});
    video->addImage(imageOf(66), frames(1), {{LVAddImageCodecType, "jpeg"}});
    // Builds on the list from before: 99 was put in at time 0 for two frames, and 66 was appended
    // for one.
    expected = joined({{99, 99}, expected, {66}});
    EXPECT_EQ(barCodesOf(*movie), expected);
    ASSERT_TRUE(movie->writeToFile(directory.file("mixed.mov"), {{LVMovieFlatten, true}}));
    EXPECT_EQ(barCodesOf(*openEditable(directory.file("mixed.mov"))), expected);

    // This call and the next two must change nothing: a codec type of "none", an absent image and
    // a negative duration. The frames are compared once, after all three.
    video->addImage(imageOf(1), frames(2), {{LVAddImageCodecType, "none"}});
    video->addImage(nullptr, frames(2), {});
    movie->addImage(imageOf(1), LVMakeTime(-1, 30), frames(0), {});
    EXPECT_EQ(barCodesOf(*movie), expected);
}

TEST(MovieServer, DrawsItsBackgroundWhereNoTrackIs)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    // The ten empty frames push the video back, so frame 5 has no track under it and frame 15
    // shows what used to be 5.
    movie->insertEmptySegmentAt(span(0, 10));
    auto cornerAt = [&](int frame) {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(frame), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        const std::uint8_t* argb = pixels->baseAddress();
        // The first byte of a pixel is its alpha, so the corner's red, green and blue are bytes 1
        // to 3.
        return std::array {argb[1], argb[2], argb[3]};
    };
    EXPECT_EQ(cornerAt(5), (std::array<std::uint8_t, 3> {0, 0, 0}));
    movie->setVisualBackgroundColor(ZKColor {1, 0, 0});
    EXPECT_EQ(cornerAt(5), (std::array<std::uint8_t, 3> {255, 0, 0}));
    movie->setVisualMovieBoxBackgroundColor(ZKColor {0, 0, 1});
    // Giving the box a colour is not enough; it counts as opaque, and covers the background
    // colour, once drawing it is switched on as well.
    EXPECT_FALSE(movie->visualMovieBoxIsOpaque());
    movie->setVisualDrawsMovieBoxBackgroundColor(true);
    EXPECT_TRUE(movie->visualMovieBoxIsOpaque());
    EXPECT_EQ(cornerAt(5), (std::array<std::uint8_t, 3> {0, 0, 255}));
    EXPECT_EQ(movie->visualBackgroundColor(), (ZKColor {1, 0, 0}));
    EXPECT_EQ(barCodeAt(*movie, 15), 5);
}

TEST(MovieServer, MetersAndTheEqualizerHearWhatPlays)
{
    auto movie = openEditable(clip({.frameCount = 300}));
    // The list's size says how many channels are wanted. While metering is off it comes back
    // empty, not as two zeroes, so callers have to look at the size before they read a level.
    LVAudioVolumeLevels power {std::vector<float>(2)};
    movie->powerLevels(power, 0);
    EXPECT_TRUE(power.levels.empty());

    movie->setVolumeMeteringEnabled(true, 0);
    EXPECT_TRUE(movie->volumeMeteringEnabled(0));
    EXPECT_TRUE(movie->hasEqualizer());
    movie->setNumberOfEqualizerBandLevels(8);
    EXPECT_EQ(movie->numberOfEqualizerBandLevels(), 8);
    movie->play();
    EXPECT_TRUE(waitUntil([&] {
        // Offers room for eight channels, and the stereo clip cuts the list to 2. A fresh list is
        // made for each try, because the call changes its size.
        LVAudioVolumeLevels peaks {std::vector<float>(8)};
        movie->peakLevels(peaks, 0);
        return peaks.levels.size() == 2 && peaks.levels[0] > 0.1;
    }));
    EXPECT_EQ(movie->numberOfEqualizerDeviceChannels(), 2);

    LVAudioFrequencyLevels bands {.channelCount = 1, .bandCount = 8};
    movie->equalizerBandLevels(bands);
    ASSERT_EQ(bands.levels.size(), 8);
    EXPECT_EQ(bands.channelCount, 1);
    // The tone lies in the fourth of eight bands from 40 Hz to 16 kHz.
    EXPECT_EQ(std::ranges::max_element(bands.levels) - bands.levels.begin(), 3);
    // Asking for no bands sets the channel count to 0 as well, whatever was passed in.
    LVAudioFrequencyLevels none {.channelCount = 2, .bandCount = 0};
    movie->equalizerBandLevels(none);
    EXPECT_EQ(none.channelCount, 0);
}

TEST(MovieServer, PlaysTheAlternateOfTheLanguageThatIsChosen)
{
    // Two sound tracks of one group: English at the tone's pitch, French an octave higher.
    auto movie = openEditable(clip({.frameCount = 300, .languages = {"eng", "fra"}}));
    auto sound = movie->audioLanguageTracks();
    ASSERT_EQ(sound.size(), 2u);
    ASSERT_EQ(movie->alternateTracks().size(), 2u);
    EXPECT_TRUE(movie->hasLanguages());
    EXPECT_EQ(movie->alternateTrack(), sound[0]);
    movie->setVolumeMeteringEnabled(true, 0);
    movie->setNumberOfEqualizerBandLevels(8);
    movie->play();
    // 440 Hz lies in the fourth of eight bands from 40 Hz to 16 kHz, 880 Hz in the fifth.
    auto loudestBand = [&] {
        LVAudioFrequencyLevels bands {.channelCount = 1, .bandCount = 8};
        movie->equalizerBandLevels(bands);
        // Until eight levels have arrived the answer is -1, which is no band, so the waits below
        // go on instead of reading a list that is too short.
        return bands.levels.size() == 8 ? std::ranges::max_element(bands.levels) - bands.levels.begin() : -1;
    };
    EXPECT_TRUE(waitUntil([&] { return loudestBand() == 3; }));

    constexpr std::int64_t english = 0, french = 1;
    // The tracks are alternates of each other, so switching French on switches English off, and
    // the movie's language and current alternate follow.
    movie->setMovieLanguage(sound[1], 1);
    EXPECT_TRUE(waitUntil([&] { return loudestBand() == 4; }));
    EXPECT_FALSE(sound[0]->isEnabled());
    EXPECT_EQ(movie->alternateTrack(), sound[1]);
    EXPECT_EQ(movie->language(), french);

    movie->setLanguage(english);
    EXPECT_TRUE(waitUntil([&] { return loudestBand() == 3; }));
    EXPECT_TRUE(sound[0]->isEnabled());
    EXPECT_FALSE(sound[1]->isEnabled());

    // Out of the group, the French track no longer gives way.
    sound[1]->setAlternate(nullptr);
    // Two alternates have become one, which leaves nothing to choose between, so the movie no
    // longer counts as having languages.
    EXPECT_EQ(movie->alternateTracks().size(), 1u);
    EXPECT_FALSE(movie->hasLanguages());
    sound[1]->setEnabled(true);
    movie->setMovieLanguage(sound[1], 1);
    EXPECT_TRUE(sound[0]->isEnabled());
    // A group has one enabled member at a time. English is on when French joins it again, so
    // French is the one that is switched off.
    sound[1]->setAlternate(sound[0]);
    EXPECT_EQ(sound[1]->alternate(), sound[0]);
    EXPECT_FALSE(sound[1]->isEnabled());
}

TEST(MovieServer, ReadsTimeCodesFromItsTimeCodeTrackAsEditsMoveThem)
{
    auto movie = openEditable(clip({.container = "mov", .audioCodec = "", .options = {"-timecode", "01:00:00:00"}}));
    auto timeCode = movie->timeCodeTrack();
    ASSERT_TRUE(timeCode);
    EXPECT_TRUE(timeCode->isTimeCode());
    EXPECT_FALSE(timeCode->isTimeCodeDropFrame());
    // At 30 frames a second, 45 frames are one second and 15 frames, added to the start at one
    // hour.
    EXPECT_EQ(timeCode->timeCodeStringForTime(frames(45)), "01:00:01:15");
    EXPECT_EQ(movie->currentTimeCodeForInfoPanel(), "01:00:00:00");
    movie->setCurrentTime(frames(31));
    EXPECT_EQ(movie->currentTimeCodeForInfoPanel(), "01:00:01:01");
    EXPECT_EQ(movie->timeCodeDurationForInfoPanel(), "00:00:02:00");

    // The time code is edited along with the pictures: the new first frame keeps the code that it
    // had at source frame 30, while the duration shrinks from two seconds to one.
    movie->deleteSegment(span(0, 30));
    EXPECT_EQ(timeCode->timeCodeStringForTime(frames(0)), "01:00:01:00");
    EXPECT_EQ(movie->timeCodeDurationForInfoPanel(), "00:00:01:00");

    auto video = movie->tracksOfMediaType(LVMediaTypeVideo).at(0);
    EXPECT_FALSE(video->isTimeCodeDropFrame());
    // A track without time codes gives no string at all, so callers have to test the result before
    // using it.
    EXPECT_FALSE(video->timeCodeStringForTime(frames(0)));
}

TEST(MovieServer, SkipsTheNumbersThatDropFrameTimeCodesDrop)
{
    auto movie = openEditable(
        clip({.container = "mov", .audioCodec = "", .options = {"-r", "30000/1001", "-timecode", "00:00:59;28"}}));
    auto timeCode = movie->timeCodeTrack();
    ASSERT_TRUE(timeCode);
    EXPECT_TRUE(timeCode->isTimeCodeDropFrame());
    // One frame lasts 1001/30000 of a second. Keeping the fraction whole puts each time exactly on
    // a frame's start, where a rounded one could fall into the frame before.
    auto ntscFrames = [](int count) { return LVMakeTime(1001 * count, 30000); };
    EXPECT_EQ(timeCode->timeCodeStringForTime(ntscFrames(1)), "00:00:59;29");
    // Drop-frame counting leaves out the numbers 00 and 01 at the start of each minute, except
    // every tenth minute. Counting on from 00:00:59;28, one frame gives ;29 and the next is
    // 00:01:00;02.
    EXPECT_EQ(timeCode->timeCodeStringForTime(ntscFrames(2)), "00:01:00;02");
}

TEST(MovieServer, ShowsAndHidesItsSubtitles)
{
    auto movie = openEditable(clip({.audioCodec = "", .subtitles = {"One", "Two"}}));
    auto subtitles = movie->subtitleTracks();
    ASSERT_EQ(subtitles.size(), 1u);
    // Each second's text shows for its first half, in white over the colour patches at the foot.
    auto whiteAtTheFoot = [&](int frame) {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(frame), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        // Shows that the frame asked for was the one drawn, and that the text doesn't cover its
        // bar code.
        EXPECT_EQ(readBarCode(*pixels), frame);
        int count = 0;
        for (int y = pixels->height() * 3 / 4; y < pixels->height(); ++y) {
            // Rows lie bytesPerRow() apart, which may be more than four bytes for each pixel, so
            // each row's start is worked out from the base address.
            const std::uint8_t* argb = pixels->baseAddress() + y * pixels->bytesPerRow();
            for (int x = 0; x < pixels->width(); ++x, argb += 4)
                count += argb[1] > 230 && argb[2] > 230 && argb[3] > 230;
        }
        return count;
    };
    // Frames 7 and 37 lie 0.23 seconds into their second, where the text shows; frame 22 lies 0.73
    // seconds in, where it is gone.
    EXPECT_GT(whiteAtTheFoot(7), 8);
    EXPECT_EQ(whiteAtTheFoot(22), 0);
    EXPECT_GT(whiteAtTheFoot(37), 8);
    movie->setSubtitlesVisible(false);
    EXPECT_FALSE(movie->areSubtitlesVisible());
    EXPECT_FALSE(subtitles[0]->isEnabled());
    EXPECT_EQ(whiteAtTheFoot(7), 0);
    movie->setSubtitlesVisible(true);
    EXPECT_TRUE(movie->areSubtitlesVisible());
    EXPECT_TRUE(subtitles[0]->isEnabled());
    EXPECT_GT(whiteAtTheFoot(7), 8);
    // The second argument switches the given track off with 0 and on with 1. As it is the one
    // subtitle track, the movie's visibility goes with it.
    movie->setSubtitles(subtitles[0], 0);
    EXPECT_FALSE(movie->areSubtitlesVisible());
    movie->setSubtitles(subtitles[0], 1);
    EXPECT_TRUE(subtitles[0]->isEnabled());
    EXPECT_FALSE(movie->areClosedCaptionsVisible());
}

TEST(MovieServer, SendsItsSubtitlesWithTheFramesThatItPlays)
{
    auto movie = openEditable(clip({.audioCodec = "", .subtitles = {"One", "Two"}}));
    struct Consumer : LVImageConsumer {
        // Guards `whiteByFrame`, which the frame callback fills while the test polls it.
        std::mutex lock;
        std::map<int, int> whiteByFrame;
        void setImageBuffer(const PXImageBufferRef& frame, HostTime) override
        {
            Picture picture = pictureOf(dynamic_cast<PXPixelBuffer&>(*frame));
            int white = 0;
            // Samples the part below 0.76 of the height at fractions of the picture, so the count
            // hardly depends on the size of the buffer that is delivered.
            for (double y = 0.76; y < 1; y += 0.01) {
                for (double x = 0; x < 1; x += 0.005) {
                    Color color = picture(x, y);
                    white += color.red > 230 && color.green > 230 && color.blue > 230;
                }
            }
            // Taken after the sampling, so that the polling test is not held up by it.
            std::lock_guard held(lock);
            whiteByFrame[readBarCode(picture)] = white;
        }
        void flushImageBuffersAfterHostTime(HostTime) override { }
    };
    auto consumer = std::make_shared<Consumer>();
    movie->addImageConsumer(consumer);
    auto whiteIn = [&](int frame) {
        movie->setCurrentTime(frames(frame));
        std::optional<int> white;
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard held(consumer->lock);
            auto found = consumer->whiteByFrame.find(frame);
            // The assignment yields the optional, which is true as soon as it holds a number, even
            // 0. Testing the number itself would wait in vain for frame 22, which has no white.
            return found != consumer->whiteByFrame.end() && (white = found->second);
        }));
        // If the frame never came, -1 fails both of the expectations below.
        return white.value_or(-1);
    };
    EXPECT_GT(whiteIn(7), 8);
    EXPECT_EQ(whiteIn(22), 0);
}

TEST(MovieServer, PlaysOnlyItsPreviewInPreviewMode)
{
    auto movie = openEditable(clip());
    auto screen = Screen::showing(*movie);
    ASSERT_TRUE(screen->comesToShow(0));
    // The range covers frames 20 to 29 and ends at the time of frame 30, which is where playback
    // has to stop.
    movie->setPreviewRange(span(20, 10));
    movie->setPreviewMode(true);
    ASSERT_TRUE(movie->previewMode());
    // Noted before play(), so that shown(started) leaves out what was on screen earlier.
    HostTime started = currentHostTime();
    movie->play();
    ASSERT_TRUE(waitUntil([&] { return !movie->isPlaying(); }));
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), frames(30)), 0);
    EXPECT_TRUE(waitUntil([&] { return !screen->shown(started).empty() && screen->shown(started).back() == 29; }));
    // The paused frame may still be on screen, or be drawn once more, until the preview's first frame takes its place:
    // that is the frame held from before, not one played.
    auto shown = screen->shown(started);
    if (!shown.empty() && shown.front() == 0)
        shown.erase(shown.begin());
    EXPECT_THAT(shown, testing::Each(testing::AllOf(testing::Ge(20), testing::Le(29))));

    // Out of preview mode the whole movie plays again, on from where the preview ended.
    movie->setPreviewMode(false);
    movie->play();
    EXPECT_TRUE(screen->comesToShow(59));
}

TEST(MovieServer, HoldsItsFrameWhileItIsNotIdled)
{
    auto movie = openEditable(clip());
    auto screen = Screen::showing(*movie);
    ASSERT_TRUE(screen->comesToShow(0));
    // Idling can be held for one movie or for all of them, and both switches must behave alike.
    // Each round switches its own back on, as the checks at the end confirm.
    const std::pair<std::string_view, std::function<void(bool)>> switches[] = {
        {"this movie", [&](bool isOn) { movie->setIdling(isOn); }},
        {"all movies", [](bool isOn) { LVMovie::setIdlingEnabled(isOn); }},
    };
    int frame = 0;
    for (const auto& [which, idles] : switches) {
        SCOPED_TRACE(which);
        movie->setCurrentTime(frames(frame));
        idles(false);
        movie->play();
        // This wait is meant to run out: for half a second the time must not pass the frame that
        // was set, although play() has been called.
        EXPECT_FALSE(waitUntil([&] { return LVTimeCompare(movie->currentTime(), frames(frame)) > 0; }, 0.5));
        EXPECT_FALSE(movie->isPlaying());
        // No second play() is needed: the one made while idling was off takes effect now.
        idles(true);
        frame += 20;
        // A busy machine may drop the very frame, so any later one will do.
        EXPECT_TRUE(waitUntil([&] { return !screen->shown().empty() && screen->shown().back() >= frame; }));
        movie->stop();
    }
    EXPECT_TRUE(movie->isIdling());
    EXPECT_TRUE(LVMovie::idlingEnabled());
}

TEST(MovieServer, DrawsTheLineTwentyOneCaptionsOfItsCaptionTrack)
{
    // "HI" pops on at once and is erased at one second.
    Composition composition
        = openMovie(ZKURL::fileURLWithPath(clip({.frameCount = 60, .audioCodec = ""})))->composition;
    // The caption track is added to the opened composition and saved to a file first, so that the
    // server meets it as it would any track it reads.
    composition.addTrack(lineTwentyOneCaptions());
    TemporaryDirectory directory;
    ASSERT_TRUE(saveMovie(composition, directory.file("captioned.mov")));
    auto movie = openEditable(directory.file("captioned.mov"));

    auto pixelsAt = [&](int frame) {
        return std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(frame), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
    };
    auto changedPixels = [](const PXPixelBuffer& shown, const PXPixelBuffer& plain) {
        Picture a = pictureOf(shown), b = pictureOf(plain);
        int count = 0;
        for (double y = 0; y < 1; y += 0.01) {
            for (double x = 0; x < 1; x += 0.01)
                count += a(x, y).red != b(x, y).red || a(x, y).green != b(x, y).green;
        }
        return count;
    };
    // Frames without captions are taken first, as the measure for the later ones. Frame 15 lies
    // half a second in, with the text up, and frame 45 at one and a half, after the erase.
    movie->setClosedCaptionsVisible(false);
    auto plainUp = pixelsAt(15), plainGone = pixelsAt(45);
    movie->setClosedCaptionsVisible(true);
    ASSERT_TRUE(movie->areClosedCaptionsVisible());
    // A still half a second in replays the commands before it; after the erase nothing is left.
    EXPECT_GT(changedPixels(*pixelsAt(15), *plainUp), 20);
    EXPECT_EQ(changedPixels(*pixelsAt(45), *plainGone), 0);
}

TEST(MovieServer, GivesItsSoundToTheSpeakersOfALayout)
{
    auto movie = openEditable(clip({.frameCount = 300}));
    EXPECT_EQ(movie->audioChannelLayout(), AudioChannelLayout::standard(2));
    auto heard = [&] {
        std::vector<float> peaks;
        EXPECT_TRUE(waitUntil([&] {
            LVAudioVolumeLevels levels {std::vector<float>(2)};
            movie->peakLevels(levels, 0);
            peaks = levels.levels;
            // The size is tested first, because std::ranges::max must not be given an empty range,
            // and the list can still be empty early on.
            return peaks.size() == 2 && std::ranges::max(peaks) > 0.1;
        }));
        return peaks;
    };
    movie->setVolumeMeteringEnabled(true, 0);
    movie->play();
    EXPECT_GT(std::ranges::min(heard()), 0.1);

    constexpr std::uint32_t left = 1, unused = 0;
    // One description for each speaker: the first is given the left channel, and the second,
    // labelled unused, has to fall silent.
    AudioChannelLayout leftOnly {.mChannelDescriptions = {{left}, {unused}}};
    std::shared_ptr<ZKError> error;
    ASSERT_TRUE(movie->setAudioChannelLayout(leftOnly, &error));
    EXPECT_EQ(movie->audioChannelLayout(), leftOnly);
    EXPECT_TRUE(waitUntil([&] { return heard().at(1) == 0; }));
    EXPECT_GT(heard().at(0), 0.1);

    // An empty layout describes no speakers and is refused, with the reason left in `error`.
    EXPECT_FALSE(movie->setAudioChannelLayout(AudioChannelLayout {}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), errInvalidArgument);
}

TEST(MovieServer, NamesAStreamByTheTypeOfItsPlaylist)
{
    TemporaryDirectory folder;
    WebServer server;
    const std::string playlist = folder.file("list.m3u8");
    // Copies the streams without encoding them, in pieces of about a second. A list size of 0
    // keeps all the pieces in the playlist.
    ASSERT_EQ(run({"ffmpeg", "-v", "error", "-i", clip({.frameCount = 60}), "-c", "copy", "-hls_time", "1",
                      "-hls_list_size", "0", playlist})
                  .status,
        0);
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithAttributes({{LVMovieURLAttribute, Value(server.url(playlist))}}, &error);
    ASSERT_TRUE(movie) << error->description();
    EXPECT_EQ(movie->MIMEType(), "application/x-mpegurl");
}

TEST(MovieServer, TellsWhatItIsAndWhereItCameFrom)
{
    std::string path = clip({.audioCodec = ""});
    auto movie = openEditable(path);
    EXPECT_EQ(movie->MIMEType(), "video/mp4");
    EXPECT_EQ(movie->sourceString(), path);
    EXPECT_FALSE(movie->isMPEG());
    movie->setHref("https://example.org/next");
    EXPECT_EQ(movie->href(), "https://example.org/next");

    movie->setCopyright("Ours");
    movie->setUserData(Data::copying("xy", 2), fourCC("xtra"), 1);
    EXPECT_EQ(movie->userDataAnnotations()["©cpy"], "Ours");
    EXPECT_EQ(movie->annotationsExtended()["cprt"], "Ours");
    Data records = movie->userDataRef().value();
    std::string_view bytes(reinterpret_cast<const char*>(records.data()), records.size());
    // A record begins with its length in four big-endian bytes: 4 for the length, 4 for "xtra" and
    // 2 for "xy" make 10, or 0x0A. The explicit size is needed, as a plain string would end at the
    // first zero byte.
    EXPECT_THAT(bytes, testing::HasSubstr(std::string_view("\0\0\0\x0Axtraxy", 10)));

    // The range that an edit or a drag takes is the selection; an empty one stands for the whole movie.
    movie->setSelection(span(10, 0));
    EXPECT_EQ(movie->minimumRangeForEdit().time, frames(10));
    EXPECT_EQ(secondsOf(movie->minimumRangeForEdit().duration), 0);
    movie->setSelection(span(10, 5));
    EXPECT_NEAR(secondsOf(movie->minimumRangeForEdit().duration), 5.0 / 30, 0.001);
    EXPECT_TRUE(movie->tracksWithMissingCodec().empty());
}

TEST(MovieServer, ReadsTheSamplesOfItsMediaFromTheCopiesThatTheyArePointedTo)
{
    TemporaryDirectory directory;
    const auto original = directory.file("original.mp4");
    const auto copy = directory.file("copy.mp4");
    std::filesystem::copy(clip(), original);
    std::filesystem::copy(original, copy);
    const auto shortened = directory.file("short.mp4");
    std::filesystem::copy(original, shortened);
    // Half the file can't hold all the samples that the media refers to, which makes it a copy to
    // refuse.
    std::filesystem::resize_file(shortened, std::filesystem::file_size(original) / 2);
    auto movie = openEditable(original);
    auto video = movie->tracksOfMediaType(LVMediaTypeVideo).at(0)->media();

    struct Refusal {
        std::shared_ptr<LVDataReference> reference;
        int index;
        Errstat status;
    };
    for (const auto& [reference, index, status] :
        {
            // The cases differ in what is wrong: an index past the media's one reference, no
            // reference, a file that is too short and a file that isn't there. The first uses a
            // good copy, so that the index alone is at fault.
            Refusal {LVDataReference::dataReferenceWithReferenceToFile(copy), 1, errInvalidArgument},
            Refusal {nullptr, 0, errInvalidDataReference},
            Refusal {LVDataReference::dataReferenceWithReferenceToFile(shortened), 0, errInvalidDataReference},
            Refusal {LVDataReference::dataReferenceWithReferenceToFile(directory.file("none.mp4")), 0, errFileNotFound},
        }) {
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(video->setDataReference(reference, index, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), status);
    }
    // After four refusals the media still reads from the original; a failed call leaves the
    // reference alone.
    EXPECT_EQ(video->dataReferences().at(0)->referenceFile(), original);

    // Each track's media has a reference of its own, so the sound has to be pointed to the copy
    // too before the original is overwritten.
    for (const auto& track : movie->tracks()) {
        std::shared_ptr<ZKError> error;
        EXPECT_TRUE(
            track->media()->setDataReference(LVDataReference::dataReferenceWithReferenceToFile(copy), 0, &error));
        EXPECT_FALSE(error);
    }
    EXPECT_EQ(video->dataReferences().at(0)->referenceFile(), copy);
    // With the original's bytes gone, its pictures come from the copy, and so does what is saved.
    {
        // Opening with std::ios::in as well keeps the file from being cut to nothing. The zeroes
        // then replace its bytes in place, and it stays as long as it was.
        std::ofstream(original, std::ios::binary | std::ios::in)
            << std::string(std::filesystem::file_size(original), '\0');
    }
    EXPECT_EQ(barCodeAt(*movie, 20), 20);
    const auto saved = directory.file("saved.mov");
    ASSERT_TRUE(movie->writeToFile(saved, {{LVMovieFlatten, true}}));
    EXPECT_EQ(decodedBarCodes(saved), numbers(0, 59));
}

TEST(MovieServer, IsSavedWhereItsDefaultDataReferenceSays)
{
    TemporaryDirectory directory;
    const auto original = directory.file("original.mov");
    const auto moved = directory.file("moved.mov");
    std::filesystem::copy(clip({.container = "mov", .frameCount = 30}), original);
    const Data before = contentsOfFile(original).value();
    auto movie = openEditable(original);
    for (const auto& [bytes, type] : {std::pair {"moved.mov", "alis"}, {"/moved.mov", "none"}, {"", "url "}}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(
            callServerForStatus(routine::setDefaultDataReference, movie->proxy(), Data::copying(bytes), fourCC(type))
                .status,
            errInvalidDataReference);
    }
    // The refused settings have left the reference on the original.
    EXPECT_EQ(movie->dataReference()->referenceFile(), original);

    // The file need not exist yet: updateMovieFile() below writes it where the reference now
    // points and leaves the original as it is, byte for byte.
    movie->setDefaultDataReference(Data::copying(moved), fourCC("alis"));
    EXPECT_EQ(movie->dataReference()->referenceFile(), moved);
    movie->deleteSegment(span(0, 10));
    ASSERT_TRUE(movie->updateMovieFile());
    // Its samples are still in the original, which it refers to.
    EXPECT_EQ(barCodesOf(*openEditable(moved)), numbers(10, 29));
    EXPECT_EQ(contentsOfFile(original), before);
}

TEST(MovieServer, NorANewServerDecodesWhatTheApplicationDisabled)
{
    std::string disabled = clip({.videoCodec = "mpeg4", .audioCodec = ""});
    std::string kept = clip({.audioCodec = ""});
    // Decodes the clip once beforehand, so that the -1 further down can be put down to the
    // disabling and not to the clip.
    EXPECT_EQ(barCodeAt(*openEditable(disabled), 5), 5);

    // Nothing in this test takes it back, and a new server is told of it too, so a test that needs
    // mpeg4 pictures from the server must run earlier in the same process.
    LVMovie::disableComponent({fourCC("imdc"), fourCC("mp4v")});
    // Another maker's decoder, flags that ours lack and versions that ours are past match none.
    LVMovie::disableComponent({fourCC("imdc"), fourCC("avc1"), fourCC("xmpl")});
    LVMovie::disableComponent({fourCC("imdc"), fourCC("avc1"), 0, 1, 1});
    LVMovie::disableComponents({fourCC("imdc"), fourCC("avc1")}, 1, 2);
    auto& controller = LumavexServerController::sharedServerController();
    // The first round meets the server that was already running when the decoder was disabled, the
    // second one that starts afterwards.
    for (int server = 0; server < 2; ++server) {
        auto movie = openEditable(disabled);
        EXPECT_EQ(barCodeAt(*movie, 5), -1);
        auto missing = movie->tracksWithMissingCodec();
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0]->mediaType(), std::string(LVMediaTypeVideo));
        EXPECT_EQ(barCodeAt(*openEditable(kept), 5), 5);

        kill(controller.serverProcessIdentifier(), SIGKILL);
        // The controller gives 0 once it has noticed the death. Going on sooner could let the next
        // round reach for the process that was killed.
        ASSERT_TRUE(waitUntil([&] { return controller.serverProcessIdentifier() == 0; }));
    }
}

TEST(MovieServer, GivesItsArtworkAsAttributesAndAsAMovieOfThePicture)
{
    // A single picture with the bar code 0, which the artwork movie has to show at the end.
    const std::string picture = clip({.container = "png", .frameCount = 1, .videoCodec = "png", .audioCodec = ""});
    Composition composition = openMovie(ZKURL::fileURLWithPath(clip({.frameCount = 15})))->composition;
    composition.metadata.tags = {{"covr", MetadataEntry::PNG, *contentsOfFile(picture)}};
    TemporaryDirectory directory;
    ASSERT_TRUE(saveMovie(composition, directory.file("covered.m4v")));

    auto movie = openEditable(directory.file("covered.m4v"));
    Dictionary attributes = movie->albumArtworkAttributes();
    EXPECT_EQ(attributes[LVMovieAlbumArtworkData], Value(*contentsOfFile(picture)));
    EXPECT_EQ(attributes[LVMovieAlbumArtworkType], Value("org.lumavex.png"));
    auto artwork = movie->albumArtworkMovie();
    ASSERT_TRUE(artwork);
    EXPECT_TRUE(artwork->usesKestrane());
    EXPECT_EQ(artwork->naturalSize(), openEditable(picture)->naturalSize());
    EXPECT_EQ(barCodeAt(*artwork, 0), 0);

    // Without a cover there is an empty dictionary and no movie, which callers have to expect.
    auto bare = openEditable(clip({.frameCount = 15}));
    EXPECT_TRUE(bare->albumArtworkAttributes().empty());
    EXPECT_FALSE(bare->albumArtworkMovie());
}

TEST(MovieServer, TakesItsChaptersFromTheTrackThatItIsGiven)
{
    auto movie = openEditable(clip({.audioCodec = "", .chapters = {"One", "Two"}}));
    auto chapters = movie->chapterTrack();
    ASSERT_TRUE(chapters);
    // The chapters hang on the "chap" reference to the track. Removing that is enough to lose
    // them, and the same track can be given back afterwards.
    movie->deleteReferencesToTrack(chapters, "chap");
    EXPECT_FALSE(movie->hasChapters());
    EXPECT_TRUE(movie->chapters().empty());
    movie->setChapterTrack(chapters);
    EXPECT_EQ(movie->chapters().size(), 2u);
    // The time 3/2 is one and a half seconds, inside the second chapter, whose index is 1.
    EXPECT_EQ(movie->chapterIndexForTime(LVMakeTime(3, 2)), 1);
}

TEST(MovieServer, ChangesItsGeometryAperturesAndVolume)
{
    auto movie = openEditable(clip());
    movie->translate({10, 20});
    movie->scale(2, {0, 0});
    EXPECT_NE(movie->movieMatrix(), MatrixRecord());
    MatrixRecord untranslated = movie->movieMatrixWithoutTranslation();
    EXPECT_EQ(untranslated.matrix[2][0], 0);
    // The matrix holds 16.16 fixed-point numbers, so a scale of 2 is 2 * 65536 = 0x20000.
    EXPECT_EQ(untranslated.matrix[0][0], 0x20000);

    // Starts again from the identity, so that the quarter turn is seen alone: 160 by 96 becomes 96
    // by 160, for the natural size and for the drawn frame.
    movie->setMovieMatrix(MatrixRecord());
    movie->rotate(90, {0, 0});
    EXPECT_EQ(movie->naturalSize(), DWSize(96, 160));
    EXPECT_EQ(movie->frameImageAtTime(frames(3))->size(), DWSize(96, 160));
    movie->setMovieMatrix(MatrixRecord());

    EXPECT_FALSE(movie->hasApertureModeDimensions());
    movie->generateApertureModeDimensions();
    EXPECT_TRUE(movie->hasApertureModeDimensions());
    movie->removeApertureModeDimensions();
    EXPECT_FALSE(movie->hasApertureModeDimensions());
    movie->setPlayerApertureMode(fourCC("enc "));
    EXPECT_EQ(movie->apertureMode(), LVMovieApertureModeEncodedPixels);
    EXPECT_EQ(movie->playerApertureMode(), fourCC("enc "));

    // The classic scale has 256 for full volume, so 128 comes out as 0.5 and reads back unchanged.
    movie->setClassicVolume(128);
    EXPECT_FLOAT_EQ(movie->volume(), 0.5);
    EXPECT_EQ(movie->classicVolume(), 128);
}

TEST(MovieServer, PlacesATracksPicturesWhereItsGeometrySays)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    auto video = movie->tracksOfMediaType(LVMediaTypeVideo).at(0);
    auto frameSize = [&] { return movie->frameImageAtTime(frames(3))->size(); };
    video->rotate(90);
    EXPECT_EQ(movie->naturalSize(), DWSize(96, 160));
    EXPECT_EQ(frameSize(), DWSize(96, 160));
    video->resetMatrix();
    EXPECT_EQ(video->affineTransform(), DWAffineTransform());
    EXPECT_EQ(barCodeAt(*movie, 3), 3);
    // A mirrored bar code no longer reads as 3, and a second flip undoes the first.
    video->flipX();
    EXPECT_NE(barCodeAt(*movie, 3), 3);
    video->flipX();
    EXPECT_EQ(barCodeAt(*movie, 3), 3);

    // Halves the 160 by 96 picture and moves it. The frame is then 80 by 48, so the offset of 10
    // and 20 adds no border around it.
    video->setBounds(DWRect({10, 20}, DWSize(80, 48)));
    EXPECT_EQ(video->bounds(), DWRect({10, 20}, DWSize(80, 48)));
    EXPECT_EQ(frameSize(), DWSize(80, 48));
    EXPECT_EQ(barCodeAt(*movie, 3), 3);
    // The natural width belongs to the media and stays at 160; the displayed one follows the
    // bounds.
    EXPECT_FLOAT_EQ(video->naturalWidth(), 160);
    EXPECT_FLOAT_EQ(video->displayedWidth(), 80);
    video->setHorizontalOffset(0);
    video->setPosition({30, 0});
    EXPECT_EQ(video->bounds().origin, DWPoint(30, 0));
    // The size is set outright and not multiplied: 320 by 192 is twice the natural size but four
    // times the 80 by 48 shown just before.
    video->setCurrentSize(DWSize(320, 192));
    EXPECT_EQ(frameSize(), DWSize(320, 192));
    EXPECT_EQ(barCodeAt(*movie, 3), 3);
}

TEST(MovieServer, ItsColourAdjustmentsChangeItsFrames)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    // The red patch, and the green one beside it.
    auto patches = [&] {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(3), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        Picture picture = pictureOf(*pixels);
        // Four patches lie side by side along the foot, each a quarter of the width, so 0.125 and
        // 0.375 are the middles of the first two.
        return std::pair {picture(0.125, 0.875), picture(0.375, 0.875)};
    };
    // Kept as the measure for the later adjustments, and compared once more at the end.
    auto [red, green] = patches();
    EXPECT_GT(red.red, red.green + 100);

    movie->setVisualSaturation(0);
    auto [grey, _] = patches();
    EXPECT_LT(std::abs(grey.red - grey.green) + std::abs(grey.red - grey.blue), 10);
    movie->setVisualSaturation(1);

    movie->setVisualBrightness(0.5);
    EXPECT_GT(patches().first.green, red.green + 60);
    movie->setVisualBrightness(0);

    // With no contrast left, two patches that differed strongly come out nearly the same.
    movie->setVisualContrast(0);
    auto [flatRed, flatGreen] = patches();
    EXPECT_LT(flatRed.distanceTo(flatGreen), 10);
    movie->setVisualContrast(1);

    // A third of a turn takes red to green.
    movie->setVisualHue(2.0f / 3);
    auto [turned, __] = patches();
    EXPECT_GT(turned.green, turned.red + 60);
    movie->setVisualHue(0);
    // Red is back to within 10 of where it began, which also shows that the values set in between,
    // 1 for saturation and contrast and 0 for brightness, are the neutral ones.
    EXPECT_LT(patches().first.distanceTo(red), 10);
}

TEST(MovieServer, ItsSoundSettingsChangeWhatIsHeard)
{
    // Twenty seconds of sound, so that the clip outlasts the waits below, each of which needs it
    // to be playing.
    auto movie = openEditable(clip({.frameCount = 600}));
    movie->setVolumeMeteringEnabled(true, 0);
    movie->setNumberOfEqualizerBandLevels(8);
    movie->play();
    auto peaksAre = [&](const std::function<bool(float left, float right)>& isHeard) {
        return waitUntil([&] {
            LVAudioVolumeLevels levels {std::vector<float>(2)};
            movie->peakLevels(levels, 0);
            return levels.levels.size() == 2 && isHeard(levels.levels[0], levels.levels[1]);
        });
    };
    auto loudestBand = [&] {
        LVAudioFrequencyLevels bands {.channelCount = 1, .bandCount = 8};
        movie->equalizerBandLevels(bands);
        return bands.levels.size() == 8 ? std::ranges::max_element(bands.levels) - bands.levels.begin() : -1;
    };
    float full = 0;
    // The condition also stores the quieter channel's peak. The wait ends with the first reading
    // that passes, so `full` keeps that one as the measure for the gain and bass checks.
    ASSERT_TRUE(peaksAre([&](float left, float right) { return (full = std::min(left, right)) > 0.1; }));

    movie->setBalance(-1);
    EXPECT_TRUE(peaksAre([](float left, float right) { return left > 0.1 && right < 0.01; }));
    movie->setBalance(0);
    movie->setGain(0.25);
    EXPECT_TRUE(peaksAre([&](float left, float right) { return std::max(left, right) < full * 0.4; }));
    movie->setGain(1);
    // Waits for the level to recover before the bass is raised, so that the next check starts from
    // the full level and not from the lowered one.
    EXPECT_TRUE(peaksAre([&](float left, float) { return left > full * 0.8; }));
    // The bass shelf reaches up to the tone.
    movie->setBass(1);
    EXPECT_TRUE(peaksAre([&](float left, float) { return left > full * 1.2; }));
    movie->setBass(0);
    EXPECT_TRUE(peaksAre([&](float left, float) { return left < full * 1.1; }));

    // An octave up takes the tone from the fourth band to the fifth.
    EXPECT_TRUE(waitUntil([&] { return loudestBand() == 3; }));
    // Twelve semitones are an octave, which doubles the frequency.
    movie->setPitch(12);
    EXPECT_TRUE(waitUntil([&] { return loudestBand() == 4; }));
}

TEST(MovieServer, KeepsPanoramaSettingsButHasNoNodes)
{
    auto movie = openEditable(clip());
    movie->setFieldOfView(60);
    movie->zoom(2);
    movie->setPanAngle(45);
    movie->setHotspotsVisible(true);
    movie->setConstraints({-30, 30}, 1);
    // Zooming by 2 halves the field of view that was set: 60 becomes 30.
    EXPECT_EQ(movie->fieldOfView(), 30);
    EXPECT_EQ(movie->panAngle(), 45);
    EXPECT_TRUE(movie->hotspotsVisible());
    EXPECT_EQ(movie->constraints(1).maximumAngle, 30);
    // The constraints were set for axis 1 alone, so axis 2 still has none.
    EXPECT_EQ(movie->constraints(2).maximumAngle, 0);
    EXPECT_FALSE(movie->isVRMovie());
    EXPECT_EQ(movie->interactivityFeatures(), std::nullopt); // none, rather than an empty list
    EXPECT_EQ(movie->nodeCount(), 0);
    EXPECT_TRUE(movie->nodes().empty());
    EXPECT_FALSE(movie->currentNode());
}

TEST(MovieServer, AnswersForNodesAsAMovieWithoutThem)
{
    auto movie = openEditable(clip());
    // A nudge turns the view over the flat picture by a tenth of what it shows.
    movie->nudge(180);
    movie->nudge(90);
    // With no field of view set, the view spans 90 degrees, so a nudge turns it by 9: the one at
    // 180 along one axis, the one at 90 along the other.
    EXPECT_EQ(movie->panAngle(), 9);
    EXPECT_EQ(movie->tiltAngle(), 9);
    movie->setFieldOfView(30);
    movie->nudge(315);
    // The view now spans 30 degrees, so a nudge is 3. The one at 315 goes diagonally and takes
    // both angles from 9 to 6.
    EXPECT_EQ(movie->panAngle(), 6);
    EXPECT_EQ(movie->tiltAngle(), 6);
    EXPECT_EQ(movie->status(), noErr);
    // Not one of the directions that a nudge can take: the movie's status tells of it, and the
    // angles stay as they are.
    movie->nudge(10);
    EXPECT_EQ(movie->status(), errInvalidArgument);

    // There is no node to go to, nor a hotspot to find or trigger.
    movie->goToNode(1);
    EXPECT_EQ(movie->status(), errInvalidArgument);
    // Asking for a hotspot where there is none is no error. The call succeeds, and its answer of 0
    // means none.
    auto hotspot = callServerForStatus(routine::hotspotAtIndex, movie->proxy(), 0);
    EXPECT_EQ(hotspot.status, noErr);
    EXPECT_EQ(hotspot.value, 0u);
    EXPECT_EQ(callServer(routine::triggerHotspot, movie->proxy()), noErr);
    EXPECT_EQ(movie->status(), errInvalidArgument);
    EXPECT_EQ(movie->panAngle(), 6);
}

TEST(MovieServer, NamesEachMovieAndItsControllerByATokenOfItsOwn)
{
    auto first = openEditable(clip());
    auto second = openEditable(clip());
    // A set drops duplicates, so a size of 4 shows that the two movies and their two controllers
    // all have different tokens.
    const std::set tokens {first->objectToken(), first->movieControllerObjectToken(), second->objectToken(),
        second->movieControllerObjectToken()};
    EXPECT_EQ(tokens.size(), 4u);
    EXPECT_FALSE(tokens.contains(0));
    // Taken before the edit and the change of controller type, neither of which may give the movie
    // or its controller a new token.
    const std::pair before {first->objectToken(), first->movieControllerObjectToken()};
    first->deleteSegment(span(0, 2));
    first->setControllerType(std::string(LVMovieVantrelControllerType));
    EXPECT_EQ(std::pair(first->objectToken(), first->movieControllerObjectToken()), before);
}

TEST(MovieServer, LooksOverItsPictureThroughItsPanoramaSettings)
{
    auto movie = openEditable(clip());
    // The colours at the left and the right of the frame's lowest eighth.
    auto bottomColors = [&] {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(5), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        // Without an image there is nothing to sample, so two default colours are returned and the
        // null pointer is not followed.
        if (!pixels)
            return std::pair(Color {}, Color {});
        Picture picture = pictureOf(*pixels);
        return std::pair(picture(0.2, 0.95), picture(0.8, 0.95));
    };
    auto [red, green, blue, yellow] = patchColors;
    auto near = [](Color seen, Color expected) { return seen.distanceTo(expected) < 40; };
    struct View {
        float fieldOfView, panAngle, tiltAngle;
        Color left, right;
    };
    // Half the field of view shows a quarter of the picture; turned far enough, its lower corners.
    for (const View& view : {
             // The patches run red, green, blue, yellow. The whole picture has red at 0.2 and
             // yellow at 0.8. With 45 degrees half the width is seen: turned to the right half,
             // 0.2 and 0.8 fall on 0.6 and 0.9, blue and yellow; turned to the left half, on 0.1
             // and 0.4, red and green.
             View {0, 0, 0, red, yellow},
             View {45, -90, -90, blue, yellow},
             View {45, 90, -90, red, green},
         }) {
        SCOPED_TRACE(testing::Message() << view.fieldOfView << " " << view.panAngle << " " << view.tiltAngle);
        movie->setFieldOfView(view.fieldOfView);
        movie->setPanAngle(view.panAngle);
        movie->setTiltAngle(view.tiltAngle);
        auto [left, right] = bottomColors();
        EXPECT_TRUE(near(left, view.left)) << left.red << " " << left.green << " " << left.blue;
        EXPECT_TRUE(near(right, view.right)) << right.red << " " << right.green << " " << right.blue;
    }

    // Zooming in on the middle leaves the patches below the view, and what plays is seen the same way.
    movie->setFieldOfView(0);
    movie->setPanAngle(0);
    movie->setTiltAngle(0);
    movie->zoom(2);
    // A field of view of 0 stands for the full 90 degrees, so zooming by 2 gives 45 and not 0.
    EXPECT_EQ(movie->fieldOfView(), 45);
    auto [left, right] = bottomColors();
    EXPECT_FALSE(near(left, red) || near(right, yellow));
    auto screen = Screen::showing(*movie);
    movie->setCurrentTime(frames(7));
    // Expected to run out after a second: the zoomed view cuts into the bar code, so 7 can't be
    // read. Widening the view again brings the frame out without playing or seeking.
    EXPECT_FALSE(waitUntil([&] { return !screen->shown().empty() && screen->shown().back() == 7; }, 1));
    movie->setFieldOfView(0);
    EXPECT_TRUE(screen->comesToShow(7));
}

TEST(MovieServer, RunsEditCommandsAndCopiesAnnotations)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    movie->setSelection(span(10, 20));
    // Cuts frames 10 to 29, so what was frame 30 is now at 10.
    EXPECT_EQ(_executeCommand(*movie, LVEditCommandCut), 0);
    EXPECT_EQ(barCodeAt(*movie, 10), 30);
    EXPECT_EQ(_executeCommand(*movie, LVEditCommandPaste), 0);
    EXPECT_EQ(_executeCommand(*movie, fourCC("what")), errUnsupported);
    // An empty selection gives the copy command nothing to take, and it is refused.
    movie->setSelection(span(0, 0));
    EXPECT_EQ(_executeCommand(*movie, LVEditCommandCopy), errInvalidArgument);

    auto other = openEditable(clip({.audioCodec = ""}));
    movie->setCopyright("Ours");
    movie->setUserData(Data::copying("xy", 2), fourCC("xtra"), 1);
    _copyAnnotationsAndUserDataToMovie(*movie, *other);
    EXPECT_EQ(other->copyright(), "Ours");
    EXPECT_EQ(other->userDataOfType(fourCC("xtra")), Data::copying("xy", 2));
}

/// Undo and redo as the movie view does them: each edit keeps the state before it on the server, and
/// undoing swaps that with the movie's, which leaves the state to redo to.
TEST(MovieServer, UndoAndRedoBySwappingStatesMatchAListOfFrames)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    // Pairs a state that the server holds with the list of frames that the movie should show in
    // it.
    struct Step {
        wire::Proxy state;
        std::vector<int> frames;
    };
    std::vector<Step> undos, redos;
    std::vector<int> model = numbers(0, 59);
    // The fixed seed repeats the same edits on each run, so a round that fails can be run again.
    std::mt19937 random(11);
    // Swapping uses up the state passed in and returns a new one for what the movie was, which
    // goes on the other list with the model from before. One function therefore does both undo and
    // redo.
    auto swap = [&](std::vector<Step>& from, std::vector<Step>& to) {
        Step step = from.back();
        from.pop_back();
        to.push_back({callServer(routine::swapMovieEditStates, movie->proxy(), step.state), model});
        model = step.frames;
    };
    for (int round = 0; round < 40; ++round) {
        // Of four kinds, 0 undoes, 1 redoes, 2 deletes and 3 copies frames to the front. When
        // there is nothing to undo or redo, or 20 frames or fewer are left to delete from, the
        // round copies instead.
        int kind = int(random() % 4);
        if (kind == 0 && !undos.empty()) {
            swap(undos, redos);
        } else if (kind == 1 && !redos.empty()) {
            swap(redos, undos);
        } else {
            int first = int(random() % model.size());
            // Takes 1 to 6 frames and stays inside the movie: from the last frame on, the count is
            // 1. Deleting needs more than 20 frames, so at least 15 remain and the remainder by
            // the model's size is defined.
            int count = 1 + int(random() % std::min<std::size_t>(model.size() - first, 6));
            undos.push_back({callServer(routine::createMovieEditState, movie->proxy()), model});
            // A new edit ends the chance to redo, so the states kept for it are destroyed on the
            // server as well as dropped here.
            for (const Step& dropped : std::exchange(redos, {}))
                EXPECT_EQ(callServer(routine::destroyMovieEditState, dropped.state), noErr);
            if (model.size() > 20 && kind == 2) {
                movie->deleteSegment(span(first, count));
                model.erase(model.begin() + first, model.begin() + first + count);
            } else {
                // Copied out first, because a vector must not be given a range of its own to
                // insert.
                std::vector<int> copied(model.begin() + first, model.begin() + first + count);
                movie->insertSegmentOfMovie(movie, span(first, count), frames(0));
                model.insert(model.begin(), copied.begin(), copied.end());
            }
        }
        // Compared after each round, so that a mismatch names the round in which it arose and not
        // just the end result.
        ASSERT_EQ(LVTimeCompare(movie->duration(), frames(std::ssize(model))), 0) << "round " << round;
    }
    EXPECT_EQ(barCodesOf(*movie), model);
    TemporaryDirectory directory;
    ASSERT_TRUE(movie->writeToFile(directory.file("undone.mov"), {{LVMovieFlatten, true}}));
    EXPECT_EQ(decodedBarCodes(directory.file("undone.mov")), model);
    while (!undos.empty())
        swap(undos, redos);
    EXPECT_EQ(barCodesOf(*movie), numbers(0, 59));
}

TEST(MovieServer, RefusesSettingsThatDoNotFitAndGoesOn)
{
    auto movie = openEditable(clip());
    std::shared_ptr<ZKError> error;
    // The low 16 bits of a layout tag give its number of channels, so this one claims 65535.
    EXPECT_FALSE(movie->setAudioChannelLayout({.mChannelLayoutTag = 147 << 16 | 0xFFFF}, &error));
    ByteWriter claimsMore;
    // Writes a layout by hand: a tag, a bitmap and a count of a billion descriptions, none of
    // which follow. The server must refuse it by the size of the data and not trust the count.
    for (std::uint32_t word : {0u, 0u, 1'000'000'000u})
        claimsMore.bytes({reinterpret_cast<const std::uint8_t*>(&word), sizeof word});
    EXPECT_TRUE(callServer(routine::setAudioChannelLayout, movie->proxy(), claimsMore.take()));
    EXPECT_EQ(movie->audioChannelLayout(), AudioChannelLayout::standard(2));

    // Far too many bands are cut down to 256 rather than refused.
    movie->setNumberOfEqualizerBandLevels(1 << 30);
    EXPECT_EQ(movie->numberOfEqualizerBandLevels(), 256);
    // One bound that is not a number turns the whole pair away, so the good maximum of 1 isn't
    // stored either.
    movie->setConstraints({std::nanf(""), 1}, 1);
    EXPECT_EQ(movie->constraints(1).maximumAngle, 0);
    movie->setFieldOfView(std::numeric_limits<float>::infinity());
    EXPECT_EQ(movie->fieldOfView(), 0);
    // Finds nothing, and does no harm, for an empty text; the next two do the same for an
    // indefinite time and for an offset of -1.
    EXPECT_EQ(movie->findText("", 1, LVZeroTime, 0, 0, LVTextSearchStartTime), -1);
    EXPECT_EQ(movie->findText("a", 7, LVIndefiniteTime, 0, 0, LVTextSearchStartTime), -1);
    EXPECT_EQ(movie->findText("a", 1, LVZeroTime, -1, LVTextSearchFromOffset | LVTextSearchBackwards, 0), -1);
    EXPECT_EQ(barCodeAt(*movie, 5), 5);
}

TEST(MovieServer, AnEditStateLastsUntilItIsSwappedOrDestroyed)
{
    auto movie = openEditable(clip({.audioCodec = ""}));
    wire::Proxy saved = callServer(routine::createMovieEditState, movie->proxy());
    movie->deleteSegment(span(0, 30));
    wire::Proxy edited = callServer(routine::swapMovieEditStates, movie->proxy(), saved);
    // The swap has brought back all the frames, so 40 is in its place, and `edited` now holds the
    // shortened state.
    EXPECT_EQ(barCodeAt(*movie, 40), 40);
    // The swap used up `saved`, so a second one with it is refused. The same goes below for
    // `edited` once it has been destroyed.
    EXPECT_EQ(callServerForStatus(routine::swapMovieEditStates, movie->proxy(), saved).status, errInvalidArgument);
    EXPECT_EQ(callServerForStatus(routine::destroyMovieEditState, edited).status, noErr);
    EXPECT_EQ(callServerForStatus(routine::swapMovieEditStates, movie->proxy(), edited).status, errInvalidArgument);
}

} // namespace
} // namespace lumavex::test
