/*
 * Copies generated clips through the asset reader and writer, then checks the results from two
 * sides: by opening the file again with the library's own classes, and by probing or decoding it
 * with outside tools. The Copy helper pairs each source track with a reader output and a writer
 * input at the same index, and its run() pumps samples until the inputs have stopped. Tests change
 * the inputs between constructing a Copy and running it, and look at its counters, status and file
 * afterwards. Further tests drive a reader, a writer or OxilFormatReader directly, for cases where
 * Copy would hide the step in question.
 */
#include <lumavex/platform/authoring/OxilFormatReader.h>
#include <lumavex/platform/authoring/SRAssetReader.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <tests/support/Clips.h>
#include <tests/support/EditingCodec.h>
#include <tests/support/Process.h>
#include <tests/support/SmallDisk.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <fstream>
#include <thread>

namespace lumavex::test {
namespace {

using SettingsForTrack = std::function<std::optional<Dictionary>(const SRAssetTrack&)>;

// Having no dictionary at all means that samples travel as they are stored. An empty dictionary is
// something else: it asks for decoded media, as decodedSettings does for pictures.
std::optional<Dictionary> noSettings(const SRAssetTrack&) { return std::nullopt; }

Dictionary videoSettings(std::string_view codec) { return {{SRVideoCodecKey, std::string(codec)}}; }

// Rate and channel count are fixed whatever the source has, so an encoded result is at 48000 Hz.
// The expected priming in the leading gap test depends on that rate.
Dictionary soundSettings(Tetrakind format)
{
    return {{SRFormatIDKey, std::uint64_t(format)}, {SRSampleRateKey, 48000.0}, {SRNumberOfChannelsKey, 2}};
}

/// Pictures and PCM.
std::optional<Dictionary> decodedSettings(const SRAssetTrack& track)
{
    if (track.mediaType() == SRMediaTypeAudio)
        return Dictionary {{SRFormatIDKey, std::uint64_t(SRAudioFormatLinearPCM)}};
    // Engaged but without keys, so pictures are decoded and their pixel format is left open.
    // Returning nullopt here would pass the compressed samples through instead.
    return Dictionary {};
}

// The returned function holds a copy of the view, not of its characters, so the codec name must
// outlive it.
SettingsForTrack encodedAs(std::string_view codec, Tetrakind sound)
{
    return [=](const SRAssetTrack& track) {
        return track.mediaType() == SRMediaTypeAudio ? soundSettings(sound) : videoSettings(codec);
    };
}

// A file that is missing or can't be parsed still yields an asset, one with no tracks, so callers
// check the tracks rather than the pointer.
std::shared_ptr<SRURLAsset> assetAt(const std::string& path)
{
    return SRURLAsset::URLAssetWithURL(ZKURL::fileURLWithPath(path));
}

/// Every track of `source` through its own reader output into its own writer input, each input fed
/// from a queue of its own, as an application would copy a movie.
class Copy {
public:
    // With the default settings on both sides, samples pass through without being decoded. Nothing
    // is started here, which leaves room to change the inputs or the writer before run().
    Copy(const std::string& source, const std::string& destination, const SettingsForTrack& readerSettings = noSettings,
        const SettingsForTrack& writerSettings = noSettings)
        : asset(assetAt(source))
    {
        reader = SRAssetReader::assetReaderWithAsset(asset);
        writer = SRAssetWriter::assetWriterWithURL(ZKURL::fileURLWithPath(destination), SRFileTypeKestraneMovie);
        // Outputs and inputs are appended once per track, so one index means the same track in the
        // asset, in both vectors and in the hook given to run().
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
        // Finds an input by its source track's ID, through the shared index. An ID that no track
        // has gives null.
        auto inputOf = [&](std::int32_t id) {
            for (std::size_t index = 0; index < inputs.size(); ++index)
                if (asset->tracks()[index]->trackID() == id)
                    return inputs[index];
            return std::shared_ptr<SRAssetWriterInput>();
        };
        // The IDs come as a flat list of pairs, the referring track first: {3, 2} says that track
        // 3 refers to track 2. A leftover ID without a partner is ignored. This needs a loop of
        // its own after the inputs are made, because a track may refer to one that comes later.
        for (const auto& [type, ids] : asset->trackReferences())
            for (std::size_t at = 0; at + 1 < ids.size(); at += 2)
                inputOf(ids[at])->addTrackAssociationWithTrackOfInput(inputOf(ids[at + 1]), type);
    }

