#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <tests/Export/ModernizerRun.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using namespace std::chrono_literals;

class ModernizerBypass : public testing::Test {
protected:
    /// From here on, interim files go to a folder of the test's own, which must end empty.
    void useOwnTemporaryFolder() { _override.emplace(_interim.path()); }

    std::shared_ptr<LVMovieModernizer> modernizer(const std::string& source, const std::string& name)
    {
        return LVMovieModernizer::initWithSourceURL(
            ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(_folder.file(name)));
    }

    std::shared_ptr<LVMovieModernizer> modernize(const std::string& source, const std::string& name)
    {
        return modernizeToEnd(source, _folder.file(name));
    }

    /// What the run left in the temporary folder.
    [[nodiscard]] std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_interim.path()))
            names.push_back(entry.path().filename());
        return names;
    }

    TemporaryDirectory _folder;
    TemporaryDirectory _interim;
    std::optional<TemporaryFolderOverride> _override;
};

TEST_F(ModernizerBypass, EachSoundTrackAndAllThePictureBecomeOneInterimFileEach)
{
    // An AVI isn't read sample by sample: every track goes through an authoring session.
    std::string avi = clip({.container = "avi",
        .frameCount = 60,
        .videoCodec = "mpeg4",
        .audioCodec = "pcm_mulaw",
        .languages = {"eng", "fra"}});
    useOwnTemporaryFolder();
    auto run = modernize(avi, "avi.mov");
    ASSERT_EQ(run->status(), LVMovieModernizerStatusCompleted) << (run->error() ? run->error()->description() : "");
    std::string path = _folder.file("avi.mov");
    EXPECT_THAT(probe(path, "stream=codec_type"), testing::UnorderedElementsAre("audio", "audio", "video"));
    EXPECT_EQ(decodingComplaints(path), "");
    EXPECT_NEAR(pitchOf(decodedSound(path, 0)), tonePitch, 3);
    EXPECT_NEAR(pitchOf(decodedSound(path, 1)), 2 * tonePitch, 3);
    EXPECT_EQ(decodedBarCodes(path), numbers(0, 59));
    EXPECT_FALSE(LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(path)));
    EXPECT_THAT(leftovers(), testing::IsEmpty());

    // Cancelled while a session runs: the session ends, and so does the run, leaving nothing.
    auto cancelled = modernizeToEnd(avi, _folder.file("cancelled.mov"), [](LVMovieModernizer& running) {
        // The sessions begin once the run has settled how to convert.
        while (running.status() < LVMovieModernizerStatusRunning)
            std::this_thread::sleep_for(200us);
        running.cancel();
    });
    EXPECT_EQ(cancelled->status(), LVMovieModernizerStatusCancelled);
    EXPECT_FALSE(std::filesystem::exists(_folder.file("cancelled.mov")));
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(ModernizerBypass, OldMP3SoundKeepsItsPacketsThroughATemporaryFile)
{
    // The old form names MP3 by its sound-format number, 0x55.
    std::string bytes(
        contentsOfFile(clip({.container = "mov", .frameCount = 60, .audioCodec = "libmp3lame", .languages = {"fra"}}))
            ->text());
    auto tag = bytes.find(".mp3");
    ASSERT_NE(tag, std::string::npos);
    bytes.replace(tag, 4, std::string("ms\0U", 4));
    std::string old = _folder.file("old-mp3.mov");
    ASSERT_TRUE(writeFile(old, Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    useOwnTemporaryFolder();
    auto run = modernize(old, "mp3.mov");
    ASSERT_EQ(run->status(), LVMovieModernizerStatusCompleted) << (run->error() ? run->error()->description() : "");
    std::string path = _folder.file("mp3.mov");
    EXPECT_THAT(probe(path, "stream=codec_name", {"-select_streams", "a"}), testing::ElementsAre("mp3"));
    EXPECT_THAT(probe(path, "stream_tags=language", {"-select_streams", "a"}), testing::ElementsAre("fra"));
    // The source's first packet carries side data too, which adds an empty field before its hash.
    auto packets = [](const std::string& movie) {
        auto hashes = probe(movie, "packet=data_hash", {"-select_streams", "a", "-show_data_hash", "md5"});
        for (std::string& hash : hashes)
            hash = hash.substr(hash.find("MD5:"));
        return hashes;
    };
    EXPECT_EQ(packets(path), packets(old));
    EXPECT_EQ(decodingComplaints(path), "");
    EXPECT_FALSE(LVMovieModernizer::requiresModernization(ZKURL::fileURLWithPath(path)));
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(ModernizerBypass, ASessionEndsOnSuccessFailureAndCancelling)
{
    std::string source = _folder.file("source.mov");
    std::filesystem::copy(
        clip({.container = "mov", .frameCount = 300, .width = 640, .height = 480, .audioCodec = ""}), source);
    useOwnTemporaryFolder();
    const ZKURL url = ZKURL::fileURLWithPath(source);
    auto made = modernizer(source, "unused.mov");
    const Tetrakind video = fourCC("vide");
    EXPECT_TRUE(LVMovieModernizer::createExportSourceForTrackNumber(0, url, video));
    EXPECT_FALSE(LVMovieModernizer::createExportSourceForTrackNumber(1, url, video));

    struct Case {
        std::string_view name;
        std::function<void(const std::shared_ptr<ZKProgress>&)> beforehand;
        bool succeeds;
    };
    const Case cases[] = {
        {"to its end", {}, true},
        {"cancelled", [](const std::shared_ptr<ZKProgress>& parent) { parent->cancel(); }, false},
        {"its source breaks",
            [&](const std::shared_ptr<ZKProgress>&) {
                std::filesystem::resize_file(source, std::filesystem::file_size(source) / 3);
            },
            false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::optional<ZKURL> interim;
        auto session = made->createTLASession(video, "vide", -1, url, &interim);
        ASSERT_TRUE(session);
        ASSERT_TRUE(interim);
        // Acting before the session starts keeps the outcome from racing the export's speed: the
        // first poll sees a cancel, and the reading of a cut source fails.
        auto parent = ZKProgress::progressWithTotalUnitCount(1);
        if (each.beforehand)
            each.beforehand(parent);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(made->runTLASession(session, *interim, parent), each.succeeds);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
        if (each.succeeds) {
            // It holds the user's movie, so only the user may read it.
            using std::filesystem::perms;
            EXPECT_EQ(std::filesystem::status(interim->path()).permissions(), perms::owner_read | perms::owner_write);
            auto asset = SRURLAsset::URLAssetWithURL(*interim);
            ASSERT_TRUE(asset);
            EXPECT_EQ(asset->tracks().size(), 1u);
        } else {
            // Nothing of the export: the file gets its name only once it is whole.
            EXPECT_FALSE(std::filesystem::exists(interim->path()));
        }
    }
    // A session that can't start ends at once.
    auto parent = ZKProgress::progressWithTotalUnitCount(1);
    EXPECT_FALSE(made->runTLASession(nullptr, url, parent));
    // The count is set from the main queue.
    EXPECT_TRUE(ZKRunLoop::currentRunLoop()->runUntil([&] { return parent->fractionCompleted() == 1; }, 5));
}

} // namespace
} // namespace lumavex::test
