#include <lumavex/backends/legacy/LVDataReferenceEnumerator.h>
#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/backends/legacy/LVMediaKeys.h>
#include <lumavex/backends/legacy/LVUtilities.h>
#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/Language.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/WebServer.h>

#include <fstream>
#include <gmock/gmock.h>
#include <lumavex/lumavex.h>
#include <sstream>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

std::shared_ptr<LVMovie> openEditable(const std::string& path)
{
    auto movie = LVMovie::movieWithFile(path);
    if (!movie)
        throw std::runtime_error("can't open " + path);
    movie->setEditable(true);
    return movie;
}

TEST(LVUtilities, KeepsTheServersSettingsAndAnswersForItsLanguage)
{
    // The server takes its languages from the environment that it inherits.
    setenv("LANGUAGE", "he", 1);
    auto& utilities = LVUtilities::lvUtilities();
    EXPECT_EQ(utilities.preferredLanguage(), 10);
    EXPECT_EQ(utilities.languageFromLVPreferences(), 10);
    EXPECT_EQ(utilities.systemDirection(), -1);
    EXPECT_EQ(utilities.applicationTextEncoding(), 5);
    EXPECT_NE(LumavexServerController::sharedServerController().serverProcessIdentifier(), 0);

    EXPECT_TRUE(utilities.isAutoTransport());
    utilities.setTransportProtocol(2, 8080);
    EXPECT_EQ(utilities.transportProtocol(), 2);
    EXPECT_EQ(utilities.transportPort(), 8080);
    EXPECT_FALSE(utilities.isAutoTransport());
    utilities.setIsAutoTransport(true);
    EXPECT_TRUE(utilities.isAutoTransport());
    EXPECT_TRUE(utilities.legacyCodecsEnabled());
    utilities.setLegacyCodecsEnabled(false);
    EXPECT_FALSE(utilities.legacyCodecsEnabled());

    EXPECT_EQ(utilities.fontNumberForName("Helvetica"), 21);
    EXPECT_EQ(utilities.fontNameForNumber(21), "Helvetica");
    EXPECT_EQ(utilities.fontNameForNumber(999), std::nullopt);
    EXPECT_EQ(utilities.textEncodingFromLanguageCode(11), 1);
    EXPECT_EQ(utilities.textEncodingFromLanguageCode(0), 0);
}

TEST(LVMediaKeys, KeepsEachKeyOnceByType)
{
    auto& keys = LVMediaKeys::mediaKeys();
    EXPECT_EQ(keys.mediaKeysForType("stream"), std::nullopt);
    EXPECT_FALSE(LVMediaKeys::boolForType("stream", false));
    EXPECT_TRUE(LVMediaKeys::boolForType("stream", true));

    for (auto key : {"first", "second", "first"})
        keys.addMediaKey(key, "stream");
    keys.addMediaKey("other", "file");
    EXPECT_THAT(keys.mediaKeysForType("stream").value_or(std::vector<std::string>()), ElementsAre("first", "second"));
    EXPECT_TRUE(LVMediaKeys::boolForType("stream", false));

    keys.removeMediaKey("first", "stream");
    keys.removeMediaKey("second", "stream");
    EXPECT_EQ(keys.mediaKeysForType("stream"), std::nullopt);
    EXPECT_THAT(keys.mediaKeysForType("file").value_or(std::vector<std::string>()), ElementsAre("other"));
}

TEST(LVUtilities, ListsASiteOnceThatBothEnginesCache)
{
    TemporaryDirectory directory;
    setenv("XDG_CACHE_HOME", directory.file("cache").c_str(), 1);
    WebServer server;
    auto movie = openForPlayback(server.url(clip({.container = "mov"})));
    auto& utilities = LVUtilities::lvUtilities();
    ASSERT_TRUE(
        waitUntil([&] { return !utilities.sitesInDownloadCache().value_or(std::vector<std::string>()).empty(); }));
    EXPECT_THAT(*utilities.sitesInDownloadCache(), ElementsAre("[127.0.0.1]"));

    utilities.clearDownloadCacheForSite("[127.0.0.2]");
    EXPECT_THAT(*utilities.sitesInDownloadCache(), ElementsAre("[127.0.0.1]"));
    utilities.clearDownloadCacheForSite("[127.0.0.1]");
    EXPECT_THAT(utilities.sitesInDownloadCache().value_or(std::vector<std::string> {"?"}), testing::IsEmpty());
}