    /// Feeds every input until its output ends, then finishes the file. `beforeAppending` may hold a
    /// track back.
    SRAssetWriterStatus run(const std::function<void(std::size_t track)>& beforeAppending = {})
    {
        // These checks are EXPECT and not ASSERT because the ASSERT macros return without a value,
        // which doesn't compile in a function that returns a status.
        EXPECT_TRUE(reader->startReading()) << (reader->error() ? reader->error()->description() : "");
        EXPECT_TRUE(writer->startWriting()) << (writer->error() ? writer->error()->description() : "");
        // Starting the session at zero keeps the source's times, so a leading gap stays in the
        // copy instead of being taken as the start.
        writer->startSessionAtSourceTime(kTLTimeZero);
        DispatchGroup tracks;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            // Entered before the request is made, so that the wait below can't find the group
            // empty while an input has yet to begin.
            tracks.enter();
            auto queue = DispatchQueue::serial("copy track");
            auto input = inputs[index];
            auto output = outputs[index];
            // The first block may be called many times, whenever the input wants more, and appends
            // until the input is full. The second reports that the input has stopped, whether by
            // finishing, failure or cancelling; the group depends on it in all three cases.
            input->requestMediaDataWhenReadyOnQueue(
                queue,
                [=] {
                    while (input->isReadyForMoreMediaData()) {
                        // The hook runs on this track's own queue, so calls for different tracks
                        // can overlap. It is called before each read, including the last one that
                        // finds nothing.
                        if (beforeAppending)
                            beforeAppending(index);
                        auto buffer = output->copyNextSampleBuffer();
                        // A null buffer ends the track. The input has to be told, or it would go
                        // on waiting for samples and the file could not be completed.
                        if (!buffer) {
                            input->markAsFinished();
                            break;
                        }
                        // The result is left aside here because a writer that fails or is
                        // cancelled shows it in the status that run() returns.
                        input->appendSampleBuffer(*buffer);
                    }
                },
                [=, this] {
                    // Counted before leaving the group, so the count is complete once the wait
                    // returns.
                    ++stoppedCount;
                    tracks.leave();
                });
        }
        // The wait is bounded, so an input that is never stopped fails the test instead of hanging
        // it.
        EXPECT_TRUE(tracks.wait(60)) << "an input was never let go";
        DispatchGroup finishing;
        finishing.enter();
        // Called after a failure or a cancel as well, and the handler is expected to run then too.
        // The block captures the group by value, which works because copies of it share one count.
        writer->finishWritingWithCompletionHandler([=] { finishing.leave(); });
        EXPECT_TRUE(finishing.wait(60));
        return writer->status();
    }

    // The source, kept so that tests can compare its tracks with those of the written file.
    std::shared_ptr<SRURLAsset> asset;
    std::shared_ptr<SRAssetReader> reader;
    std::shared_ptr<SRAssetWriter> writer;
    std::vector<std::shared_ptr<SRAssetReaderTrackOutput>> outputs;
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs;
    // How many inputs have run their stop block. Atomic because each queue adds to it, and a hook
    // may read it while the copy is running.
    std::atomic<int> stoppedCount = 0;
};

/// The MD5 of each packet of one stream, in file order. Side data, such as the samples that a sound
/// packet leaves out, is the container's business and is not compared.
std::vector<std::string> packetHashes(const std::string& path, const std::string& stream)
{
    std::vector<std::string> hashes;
    for (std::string line : probe(path, "packet=data_hash", {"-show_data_hash", "MD5", "-select_streams", stream})) {
        // A probed line can carry a comma beside its field, which would otherwise become part of
        // the hash.
        std::erase(line, ',');
        hashes.push_back(line);
    }
    return hashes;
}

// Gives where each segment lies in the movie and whether it is empty. The source side of the
// mapping is left out, so files that store their media differently still compare equal if their
// timelines match.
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
        // The cut must come before the gap, since its times count from the unshifted start. The 90
        // frames last 3 s at 30 a second; without 20 of them 70/30 s remain, and with the gap the
        // movie lasts about 3.33 s.
        movie.remove({TLTimeMake(20, 30), TLTimeMake(20, 30)});
        movie.insertEmpty({kTLTimeZero, TLTimeMake(1, 1)});
        std::string path = _folder.file("edited.mov");
        EXPECT_TRUE(saveMovie(movie, path));
        return path;
    }

    // GoogleTest makes a new fixture for each test, so file names can be reused between tests
    // without clashing.
    TemporaryDirectory _folder;
};

