#include <lumavex/platform/authoring/OxilFormatReader.h>
#include <lumavex/platform/authoring/SRAssetReader.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <sys/mount.h>

namespace lumavex::test {
namespace {

using SettingsForTrack = std::function<std::optional<Dictionary>(const SRAssetTrack&)>;

std::optional<Dictionary> noSettings(const SRAssetTrack&) { return std::nullopt; }

std::shared_ptr<SRURLAsset> assetAt(const std::string& path)
{
    return SRURLAsset::URLAssetWithURL(ZKURL::fileURLWithPath(path));
}

/// Every track of `source` through its own reader output into its own writer input, each input fed
/// from a queue of its own, as an application would copy a movie.
class Copy {
public:
    Copy(const std::string& source, const std::string& destination, const SettingsForTrack& readerSettings = noSettings,
        const SettingsForTrack& writerSettings = noSettings)
        : asset(assetAt(source))
    {
        reader = SRAssetReader::assetReaderWithAsset(asset);
        writer = SRAssetWriter::assetWriterWithURL(ZKURL::fileURLWithPath(destination), SRFileTypeKestraneMovie);
        for (const auto& track : asset->tracks()) {
            auto output = SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, readerSettings(*track));
            reader->addOutput(output);
            auto input = SRAssetWriterInput::assetWriterInputWithMediaType(track->mediaType(), writerSettings(*track));
            input->setLanguageCode(track->languageCode());
            input->setMediaTimeScale(track->mediaType() == SRMediaTypeAudio ? 0 : track->naturalTimeScale());
            writer->addInput(input);
            outputs.push_back(output);
            inputs.push_back(input);
        }
    }

    /// Feeds every input until its output ends, then finishes the file. `beforeAppending` may hold a
    /// track back.
    SRAssetWriterStatus run(const std::function<void(std::size_t track)>& beforeAppending = {})
    {
        EXPECT_TRUE(reader->startReading()) << (reader->error() ? reader->error()->description() : "");
        EXPECT_TRUE(writer->startWriting()) << (writer->error() ? writer->error()->description() : "");
        writer->startSessionAtSourceTime(kTLTimeZero);
        DispatchGroup tracks;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            tracks.enter();
            auto queue = DispatchQueue::serial("copy track");
            auto input = inputs[index];
            auto output = outputs[index];
            input->requestMediaDataWhenReadyOnQueue(
                queue,
                [=] {
                    while (input->isReadyForMoreMediaData()) {
                        if (beforeAppending)
                            beforeAppending(index);
                        auto buffer = output->copyNextSampleBuffer();
                        if (!buffer) {
                            input->markAsFinished();
                            break;
                        }
                        input->appendSampleBuffer(*buffer);
                    }
                },
                [=, this] {
                    ++stoppedCount;
                    tracks.leave();
                });
        }
        EXPECT_TRUE(tracks.wait(60)) << "an input was never let go";
        DispatchGroup finishing;
        finishing.enter();
        writer->finishWritingWithCompletionHandler([=] { finishing.leave(); });
        EXPECT_TRUE(finishing.wait(60));
        return writer->status();
    }

    std::shared_ptr<SRURLAsset> asset;
    std::shared_ptr<SRAssetReader> reader;
    std::shared_ptr<SRAssetWriter> writer;
    std::vector<std::shared_ptr<SRAssetReaderTrackOutput>> outputs;
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs;
    std::atomic<int> stoppedCount = 0;
};

/// The MD5 of each packet of one stream, in file order.
std::vector<std::string> packetHashes(const std::string& path, const std::string& stream)
{
    return probe(path, "packet=data_hash", {"-show_data_hash", "MD5", "-select_streams", stream});
}

std::vector<std::pair<TLTimeRange, bool>> segmentsOf(const SRAssetTrack& track)
{
    std::vector<std::pair<TLTimeRange, bool>> segments;
    for (const auto& segment : track.segments())
        segments.emplace_back(segment.timeMapping.target, segment.isEmpty);
    return segments;
}