TEST(LVDataReferenceEnumerator, GivesEachReferenceOfAMovieOnce)
{
    std::string path = clip();
    auto movie = openEditable(path);
    ASSERT_EQ(movie->tracks().size(), 2);

    auto all = LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMovie(movie);
    auto only = all->nextObject();
    ASSERT_TRUE(only);
    EXPECT_EQ(only->referenceFile(), path);
    EXPECT_FALSE(all->nextObject());
    EXPECT_FALSE(all->nextObject());

    auto ofMedia = movie->tracks()[1]->media()->dataReferenceEnumerator();
    ASSERT_TRUE(ofMedia);
    auto first = ofMedia->nextObject();
    EXPECT_TRUE(first && first->isEqual(*only));
    EXPECT_FALSE(ofMedia->nextObject());

    EXPECT_FALSE(LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMovie(nullptr));
    EXPECT_FALSE(LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMedia(nullptr));
}

TEST(LVMedia, TakesALanguageQualityAndPlayHints)
{
    auto movie = openEditable(clip());
    auto media = movie->tracks().at(1)->media();
    media->setLanguage(std::int16_t(packedLanguageCode("fra")));
    media->setQuality(3);
    media->setPlayHints(0x106, 0x0ff);
    media->setPlayHints(0x300, 0x300);
    EXPECT_EQ(languageFromCode(std::uint16_t(media->language())), "fra");
    EXPECT_EQ(movie->tracks().at(1)->attributeForKey(LVTrackLanguageAttribute).intValue(), classicLanguageCode("fra"));
    EXPECT_EQ(media->quality(), 3);
    EXPECT_EQ(media->playHints(), 0x306);
    media->setTimeScale(1000);
    EXPECT_NE(media->timeScale(), 1000);

    // A dictionary with a value that can't be set is refused whole: the quality before it stays.
    media->setMediaAttributes(
        {{std::string(LVMediaQualityAttribute), 9}, {std::string(LVMediaTimeScaleAttribute), 1000}});
    EXPECT_EQ(media->quality(), 3);
    media->setMediaAttributes({{std::string(LVMediaQualityAttribute), 9}});
    EXPECT_EQ(media->quality(), 9);
}

TEST(LVDataReference, KeepsThePlatformsFormOfAReference)
{
    EXPECT_FALSE(LVDataReference::dataReferenceWithDataRef(Data::copying("/tmp/movie.mov"), ""));
    EXPECT_EQ(LumavexServerController::sharedServerController().serverProcessIdentifier(), 0);

    auto reference = LVDataReference::dataReferenceWithDataRef(Data::copying("/tmp/movie.mov"), "alis");
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->dataRef(), Data::copying("/tmp/movie.mov"));
    EXPECT_EQ(reference->dataRefType(), "alis");
    EXPECT_EQ(reference->referenceFile(), "/tmp/movie.mov");
}

TEST(EditableMovie, ADelegateThatCallsBackIntoItsMovieDuringASaveDoesNotStallIt)
{
    TemporaryDirectory directory;
    auto movie = openEditable(clip());
    auto delegate = std::make_shared<LVMovieDelegate>();
    std::vector<LVTime> durations;
    delegate->movieShouldContinueOperation
        = [&](LVMovie& asked, const std::string&, LVMovieOperationPhase, double, const Dictionary&) {
              durations.push_back(asked.duration());
              asked.setCurrentTime(frames(int(durations.size())));
              return true;
          };
    movie->setDelegate(delegate);

    // Questions are put to the delegate on the main thread, which is free while the save waits on another.
    // A loaded machine may miss the few milliseconds in which one of them has to be taken up.
    for (int attempt = 0; attempt < 50 && durations.empty(); ++attempt) {
        std::atomic<bool> isSaved = false;
        std::jthread saving(
            [&] { isSaved = movie->writeToFile(directory.file("saved.mov"), {{LVMovieFlatten, true}}); });
        ASSERT_TRUE(waitUntil([&] { return isSaved.load(); }));
    }
    ASSERT_FALSE(durations.empty());
    EXPECT_EQ(durations.front(), movie->duration());
    EXPECT_EQ(LVTimeCompare(movie->currentTime(), frames(int(durations.size()))), 0);
}