// Compares the copy on several levels, as each can break alone: packet hashes show that the stored
// samples are the same, while bar codes, segments and sound marks show that the edits still
// present them at the same times. The cut away from a key frame matters because samples needed
// only for decoding have to be copied too.
TEST_F(Assets, PassingThroughKeepsEverySampleWithItsCutsGapsAndPriming)
{
    std::string source = editedSource();
    std::string destination = _folder.file("copy.mov");
    Copy copy(source, destination);
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
    // One stop for the picture input and one for the sound input.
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

// Chapters and time code hang on the picture track by track references, so they are found in the
// copy only if the Copy constructor carried those references over as well as the samples.
TEST_F(Assets, SubtitlesChaptersAndTimeCodePassThroughWithTheirReferences)
{
    std::string source = clip({.container = "mov",
        .frameCount = 90,
        .subtitles = {"one", "two", "three"},
        .chapters = {"Start", "End"},
        .options = {"-timecode", "01:00:00:00"}});
    std::string destination = _folder.file("texts.mov");
    Copy copy(source, destination);
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
    EXPECT_EQ(probe(destination, "chapter=start_time,end_time:chapter_tags=title"),
        probe(source, "chapter=start_time,end_time:chapter_tags=title"));
    EXPECT_EQ(packetHashes(destination, "s"), packetHashes(source, "s"));
    EXPECT_EQ(
        probe(destination, "stream=codec_type,codec_tag_string"), probe(source, "stream=codec_type,codec_tag_string"));
    EXPECT_EQ(probe(destination, "stream_tags=timecode"), probe(source, "stream_tags=timecode"));
    // Two files without any time code would also compare equal, so the value itself is checked
    // too.
    EXPECT_THAT(probe(destination, "stream_tags=timecode"), testing::Contains("01:00:00:00"));
    EXPECT_EQ(decodingComplaints(destination), "");
}

// Nothing is encoded, so the movie file must hold the very same MP3 packets. ElementsAre also
// demands that the sound is its only stream.
TEST_F(Assets, SoundFromAnotherContainerPassesThroughIntoAMovieFile)
{
    std::string source = clip({.container = "mp3", .videoCodec = "", .audioCodec = "libmp3lame", .sampleRate = 44100});
    std::string destination = _folder.file("sound.mov");
    Copy copy(source, destination);
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
    EXPECT_THAT(probe(destination, "stream=codec_name"), testing::ElementsAre("mp3"));
    EXPECT_EQ(packetHashes(destination, "a:0"), packetHashes(source, "a:0"));
    EXPECT_NEAR(pitchOf(decodedSound(destination)), tonePitch, 2);
}

// Feeds one input by hand, without Copy, to put a marker buffer ahead of the sound. The marker
// stands for 2 s without media, and the writer must turn it into an empty segment rather than
// encode silence.
TEST_F(Assets, AnEmptyMediaMarkerOpensALeadingGapBeforeShiftedSound)
{
    auto asset = assetAt(clip({.container = "mov", .videoCodec = ""}));
    auto reader = SRAssetReader::assetReaderWithAsset(asset);
    auto output = SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
        asset->tracks()[0], decodedSettings(*asset->tracks()[0]));
    reader->addOutput(output);
    std::string destination = _folder.file("gap.mov");
    auto writer = SRAssetWriter::assetWriterWithURL(ZKURL::fileURLWithPath(destination), SRFileTypeKestraneMovie);
    auto input = SRAssetWriterInput::assetWriterInputWithMediaType(SRMediaTypeAudio, soundSettings(SRAudioFormatAAC));
    writer->addInput(input);
    ASSERT_TRUE(reader->startReading());
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(kTLTimeZero);
    const TLTime gap = TLTimeMake(2, 1);
    bool isFirst = true;
    while (auto buffer = output->copyNextSampleBuffer()) {
        // The marker needs the format of the sound, which is known only once the first buffer has
        // been read. std::exchange yields true for that first buffer alone.
        if (std::exchange(isFirst, false)) {
            ASSERT_TRUE(input->appendSampleBuffer(SRMakeEmptyMediaSampleBuffer(buffer->format, gap)));
        }
        // Both times move by the length of the gap, so that the sound begins exactly where the
        // marker ends: a buffer at 0 s goes to 2 s.
        buffer->presentationTime += gap;
        buffer->decodeTime += gap;
        ASSERT_TRUE(input->appendSampleBuffer(*buffer));
    }
    EXPECT_EQ(reader->status(), SRAssetReaderStatusCompleted);
    DispatchGroup finishing;
    finishing.enter();
    writer->finishWritingWithCompletionHandler([=] { finishing.leave(); });
    ASSERT_TRUE(finishing.wait(30));
    ASSERT_EQ(writer->status(), SRAssetWriterStatusCompleted);

    auto written = assetAt(destination);
    ASSERT_EQ(written->tracks().size(), 1u);
    const auto& segments = written->tracks()[0]->segments();
    // One segment for the gap and one for the sound. The second has to start 1024 frames into its
    // media, about 0.021 s at 48000 Hz, to skip what the AAC encoder puts before the real sound.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0].isEmpty);
    EXPECT_EQ(segments[0].timeMapping.target.duration, gap);
    EXPECT_NEAR(segments[1].timeMapping.target.duration.seconds(), 2, 0.001);
    EXPECT_NEAR(segments[1].timeMapping.source.start.seconds(), 1024.0 / 48000, 0.0001) << "the priming is hidden";
}

// The reference movie holds the edits while its samples stay in the original file. Copying it
// brings the samples in, so the result stands alone. Under a policy against references from local
// files to local files the tracks are still listed, but they aren't playable and a reader over
// them fails to start.
TEST_F(Assets, AReferenceMovieIsReadThroughOnlyWhereThePolicyAllows)
{
    std::string original = clip({.container = "mov"});
    std::string reference = _folder.file("reference.mov");
    ASSERT_TRUE(
        saveMovie(openMovie(ZKURL::fileURLWithPath(original))->composition, reference, {.isSelfContained = false}));

    auto asset = assetAt(reference);
    ASSERT_EQ(asset->tracks().size(), 2u);
    EXPECT_TRUE(asset->hasReferences());
    EXPECT_FALSE(asset->tracks()[0]->isSelfContained());
    EXPECT_TRUE(asset->tracks()[0]->isPlayable());
    std::string copied = _folder.file("self-contained.mov");
    Copy copy(reference, copied);
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted);
    EXPECT_TRUE(assetAt(copied)->isSelfContained());
    EXPECT_EQ(packetHashes(copied, "v:0"), packetHashes(original, "v:0"));

    // The restriction belongs to the asset and not to the file, so the same path opened above
    // without options could be read.
    auto confined = SRURLAsset::URLAssetWithURL(ZKURL::fileURLWithPath(reference),
        {{SRURLAssetReferenceRestrictionsKey, std::int64_t(SecurityPolicy::NoLocalToLocal)}});
    ASSERT_EQ(confined->tracks().size(), 2u);
    EXPECT_FALSE(confined->tracks()[0]->isPlayable());
    auto reader = SRAssetReader::assetReaderWithAsset(confined);
    reader->addOutput(SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(confined->tracks()[0], std::nullopt));
    EXPECT_FALSE(reader->startReading());
    EXPECT_EQ(reader->status(), SRAssetReaderStatusFailed);
    EXPECT_TRUE(reader->error());
}