class Assets : public testing::Test {
protected:
    /// The test clip with a leading gap of a second, and a cut from frame 20 to 40 that isn't at a
    /// key frame, saved as a movie file with its edits.
    std::string editedSource()
    {
        auto opened = openMovie(ZKURL::fileURLWithPath(clip({.container = "mov", .frameCount = 90})));
        EXPECT_TRUE(opened);
        Composition movie = opened->composition;
        movie.remove({TLTimeMake(20, 30), TLTimeMake(20, 30)});
        movie.insertEmpty({kTLTimeZero, TLTimeMake(1, 1)});
        std::string path = _folder.file("edited.mov");
        EXPECT_TRUE(saveMovie(movie, path));
        return path;
    }

    [[nodiscard]] std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder.path()))
            names.push_back(entry.path().filename());
        return names;
    }

    TemporaryDirectory _folder;
};

TEST_F(Assets, PassingThroughKeepsEverySampleWithItsCutsGapsAndPriming)
{
    std::string source = editedSource();
    std::string destination = _folder.file("copy.mov");
    Copy copy(source, destination);
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
    EXPECT_EQ(copy.stoppedCount, 2);

    EXPECT_EQ(packetHashes(destination, "v:0"), packetHashes(source, "v:0"));
    EXPECT_EQ(packetHashes(destination, "a:0"), packetHashes(source, "a:0"));
    EXPECT_EQ(decodedBarCodes(destination), decodedBarCodes(source));
    EXPECT_EQ(decodingComplaints(destination), "");

    auto written = assetAt(destination);
    ASSERT_EQ(written->tracks().size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(segmentsOf(*written->tracks()[index]), segmentsOf(*copy.asset->tracks()[index]));
    }
    std::vector<double> marks = marksIn(decodedSound(source));
    EXPECT_THAT(marksIn(decodedSound(destination)), testing::Pointwise(testing::DoubleNear(0.01), marks));
    EXPECT_EQ(probe(destination, "stream=start_time"), probe(source, "stream=start_time"));
}

TEST_F(Assets, AFileThatCantBeParsedHasNoTracks)
{
    const std::pair<std::string_view, std::string> files[] = {
        {"empty", ""},
        {"noise", std::string(4096, '\x5a')},
        {"cut short",
            std::string("\0\0\0\x20"
                        "ftypisom\0\0\0\0isomiso2\0\0\x10\0moov\0\0",
                36)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        std::string path = _folder.file(std::string(name) + ".mov");
        ASSERT_TRUE(writeFile(path, Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        auto asset = assetAt(path);
        ASSERT_TRUE(asset);
        EXPECT_TRUE(asset->tracks().empty());
        EXPECT_TRUE(asset->error());
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(SRAssetReader::assetReaderWithAsset(asset, &error));
        EXPECT_TRUE(error);
    }
    EXPECT_TRUE(assetAt(_folder.file("missing.mov"))->tracks().empty());
    EXPECT_FALSE(SRURLAsset::URLAssetWithURL(*ZKURL::URLWithString("https://example.com/a.mov")));
}

TEST_F(Assets, TheFormatReaderTakesOnlyMovieFiles)
{
    EXPECT_TRUE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(clip({.container = "mov"}))));
    EXPECT_TRUE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(clip({.container = "mp4"}))));
    for (std::string container : {"avi", "mpg", "mkv"}) {
        SCOPED_TRACE(container);
        std::shared_ptr<ZKError> error;
        auto path = clip({.container = container, .videoCodec = "mpeg2video", .audioCodec = "mp2"});
        EXPECT_FALSE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(path), {}, &error));
        EXPECT_TRUE(error);
        EXPECT_FALSE(assetAt(path)->tracks().empty()) << "the asset still reads it";
    }
}

} // namespace
} // namespace lumavex::test