TEST(EditableMovie, CountsTheBytesOfTheSamplesThatItShows)
{
    std::string path = clip();
    auto packets = run({"ffprobe", "-v", "error", "-show_entries", "packet=size", "-of", "csv=p=0", path});
    std::uint64_t all = 0;
    std::istringstream sizes(packets.output);
    for (std::string line; std::getline(sizes, line);)
        all += std::strtoull(line.c_str(), nullptr, 10);

    auto movie = openEditable(path);
    // All but the sound's priming, which its edit leaves out.
    EXPECT_LE(movie->dataSize(), all);
    EXPECT_GT(movie->dataSize(), all * 99 / 100);
    EXPECT_NEAR(movie->dataRate(), double(movie->dataSize()) / secondsOf(movie->duration()), 1);
    auto firstHalf = movie->sizeOfDataAtTime(LVZeroTime, LVMakeTime(1, 1));
    auto secondHalf = movie->sizeOfDataAtTime(LVMakeTime(1, 1), LVMakeTime(1, 1));
    EXPECT_GT(firstHalf, 0u);
    EXPECT_GT(secondHalf, 0u);
    EXPECT_NEAR(double(firstHalf + secondHalf), double(movie->dataSize()), double(all) / 20);

    movie->deleteSegment({LVMakeTime(1, 1), LVMakeTime(1, 1)});
    EXPECT_EQ(movie->dataSize(), firstHalf);
}

TEST(EditableMovie, AnnouncesEachChapterThatPlayingReaches)
{
    auto movie = openEditable(clip({.frameCount = 90, .chapters = {"One", "Two", "Three"}}));
    EXPECT_EQ(movie->interactivityFeatures(), std::nullopt);
    Heard chapters(movie, LVMovieChapterDidChangeNotification);
    movie->setRate(2);
    ASSERT_TRUE(chapters.comesTo(2));
    EXPECT_EQ(movie->currentChapterIndex(), 2u);

    movie->setRate(-2);
    ASSERT_TRUE(chapters.comesTo(3));
    movie->stop();
    EXPECT_EQ(movie->currentChapterIndex(), 1u);
    EXPECT_EQ(chapters.size(), 3u);
}

TEST(EditableMovie, ShowsEachReorderedPictureOfAnAviOnTime)
{
    auto movie = openEditable(clip({.container = "avi", .frameCount = 30, .videoCodec = "mpeg4", .audioCodec = ""}));
    EXPECT_EQ(movie->duration(), LVMakeTime(600, 600));
    for (int frame : {0, 1, 2, 3, 4, 29}) {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
            movie->frameImageAtTime(frames(frame), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
        EXPECT_EQ(pixels ? readBarCode(*pixels) : -1, frame);
    }
    auto screen = Screen::showing(*movie);
    for (int frame : {5, 13}) {
        movie->setCurrentTime(frames(frame));
        EXPECT_TRUE(screen->comesToShow(frame));
    }
}

TEST(EditableMovie, LeavesTheServerNothingOfTheMoviesThatItReleased)
{
    constexpr int rounds = 100;
    auto kept = openEditable(clip());
    int server = LumavexServerController::sharedServerController().serverProcessIdentifier();
    auto countEntries = [server](std::string_view folder) {
        return std::ranges::distance(std::filesystem::directory_iterator(formatString("/proc/%d/%@", server, folder)));
    };
    // Of files and shared memory; malloc keeps the arenas of threads that have ended.
    auto countNamedMappings = [server] {
        std::ifstream maps(formatString("/proc/%d/maps", server));
        int count = 0;
        for (std::string line; std::getline(maps, line);)
            count += line.find(" /") != std::string::npos;
        return count;
    };
    auto files = countEntries("fd");
    auto threads = countEntries("task");
    auto mappings = countNamedMappings();

    std::vector<LVProxy> released;
    std::string path = clip();
    for (int round = 0; round < rounds; ++round) {
        auto movie = openEditable(path);
        released.push_back(movie->proxy());
        for (const auto& track : movie->tracks())
            released.push_back(track->proxy());
        EXPECT_EQ(movie->tracks().at(0)->media()->sampleCount(), 60);
    }
    auto isKnown
        = [](LVProxy proxy) { return callServerForStatus(routine::isEqualToObject, proxy, proxy).status == noErr; };
    EXPECT_TRUE(waitUntil([&] { return std::ranges::none_of(released, isKnown); }));
    EXPECT_TRUE(waitUntil([&] {
        return countEntries("fd") <= files && countEntries("task") <= threads && countNamedMappings() <= mappings;
    }));
    EXPECT_EQ(kept->tracks().at(0)->media()->sampleCount(), 60);
}

} // namespace
} // namespace lumavex::test