// FFmpeg doesn't present a gap within a track as nothing, so here only our own reader judges.
TEST_F(Assets, AGapWithinATrackComesThroughWhetherPassedOrEncoded)
{
    auto opened = openMovie(ZKURL::fileURLWithPath(clip({.container = "mov", .frameCount = 90})));
    ASSERT_TRUE(opened);
    Composition movie = opened->composition;
    // Puts half a second of nothing at 1 s, so the media before it and after it must end up in
    // separate segments.
    movie.insertEmpty({TLTimeMake(1, 1), TLTimeMake(1, 2)});
    std::string source = _folder.file("gap.mov");
    ASSERT_TRUE(saveMovie(movie, source));
    auto original = assetAt(source);

    const std::pair<std::string_view, SettingsForTrack> ways[]
        = {{"passed", noSettings}, {"encoded", encodedAs(SRVideoCodecH264, SRAudioFormatAAC)}};
    for (const auto& [way, writing] : ways) {
        SCOPED_TRACE(way);
        std::string destination = _folder.file(std::string(way) + ".mov");
        // Reading has to match writing: stored samples for an input without settings, decoded ones
        // for an input that encodes.
        Copy copy(source, destination, way == "passed" ? noSettings : decodedSettings, writing);
        ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
        auto written = assetAt(destination);
        ASSERT_EQ(written->tracks().size(), 2u);
        for (std::size_t index = 0; index < 2; ++index) {
            auto segments = segmentsOf(*written->tracks()[index]);
            auto expected = segmentsOf(*original->tracks()[index]);
            // An ASSERT, as the loop below indexes both lists by the same number.
            ASSERT_EQ(segments.size(), expected.size());
            for (std::size_t at = 0; at < segments.size(); ++at) {
                EXPECT_EQ(segments[at].second, expected[at].second);
                // Encoding may shift an edge slightly. The tolerance of 0.03 s is less than one
                // frame, which lasts 0.033 s at 30 a second.
                EXPECT_NEAR(segments[at].first.start.seconds(), expected[at].first.start.seconds(), 0.03);
                EXPECT_NEAR(segments[at].first.duration.seconds(), expected[at].first.duration.seconds(), 0.03);
            }
        }
    }
}

// Bad content doesn't prevent an asset from being made; it shows as an empty track list and an
// error. Making a reader over such an asset is where a null result comes back.
TEST_F(Assets, AFileThatCantBeParsedHasNoTracks)
{
    // The last entry passes its length of 34 because a plain C string would end at its first zero
    // byte. Its literal is split after \x20 since the f that follows is a hex digit and would be
    // taken into the escape.
    const std::pair<std::string_view, std::string> files[] = {
        {"empty", ""},
        {"noise", std::string(4096, '\x5a')},
        {"cut short",
            std::string("\0\0\0\x20"
                        "ftypisom\0\0\0\0isomiso2\0\0\x10\0moov\0\0",
                34)},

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
    // Unlike a missing file, an https URL gives no asset at all.
    EXPECT_FALSE(SRURLAsset::URLAssetWithURL(*ZKURL::URLWithString("https://example.com/a.mov")));
}

// Writes the low 32 bits, highest byte first: 300 becomes 00 00 01 2C. Higher bits are dropped.
// The result is four bytes long even when they are zeros.
std::string bigEndian32(std::size_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

/// An alias record as older files have them: fixed fields, then the path as tag 18, then the end tag.
std::string aliasRecordOf(const std::string& path)
{
    // The record keeps the path without its leading slash, so the path given must be absolute.
    std::string relative = path.substr(1);
    std::string record(150, '\0');
    // The tag and the length take two bytes each, hence the last two bytes of the 32-bit form,
    // which limits the path to 65535 bytes. For /tmp/a.mov the length is 9, and one zero byte
    // follows the text to make it even; the length doesn't count that byte.
    record += std::string("\0\x12", 2) + bigEndian32(relative.size()).substr(2) + relative;
    if (relative.size() % 2)
        record += '\0';
    return record + std::string("\xff\xff\0\0", 4);
}

/// The boxes of a reference movie, with every reference to another file made by alias record.
std::string withAliasRecords(const std::string& boxes, std::size_t headerSize = 0)
{
    // Boxes whose bodies are boxes again. They are rewritten by recursion, while others are copied
    // whole unless they are a reference that needs changing.
    constexpr std::string_view containers[] = {"moov", "trak", "mdia", "minf", "dinf", "dref"};
    // The bytes before the first child are kept as they are. A dref box has 8 of them, its version
    // and flags and then its entry count; the other containers have none.
    std::string rewritten = boxes.substr(0, headerSize);
    for (std::size_t at = headerSize; at + 8 <= boxes.size();) {
        // The size counts the 8 bytes of size and type too. Each byte goes through uint8_t, as a
        // plain char of 0x80 or more could be negative and would spoil the higher bits.
        std::size_t size = std::uint8_t(boxes[at]) << 24 | std::uint8_t(boxes[at + 1]) << 16
            | std::uint8_t(boxes[at + 2]) << 8 | std::uint8_t(boxes[at + 3]);
        // A plain 32-bit size is expected. The special values 0, to the end of the file, and 1, a
        // 64-bit size, aren't handled.
        EXPECT_GE(size, 8u);
        std::string type = boxes.substr(at + 4, 4);
        std::string body = boxes.substr(at + 8, size - 8);
        if (std::ranges::count(containers, type))
            body = withAliasRecords(body, type == "dref" ? 8 : 0);
        else if (type == "url " && body.size() > 4 && (body[3] & 1) == 0) {
            // Reached only when the lowest flag bit is clear, because a set bit means that the
            // media is in this same file. The old body has 4 bytes of version and flags and then
            // the URL, whose closing zero ends c_str(). The new flags stay zero, so the entry
            // still points elsewhere.
            type = "alis";
            body = std::string(4, '\0') + aliasRecordOf(ZKURL::URLWithString(body.substr(4).c_str())->path());
        }
        // The size is worked out anew at every level, so a parent grows with its children: a body
        // of 20 bytes makes a box of 28.
        rewritten += bigEndian32(body.size() + 8) + type + body;
        at += size;
    }
    return rewritten;
}

// Rewrites a reference movie so that its links are alias records, then opens it with and without
// the option, once through the format reader and once through the asset. Without the option the
// file still opens, but its links stay unresolved and its track can't be played.
TEST_F(Assets, AliasRecordsAreFollowedOnlyWhenAsked)
{
    std::string reference = _folder.file("reference.mov");
    ASSERT_TRUE(saveMovie(openMovie(ZKURL::fileURLWithPath(clip({.container = "mov"})))->composition, reference,
        {.isSelfContained = false}));
    // The inner scope closes the input stream before the same file is overwritten.
    std::string bytes;
    {
        std::ifstream file(reference, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    // The boxes may change size without harm to the sample offsets, since those point into the
    // other file.
    std::string aliased = withAliasRecords(bytes);
    // Makes sure that something was replaced; otherwise the checks below would be testing ordinary
    // URL references.
    ASSERT_NE(aliased.find("alis"), std::string::npos);
    // The temporary stream is closed at the end of this statement, so the readers below find the
    // whole file on disk.
    std::ofstream(reference, std::ios::binary | std::ios::trunc) << aliased;
    const ZKURL url = ZKURL::fileURLWithPath(reference);

    auto plain = OxilFormatReader::createForURL(url);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->movie().unresolved.empty());
    auto following = OxilFormatReader::createForURL(url, {{OxilFormatReaderSupportAliasRecordsKey, true}});
    ASSERT_TRUE(following);
    EXPECT_TRUE(following->movie().unresolved.empty());

    auto refused = assetAt(reference);
    ASSERT_EQ(refused->tracks().size(), 2u);
    EXPECT_FALSE(refused->tracks()[0]->isPlayable());
    auto followed = SRURLAsset::URLAssetWithURL(url, {{SRURLAssetSupportAliasRecordsKey, true}});
    ASSERT_EQ(followed->tracks().size(), 2u);
    EXPECT_TRUE(followed->tracks()[0]->isPlayable());
}

// OxilFormatReader refuses the other containers with an error, whereas an asset still finds tracks
// in them, so the asset can't depend on this reader alone.
TEST_F(Assets, TheFormatReaderTakesOnlyMovieFiles)
{
    EXPECT_TRUE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(clip({.container = "mov"}))));
    EXPECT_TRUE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(clip({.container = "mp4"}))));
    for (std::string container : {"avi", "mpg", "mkv"}) {
        SCOPED_TRACE(container);
        std::shared_ptr<ZKError> error;
        // One pair of codecs serves all three containers, so that only the container differs from
        // case to case.
        auto path = clip({.container = container, .videoCodec = "mpeg2video", .audioCodec = "mp2"});
        EXPECT_FALSE(OxilFormatReader::createForURL(ZKURL::fileURLWithPath(path), {}, &error));
        EXPECT_TRUE(error);
        EXPECT_FALSE(assetAt(path)->tracks().empty()) << "the asset still reads it";
    }
}

struct EncodingCase {
    std::string_view codec;
    Tetrakind sound;
    // The codec names expected from the probe, picture first and then sound, with a comma between
    // them.
    std::string names;
};

// Decodes and encodes the same clip with several codecs. Pictures are identified by their bar
// codes, which survive lossy encoding where hashes wouldn't.
TEST_F(Assets, InputsWithSettingsEncodeWhatTheReaderDecodes)
{
    std::string source = clip({.container = "mov", .frameCount = 45});
    const EncodingCase cases[] = {
        {SRVideoCodecH264, SRAudioFormatAAC, "h264,aac"},
        {SRVideoCodecOrvaneMastrel422, SRAudioFormatLinearPCM, editingCodecName() + ",pcm_s16le"},
        {SRVideoCodecOrvaneMastrel4444, SRAudioFormatAAC, editingCodecName() + ",aac"},
    };
    for (const EncodingCase& encoding : cases) {
        SCOPED_TRACE(encoding.codec);
        std::string destination = _folder.file(std::string(encoding.codec) + ".mov");
        Copy copy(source, destination, decodedSettings, encodedAs(encoding.codec, encoding.sound));
        ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
        // Splits the names at the comma, so "h264,aac" must match one stream named h264 followed
        // by one named aac.
        EXPECT_THAT(probe(destination, "stream=codec_name"),
            testing::ElementsAreArray({encoding.names.substr(0, encoding.names.find(',')),
                encoding.names.substr(encoding.names.find(',') + 1)}));
        EXPECT_EQ(decodingComplaints(destination), "");
        // Both ends count, so 0 to 44 stands for the clip's 45 frames.
        EXPECT_EQ(decodedBarCodes(destination), numbers(0, 44));
        EXPECT_NEAR(pitchOf(decodedSound(destination)), tonePitch, 2);
        auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.01); };
        // 45 frames last 1.5 s, which leaves room for the marks at 0 and 1 s. The tolerance of
        // 0.01 s is tight enough to catch AAC priming of about 0.021 s that was left audible.
        EXPECT_THAT(marksIn(decodedSound(destination)), testing::ElementsAre(at(0), at(1)));
    }
}

// Here the cut is applied while reading, so the writer gets just the pictures and sound that are
// shown. The leading gap must still come out as an empty segment and not as encoded black or
// silence.
TEST_F(Assets, DecodedTracksFollowTheEditsAndKeepTheGaps)
{
    std::string source = editedSource();
    std::string destination = _folder.file("reencoded.mov");
    Copy copy(source, destination, decodedSettings, encodedAs(SRVideoCodecH264, SRAudioFormatAAC));
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted) << copy.writer->error()->description();
    EXPECT_EQ(decodedBarCodes(destination), decodedBarCodes(source));
    std::vector<double> marks = marksIn(decodedSound(source));
    EXPECT_THAT(marksIn(decodedSound(destination)), testing::Pointwise(testing::DoubleNear(0.01), marks));
    auto written = assetAt(destination);
    for (const auto& track : written->tracks()) {
        SCOPED_TRACE(track->mediaType());
        ASSERT_FALSE(track->segments().empty());
        EXPECT_TRUE(track->segments()[0].isEmpty);
        EXPECT_EQ(track->segments()[0].timeMapping.target.duration, TLTimeMake(1, 1));
        // The gap of 1 s and the 70 frames left after the cut, about 3.33 s together.
        EXPECT_NEAR(track->timeRange().duration.seconds(), 1 + 70.0 / 30, 0.03);
    }
}

// Reads the second from 1 s to 2 s, both stored and decoded. Buffers may reach beyond the range if
// attachments say how much to trim, so what is compared is the span left after trimming.
TEST_F(Assets, AReaderReadsOnlyItsTimeRange)
{
    auto asset = assetAt(clip({.container = "mov", .frameCount = 90}));
    for (const std::optional<Dictionary>& settings : {std::optional<Dictionary>(), std::optional(Dictionary {})}) {
        SCOPED_TRACE(settings ? "decoded" : "stored");
        auto reader = SRAssetReader::assetReaderWithAsset(asset);
        auto output = SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(asset->tracks()[0], settings);
        reader->addOutput(output);
        reader->setTimeRange({TLTimeMake(1, 1), TLTimeMake(1, 1)});
        ASSERT_TRUE(reader->startReading());
        // Starting from the infinities lets the first shown buffer set both ends. If none were
        // shown, the checks below would fail.
        TLTime shownStart = kTLTimePositiveInfinity;
        TLTime shownEnd = kTLTimeNegativeInfinity;
        while (auto buffer = output->copyNextSampleBuffer()) {
            TLTime start = buffer->presentationTime;
            TLTime end = buffer->presentationTime + buffer->duration;
            // A stored sample can't be cut, so one that is needed for decoding but lies outside
            // the range arrives whole with a trim.
            if (auto trim = buffer->attachments[SRSampleBufferAttachmentTrimDurationAtStart].as<TLTime>())
                start += *trim;
            if (auto trim = buffer->attachments[SRSampleBufferAttachmentTrimDurationAtEnd].as<TLTime>())
                end -= *trim;
            // A buffer that is trimmed away entirely has no length left and must not widen the
            // span.
            if (end > start) {
                shownStart = std::min(shownStart, start);
                shownEnd = std::max(shownEnd, end);
            }
        }
        EXPECT_EQ(reader->status(), SRAssetReaderStatusCompleted);
        EXPECT_EQ(shownStart, TLTimeMake(1, 1));
        EXPECT_EQ(shownEnd, TLTimeMake(2, 1));
        // Asking again after the end goes on giving null.
        EXPECT_FALSE(output->copyNextSampleBuffer());
    }
}

// Writes frames that are opaque on the left and clear on the right, then has FFmpeg extract the
// alpha, so that the check doesn't rely on the library's own decoder.
TEST_F(Assets, TheEditingCodecWithAlphaKeepsIt)
{
    std::string destination = _folder.file("alpha.mov");
    auto writer = SRAssetWriter::assetWriterWithURL(ZKURL::fileURLWithPath(destination), SRFileTypeKestraneMovie);
    auto input = SRAssetWriterInput::assetWriterInputWithMediaType(
        SRMediaTypeVideo, videoSettings(SRVideoCodecOrvaneMastrel4444));
    writer->addInput(input);
    ASSERT_TRUE(writer->startWriting());
    // Blue, green, red and alpha. The colours are equal, so the halves differ in alpha alone.
    const std::uint8_t opaque[] = {0x20, 0x40, 0x60, 0xff}, clear[] = {0x20, 0x40, 0x60, 0x00};
    for (int frame = 0; frame < 5; ++frame) {
        auto pixels = PXPixelBuffer::create(64, 32, kPXPixelFormatType_32BGRA);
        for (int row = 0; row < 32; ++row) {
            // Steps by bytesPerRow because a row may be padded beyond its 64 × 4 = 256 bytes of
            // pixels.
            std::uint8_t* line = pixels->baseAddress() + row * pixels->bytesPerRow();
            for (int column = 0; column < 64; ++column)
                std::memcpy(line + 4 * column, column < 32 ? opaque : clear, 4);
        }
        TLSampleBuffer buffer;
        buffer.imageBuffer = pixels;
        buffer.presentationTime = buffer.decodeTime = TLTimeMake(frame, 10);
        buffer.duration = TLTimeMake(1, 10);
        ASSERT_TRUE(input->appendSampleBuffer(buffer));
    }
    DispatchGroup finishing;
    finishing.enter();
    writer->finishWritingWithCompletionHandler([=] { finishing.leave(); });
    ASSERT_TRUE(finishing.wait(30));
    ASSERT_EQ(writer->status(), SRAssetWriterStatusCompleted) << writer->error()->description();

    // Only the start of the pixel format is matched, which leaves its bit depth open.
    EXPECT_THAT(probe(destination, "stream=codec_name,pix_fmt"),
        testing::ElementsAre(testing::StartsWith(editingCodecName() + ",yuva444p")));
    // The alpha of the first frame comes back as one byte per pixel, 64 × 32 = 2048 in all.
    auto alpha = run({"ffmpeg", "-v", "error", "-i", destination, "-frames:v", "1", "-vf", "alphaextract", "-f",
        "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_EQ(alpha.output.size(), 64u * 32);
    // Both samples are in row 3: byte 197 is column 5 in the opaque half, byte 242 is column 50 in
    // the clear half. The limits allow for lossy encoding.
    EXPECT_GT(std::uint8_t(alpha.output[3 * 64 + 5]), 250);
    EXPECT_LT(std::uint8_t(alpha.output[3 * 64 + 50]), 5);
}

// Holds the sound back until the picture input has stopped. The writer must therefore accept all
// the pictures with no sound to put between them, and still interleave the two in the file.
TEST_F(Assets, ATrackFarAheadOfTheOthersNeitherStallsNorEndsUpInOneBlock)
{
    std::string source = clip({.container = "mov", .frameCount = 150});
    std::string destination = _folder.file("ahead.mov");
    Copy copy(source, destination);
    ASSERT_EQ(copy.run([&](std::size_t track) {
        // The sound waits until every picture is in.
        while (track == 1 && copy.stoppedCount == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }),
        SRAssetWriterStatusCompleted);
    EXPECT_EQ(decodedBarCodes(destination), numbers(0, 149));

    auto written = openMovie(ZKURL::fileURLWithPath(destination));
    ASSERT_TRUE(written);
    const auto* pictures = written->composition.tracks[0].media->samples();
    const auto* sound = written->composition.tracks[1].media->samples();
    ASSERT_TRUE(pictures && sound);
    // Sound begins before the last picture and pictures begin before the last sound, so the two
    // overlap in the file. Samples written simply in order of arrival would fail this, with all
    // the sound behind the pictures.
    EXPECT_LT(sound->front().offset, pictures->back().offset);
    EXPECT_LT(pictures->front().offset, sound->back().offset);
}

// The inputs have to be stopped by the failure itself, or run() would wait until its limit. The
// error keeps the system's own code, ENOSPC, and an empty disk shows that no partial or temporary
// file stays behind.
TEST_F(Assets, AFullDiskFailsTheWriterStopsEveryInputAndLeavesNothing)
{
    onASmallDisk(_folder.path(), [](const std::filesystem::path& disk) {
        Copy copy(clip({.container = "mov", .frameCount = 240, .width = 320, .height = 240}), disk / "full.mov");
        EXPECT_EQ(copy.run(), SRAssetWriterStatusFailed);
        ASSERT_TRUE(copy.writer->error());
        EXPECT_EQ(copy.writer->error()->code(), ENOSPC) << copy.writer->error()->description();
        EXPECT_EQ(copy.stoppedCount, 2);
        EXPECT_TRUE(std::filesystem::is_empty(disk));
    });
}

// Cancels from inside an input's own block, in the middle of the copy, which must neither deadlock
// nor leave the other input running.
TEST_F(Assets, CancellingStopsEveryInputAndLeavesNoFile)
{
    // A folder of its own, so that anything found there at the end can only have come from the
    // writer.
    std::filesystem::path folder = _folder.path() / "out";
    std::filesystem::create_directory(folder);
    Copy copy(clip({.container = "mov", .frameCount = 150}), folder / "cancelled.mov");
    // Atomic because the blocks of both tracks count on it from their own queues. Comparing with
    // exactly 20 lets a single call cancel.
    std::atomic<int> appended = 0;
    EXPECT_EQ(copy.run([&](std::size_t) {
        if (++appended == 20)
            copy.writer->cancelWriting();
    }),
        SRAssetWriterStatusCancelled);
    EXPECT_EQ(copy.stoppedCount, 2);
    // The cancel comes long before the 150 pictures are read, so the output still has a buffer to
    // give. It is the input that must refuse it.
    EXPECT_FALSE(copy.inputs[0]->appendSampleBuffer(*copy.outputs[0]->copyNextSampleBuffer()));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Sets properties on the inputs and the writer before the copy starts, then looks for them in the
// written file, through the library and through the probe.
TEST_F(Assets, TheTracksPropertiesGroupsAndAssociationsReachTheFile)
{
    std::string destination = _folder.file("described.mov");
    Copy copy(clip({.container = "mov", .languages = {"eng", "fra"}}), destination);
    ASSERT_EQ(copy.inputs.size(), 3u);
    auto picture = copy.inputs[0];
    auto english = copy.inputs[1];
    auto french = copy.inputs[2];
    picture->setLayer(-1);
    english->setExtendedLanguageTag("en-GB");
    french->setLanguageCode("fra");
    Metadata trackMetadata;
    trackMetadata.keyed.push_back(MetadataEntry::withText("org.lumavex.test.mood", "calm"));
    french->setMetadata(trackMetadata);
    Metadata movieMetadata;
    // The literal below is split after \xa9 because the e that follows is a hex digit and would be
    // read as part of the escape.
    movieMetadata.keyed.push_back(MetadataEntry::withText("org.lumavex.test.place", "Harbour"));
    movieMetadata.setUserDataText(fourCC("\xa9"
                                         "enc"),
        "Lumavex tests");
    copy.writer->setMetadata(movieMetadata);
    ASSERT_TRUE(french->canAddTrackAssociationWithTrackOfInput(english, SRTrackAssociationTypeAudioFallback));
    french->addTrackAssociationWithTrackOfInput(english, SRTrackAssociationTypeAudioFallback);
    // An input can't refer to itself, nor to an input that was not added to this writer.
    EXPECT_FALSE(french->canAddTrackAssociationWithTrackOfInput(french, SRTrackAssociationTypeAudioFallback));
    EXPECT_FALSE(french->canAddTrackAssociationWithTrackOfInput(
        SRAssetWriterInput::assetWriterInputWithMediaType(SRMediaTypeAudio, std::nullopt),
        SRTrackAssociationTypeAudioFallback));
    // French is the group's default, so its track is written enabled and the English one disabled.
    // The picture is in no group and stays enabled.
    auto group = SRAssetWriterInputGroup::assetWriterInputGroupWithInputs({english, french}, french);
    ASSERT_TRUE(copy.writer->canAddInputGroup(group));
    copy.writer->addInputGroup(group);
    // French already belongs to a group and can't join a second one.
    EXPECT_FALSE(
        copy.writer->canAddInputGroup(SRAssetWriterInputGroup::assetWriterInputGroupWithInputs({french}, french)));
    ASSERT_EQ(copy.run(), SRAssetWriterStatusCompleted);

    auto written = assetAt(destination);
    ASSERT_EQ(written->tracks().size(), 3u);
    const auto& tracks = written->tracks();
    EXPECT_EQ(tracks[0]->layer(), -1);
    EXPECT_EQ(tracks[1]->languageCode(), "eng");
    EXPECT_EQ(tracks[1]->extendedLanguageTag(), "en-GB");
    EXPECT_EQ(tracks[2]->languageCode(), "fra");
    EXPECT_TRUE(tracks[0]->isEnabled());
    EXPECT_FALSE(tracks[1]->isEnabled());
    EXPECT_TRUE(tracks[2]->isEnabled());
    EXPECT_EQ(tracks[2]->metadata().keyed, trackMetadata.keyed);
    EXPECT_EQ(written->metadata().keyed, movieMetadata.keyed);
    EXPECT_EQ(written->metadata().userDataText(fourCC("\xa9"
                                                      "enc")),
        "Lumavex tests");
    ASSERT_EQ(written->trackGroups().size(), 1u);
    // Tracks are numbered from 1 in the order of their inputs, so English is 2 and French is 3.
    // The reference reads {3, 2}, from French to its fallback, English.
    EXPECT_THAT(written->trackGroups()[0].trackIDs, testing::ElementsAre(2, 3));
    EXPECT_THAT(
        written->trackReferences().at(std::string(SRTrackAssociationTypeAudioFallback)), testing::ElementsAre(3, 2));

    EXPECT_THAT(probe(destination, "stream_tags=language"), testing::ElementsAre("und", "eng", "fra"));
    // The probe's default flag follows the enabled state: picture and French on, English off.
    EXPECT_THAT(probe(destination, "stream_disposition=default"), testing::ElementsAre("1", "0", "1"));
    EXPECT_THAT(probe(destination, "format_tags=org.lumavex.test.place"), testing::Contains("Harbour"));
}

} // namespace
} // namespace lumavex::test
