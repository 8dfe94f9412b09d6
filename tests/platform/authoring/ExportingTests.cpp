/*
 * Runs export sessions against generated clips and checks the resulting files with outside tools,
 * so that the exporter is not its own judge. In most tests a clip is made, its tracks become
 * sources attached to ports of an export built from a template and a preset, and a session writes
 * the file into the test's temporary folder. The result is then probed and decoded: bar codes tell
 * which pictures arrived, marks and pitch tell about the sound, and a correlation compares longer
 * recordings. The later tests turn to damaged, cut off, size-limited and cancelled exports, where
 * the status, the error and the absence of a file matter. An export needs its sources and its
 * destination before its session is created, and a session's status and error are read after
 * waiting for it.
 */
#include <lumavex/platform/authoring/WPExportSession.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/EditingCodec.h>
#include <tests/support/Encoders.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/WebServer.h>

#include <gmock/gmock.h>

#include <csignal>
#include <random>
#include <regex>
#include <sys/resource.h>

namespace lumavex::test {
namespace {

// The infinite duration reaches past the end of any clip, so tests that don't care about a range
// need not know how long the source is.
const TLTimeRange wholeMovie {kTLTimeZero, kTLTimePositiveInfinity};

// The helpers check with EXPECT, because gtest's ASSERT macros need a function that returns void
// and these return values. A failed step is therefore recorded and the helper goes on.
class Exporting : public testing::Test {
protected:
    /// Each kind of track of `path` attached to its port, for as many tracks as there are.
    WPExportRef exportOf(const std::string& path, std::string_view templateName, std::string_view presetName,
        TLTimeRange range = wholeMovie)
    {
        WPExportRef exportRef;
        EXPECT_EQ(WPExportCreateFromTemplateName(templateName, presetName, {}, &exportRef), noErr);
        auto url = ZKURL::fileURLWithPath(path);
        auto opened = openMovie(url);
        EXPECT_TRUE(opened);
        // Counts the tracks already seen of each type, because a source is chosen by type and
        // index within that type, not by its place in the movie. Of tracks vide, soun, soun, the
        // indices are 0, 0 and 1.
        std::map<Tetrakind, int> counts;
        for (const Track& track : opened->composition.tracks) {
            // Text is the fallback: a track that is neither picture nor sound goes to the chapter
            // port if the composition knows it as a chapter track, and to the text port otherwise.
            std::string_view port = kWPExportPort_Text;
            if (track.type() == fourCC("vide") || track.type() == fourCC("soun"))
                port = track.type() == fourCC("vide") ? kWPExportPort_Video : kWPExportPort_Audio;
            else if (opened->composition.isChapterTrack(track.id))
                port = kWPExportPort_TextChapter;
            WPExportSourceRef source;
            // The increment happens after the value is taken, so the first track of a type gets
            // index 0. Chapters and subtitles share a count when their types are equal, as the
            // index is by type and not by port.
            EXPECT_EQ(
                WPExportSourceCreateWithURL(url, track.type(), counts[track.type()]++, {}, range, &source), noErr);
            EXPECT_EQ(WPExportAddSource(*exportRef, source, port), noErr);
        }
        return exportRef;
    }

    /// Runs the export to its end.
    /// The session's status, and its error through `error`.
    WPStatus run(WPExport& exportRef, const std::string& destination, std::shared_ptr<ZKError>* error = nullptr)
    {
        // The destination is part of the export, not of the session, and is set before the session
        // is made from it.
        EXPECT_EQ(WPExportSetDestination(exportRef, ZKURL::fileURLWithPath(destination)), noErr);
        WPExportSessionRef session;
        EXPECT_EQ(WPExportSessionCreateFromExport(exportRef, {}, &session), noErr);
        EXPECT_EQ(session->start(), noErr);
        WPStatus status = session->wait();
        // Read only after wait() has returned, when the outcome is settled. Callers that pass no
        // pointer check the status alone.
        if (error)
            *error = session->error();
        return status;
    }

    // Names directly inside the temporary folder, in no particular order, so callers compare their
    // number or expect none. Clips made by clip() don't show up here: the preset test counts only
    // its exports, although it has made a clip.
    [[nodiscard]] std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder.path()))
            names.push_back(entry.path().filename());
        return names;
    }

    TemporaryDirectory _folder;
};

/// How closely two recordings at 48 kHz follow each other, at the best shift of at most a millisecond:
/// enough for a codec's rounding, too little to match a sound against a late copy of itself.
double likeness(std::span<const float> one, std::span<const float> other)
{
    // The lowest value a normalised correlation can have, so the first shift always replaces it.
    double best = -1;
    // At 48000 samples a second, 48 samples are one millisecond, which gives 97 shifts from -48 to
    // 48.
    for (std::ptrdiff_t shift = -48; shift <= 48; ++shift) {
        double both = 0, ones = 0, others = 0;
        for (std::size_t index = 0; index < one.size(); ++index) {
            // Signed, since a negative shift puts the first samples before the start of the other
            // recording: index 10 with shift -48 gives -38, which is skipped below.
            auto at = std::ptrdiff_t(index) + shift;
            if (at < 0 || at >= std::ssize(other))
                continue;
            // The three sums cover the same overlapping samples, so a recording that is slightly
            // shorter loses nothing for its missing end. Lengths have to be compared separately,
            // as the callers do.
            both += one[index] * other[at];
            ones += one[index] * one[index];
            others += other[at] * other[at];
        }
        // Dividing by both energies takes the level out: a copy at half volume has both = 0.5 S,
        // ones = S and others = 0.25 S, and 0.5 S / sqrt(0.25 S * S) is 1. The tiny addend turns
        // silence into 0 instead of a division by zero.
        best = std::max(best, both / std::sqrt(ones * others + 1e-30));
    }
    return best;
}

/// Speech frames of 12.2 kbit/s, each its header and 31 bytes of any bits, which decode to a noise
/// that no shift matches. The first bytes are left zero, which keeps it far below full scale, where
/// nothing is clipped.
std::vector<Data> speechFrames(int count)
{
    // Frame type 7 in the bits above the lowest three, and the bit that marks a good frame: 56 | 4
    // = 60. A frame of this type holds 244 bits for 20 ms, which fill 31 bytes after the header.
    constexpr std::uint8_t header = 7 << 3 | 1 << 2;
    constexpr int zeroBytes = 10;
    // A fixed seed, and a generator whose sequence the C++ standard lays down, give the same
    // frames in every run.
    std::mt19937 bits(35);
    std::vector<Data> frames;
    for (int index = 0; index < count; ++index) {
        ByteWriter frame;
        frame.u8(header);
        // The header is not counted here, so bytes 0 to 9 of the payload are zero and bytes 10 to
        // 30 are random, and a frame is 32 bytes long. phoneRecording relies on that length in its
        // sample size table.
        for (int byte = 0; byte < 31; ++byte)
            frame.u8(byte < zeroBytes ? 0 : bits() & 0xFF);
        frames.push_back(frame.take());
    }
    return frames;
}

/// A phone's recording of the frames, `perSample` to a sample, in the entry's fields that such files
/// hold: two channels, whatever the sound has.
Data phoneRecording(const std::vector<Data>& frames, int perSample)
{
    // Whole samples only: frames that don't fill a last sample are left out, here and in the media
    // data. 100 frames at 25 to a sample make 4 samples.
    const int sampleCount = int(frames.size()) / perSample;
    // A frame lasts 160 ticks of 8000 a second, which is 20 ms. With 25 frames a sample lasts 4000
    // ticks, and 4 samples give 16000, or 2 s; with 1 frame, 100 samples of 160 ticks give the
    // same 2 s.
    const std::uint32_t timescale = 8000, sampleDuration = 160 * perSample, duration = sampleCount * sampleDuration;
    // The identity matrix, whose last element has 30 fractional bits where the others here have
    // 16, so that 1 is written as 0x40000000 there and as 0x10000 elsewhere.
    auto matrix = [](BoxWriter& box) {
        for (std::uint32_t value : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
            box.u32(value);
    };
    // The index holds the file position of the samples, which depends on the length of the index
    // itself. Building it from a parameter lets the caller make it once to measure it and once
    // with the real position.
    auto movieBox = [&](std::uint32_t samplesAt) {
        BoxWriter box;
        box.box("moov", [&] {
            box.versionedBox("mvhd", [&] {
                box.zeros(8);
                box.u32(timescale);
                box.u32(duration);
                box.u32(0x10000);
                box.u16(0x100);
                box.zeros(10);
                matrix(box);
                box.zeros(24);
                box.u32(2);
            });
            box.box("trak", [&] {
                box.versionedBox("tkhd", 0, 7, [&] {
                    box.zeros(8);
                    box.u32(1);
                    box.zeros(4);
                    box.u32(duration);
                    box.zeros(12);
                    box.u16(0x100);
                    box.zeros(2);
                    matrix(box);
                    box.zeros(8);
                });
                box.box("mdia", [&] {
                    box.versionedBox("mdhd", [&] {
                        box.zeros(8);
                        box.u32(timescale);
                        box.u32(duration);
                        box.u16(0x55C4);
                        box.zeros(2);
                    });
                    box.handler(fourCC("soun"));
                    box.box("minf", [&] {
                        box.versionedBox("smhd", [&] { box.zeros(4); });
                        box.box("dinf", [&] {
                            // A table's callback returns the number of entries it wrote, so the
                            // returned value has to change along with the entries.
                            box.table("dref", 0, [&] {
                                // Flag 1 says that the media lies in this same file, which is why
                                // the box carries no address.
                                box.versionedBox("url ", 0, 1, [] { });
                                return 1;
                            });
                        });
                        box.box("stbl", [&] {
                            box.table("stsd", 0, [&] {
                                box.box("samr", [&] {
                                    box.zeros(6);
                                    box.u16(1);
                                    box.zeros(8);
                                    // Two channels are claimed here although the speech frames
                                    // carry one. The test that uses this file expects one channel
                                    // in the export, so this number must not be believed by the
                                    // reader.
                                    box.u16(2);
                                    box.u16(16);
                                    box.zeros(4);
                                    // The sample rate as a 16.16 fixed-point number: 8000 << 16 is
                                    // 0x1F400000. It fits 32 bits for rates up to 65535.
                                    box.u32(timescale << 16);
                                    box.box("damr", [&] {
                                        box.text("lmvx");
                                        box.u8(0);
                                        box.u16(0x81FF);
                                        box.u8(0);
                                        // The number of frames in a sample, in one byte, so
                                        // perSample may be at most 255. It has to agree with the
                                        // sample duration and the sample size, which are also
                                        // multiplied by it.
                                        box.u8(perSample);
                                    });
                                });
                                return 1;
                            });
                            box.table("stts", 0, [&] {
                                box.u32(sampleCount);
                                box.u32(sampleDuration);
                                return 1;
                            });
                            // A single chunk, starting with chunk 1, holds all the samples, so the
                            // chunk offset table below needs just one position.
                            box.table("stsc", 0, [&] {
                                box.u32(1);
                                box.u32(sampleCount);
                                box.u32(1);
                                return 1;
                            });
                            box.versionedBox("stsz", [&] {
                                // A size other than zero applies to every sample, and no list of
                                // sizes follows. A frame is 1 header byte and 31 more, so 25
                                // frames make a sample of 800 bytes.
                                box.u32(32 * perSample);
                                box.u32(sampleCount);
                            });
                            box.table("stco", 0, [&] {
                                box.u32(samplesAt);
                                return 1;
                            });
                        });
                    });
                });
            });
        });
        return box.take();
    };
    BoxWriter file;
    file.box("ftyp", [&] {
        file.text("3gp4");
        file.u32(0);
        file.text("isom3gp4");
    });
    // The first sample lies after the file type box, the index and the 8 bytes of the media box's
    // own header. The position has a fixed width of 32 bits, so the index measured with 0 is as
    // long as the one written with the real position.
    const std::size_t header = file.size() + movieBox(0).size() + 8;
    file.bytes(movieBox(std::uint32_t(header)));
    file.box("mdat", [&] {
        // Goes up to the frames counted in the tables, not to frames.size(), so that leftover
        // frames don't lengthen the media beyond what the index describes.
        for (int index = 0; index < sampleCount * perSample; ++index)
            file.bytes(frames[index]);
    });
    return file.take();
}

// One row of the preset test: what to ask for, and what the file must then contain.
struct PresetCase {
    std::string_view templateName;
    std::string_view presetName;
    /// Of a 1280x720 source; 0 for no picture.
    int width;
    // Looked at only when the width isn't 0.
    int height;
    // Names as ffprobe gives them, joined by commas, pictures before sound: the test builds its
    // string in that order.
    std::string codecs;
    std::string extension;
};

// Feeds one clip of 45 pictures, at 30 a second, through each listed preset. The clip's length of
// 1.5 s is what puts sound marks at 0 and 1 s and none later.
TEST_F(Exporting, EveryPresetGivesTheCodecsAndSizeThatItPromises)
{
    // The subtitles make exportOf attach a text source too, so the presets, the sound-only one
    // included, have to cope with one.
    const std::string source
        = clip({.container = "mov", .frameCount = 45, .width = 1280, .height = 720, .subtitles = {"one", "two"}});
    // The sizes follow from fitting 1280 by 720 into the preset's box. At a height of 480 the
    // width would be 480 * 1280 / 720 = 853.3, and 854 is expected; the 1080p presets stay at 1280
    // by 720, as a picture isn't enlarged.
    const PresetCase cases[] = {
        {"TivrelExport", "OrvaneM4VCellular", 480, 270, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4V480pSD", 854, 480, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4VPelliton", 640, 360, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4VLoungebox", 1280, 720, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4VWiFi", 960, 540, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4V720pHD", 1280, 720, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4V1080pHD", 1280, 720, "h264,aac", "m4v"},
        {"TivrelExport", "OrvaneM4A", 0, 0, "aac", "m4a"},
        {"LVMovieExport", "LVMovie480p", 854, 480, "h264,aac", "mov"},
        {"LVMovieExport", "LVMovie720p", 1280, 720, "h264,aac", "mov"},
        {"LVMovieExport", "LVMovie1080p", 1280, 720, "h264,aac", "mov"},
        {"QyxMasterEncoding", "StandardMaster", 1280, 720, editingCodecName() + ",pcm_s16le", "mov"},
    };
    for (const PresetCase& preset : cases) {
        SCOPED_TRACE(preset.presetName);
        // Each preset writes a file of its own name, which the count at the end of the test
        // depends on.
        std::string destination = _folder.file(std::string(preset.presetName) + "." + preset.extension);
        auto exportRef = exportOf(source, preset.templateName, preset.presetName);
        ASSERT_EQ(run(*exportRef, destination), noErr);

        // The capital V selects video streams without attached pictures and thumbnails, so a cover
        // image would not be taken for the movie's picture.
        std::vector<std::string> codecs = probe(destination, "stream=codec_name", {"-select_streams", "V"});
        auto sound = probe(destination, "stream=codec_name", {"-select_streams", "a"});
        codecs.insert(codecs.end(), sound.begin(), sound.end());
        std::string joined;
        for (const std::string& codec : codecs)
            joined += (joined.empty() ? "" : ",") + codec;
        EXPECT_EQ(joined, preset.codecs);
        EXPECT_EQ(decodingComplaints(destination), "");
        // The sound-only preset has no size or bar codes to check; the sound checks after this
        // block apply to it as well.
        if (preset.width) {
            EXPECT_THAT(probe(destination, "stream=width,height", {"-select_streams", "V"}),
                testing::ElementsAre(std::to_string(preset.width) + "," + std::to_string(preset.height)));
            EXPECT_EQ(decodedBarCodes(destination), numbers(0, 44));
        }
        EXPECT_NEAR(pitchOf(decodedSound(destination)), tonePitch, 2);
        auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.03); };
        EXPECT_THAT(marksIn(decodedSound(destination)), testing::ElementsAre(at(0), at(1)));
    }
    // One file for each case and nothing else, so a temporary file left behind by an export would
    // be noticed.
    EXPECT_EQ(leftovers().size(), std::size(cases));
}

// The reference is the outside decoder's own reading of the source. The export goes to
// uncompressed sound, and both decodings are compared in length and in shape.
TEST_F(Exporting, TheSoundFollowsAnIndependentDecodeOfTheSourceInEveryCodec)
{
    struct SoundCase {
        std::string encoder;
        std::string container;
        int sampleRate = 48000;
        int channelCount = 2;
        /// The track's header sets its volume to 0, as some writers leave it.
        bool isSilencedByHeader = false;
    };
    // Rates down to 8000 Hz are usable because the sweep stays low: its first channel has the
    // momentary frequency 100 + 600 t, which ends at 1300 Hz after 2 s, well under the 4000 Hz
    // that such a rate can carry.
    const SoundCase cases[] = {
        {"aac", "mp4"},
        {"libmp3lame", "mp4"},
        {"ac3", "mp4"},
        {"eac3", "mp4"},
        {"dca", "mp4", 48000, 2, true},
        {"alac", "mov"},
        {"flac", "mp4"},
        {"libopus", "mp4"},
        {"mp2", "mov"},
        {"pcm_s24be", "mov"},
        {"adpcm_ima_qt", "mov", 44100},
        {"pcm_alaw", "mov", 8000, 1},
        {"libgsm", "mov", 8000, 1},
    };
    // A sweep, which matches itself only where it is.
    const std::string sweep = "aevalsrc=0.5*sin(2*PI*(100*t+300*t*t))|0.5*sin(2*PI*(150*t+250*t*t)):s=48000:d=2";
    // Into samples as they are, so that only the source's decoding can make them differ.
    for (const SoundCase& sound : cases) {
        SCOPED_TRACE(sound.encoder);
        std::string source = _folder.file("sweep-" + sound.encoder + "." + sound.container);
        // The namespace is spelled out because the fixture's own run() would hide the function
        // that starts a process. The strictness of -2 admits encoders that ffmpeg counts as
        // experimental, such as dca.
        ASSERT_EQ(
            test::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", sweep, "-c:a", sound.encoder, "-strict", "-2",
                          "-ar", std::to_string(sound.sampleRate), "-ac", std::to_string(sound.channelCount), source})
                .status,
            0);
        // Decoded before the header's volume is changed, so the reference is the audible sound
        // even for the silenced case.
        const std::vector<float> expected = decodedSound(source);
        if (sound.isSilencedByHeader) {
            auto opened = openMovie(ZKURL::fileURLWithPath(source));
            ASSERT_TRUE(opened);
            opened->composition.tracks.front().volume = 0;
            // Saved under another name, since the opened composition may still need the file it
            // came from, and the export then reads the changed copy.
            source = _folder.file("silenced-" + sound.encoder + "." + sound.container);
            ASSERT_TRUE(saveMovie(opened->composition, source));
        }
        std::string destination = _folder.file("exported-" + sound.encoder + ".mov");
        auto exportRef = exportOf(source, "QyxMasterEncoding", "StandardMaster");
        std::shared_ptr<ZKError> error;
        ASSERT_EQ(run(*exportRef, destination, &error), noErr) << (error ? error->description() : "");
        const std::vector<float> exported = decodedSound(destination);
        // Lengths may differ by 30 ms, which is 1440 samples, to leave room for codec padding at
        // the ends. likeness() ignores samples without a counterpart, so only this line notices a
        // recording cut short.
        EXPECT_NEAR(double(exported.size()), double(expected.size()), 0.03 * 48000);
        EXPECT_GT(likeness(expected, exported), 0.99);
    }
}

// Puts the same frames into files with 1 and with 25 frames to a sample, and expects both to sound
// like the bare stream. A reader that took one frame from each sample would give 4 * 20 ms = 80 ms
// instead of 2 s in the second file.
TEST_F(Exporting, SpeechOfSeveralFramesToASampleIsSplitIntoThem)
{
    const std::vector<Data> frames = speechFrames(100);
    // What the frames sound like, decoded alone.
    const std::string raw = _folder.file("speech.amr");
    ByteWriter stream;
    // The signature that starts a file of bare single-channel AMR frames; the frames follow with
    // their header bytes and nothing between them.
    stream.text("#!AMR\n");
    for (const Data& frame : frames)
        stream.bytes(frame);
    ASSERT_TRUE(writeFile(raw, stream.take()));
    const std::vector<float> expected = decodedSound(raw);
    for (int perSample : {1, 25}) {
        SCOPED_TRACE(perSample);
        const std::string source = _folder.file("speech-" + std::to_string(perSample) + ".3gp");
        ASSERT_TRUE(writeFile(source, phoneRecording(frames, perSample)));
        const std::string destination = _folder.file("speech-" + std::to_string(perSample) + ".mov");
        auto exportRef = exportOf(source, "QyxMasterEncoding", "StandardMaster");
        ASSERT_EQ(run(*exportRef, destination), noErr);
        // One channel, as the frames have, and not the two that the sample entry claims.
        EXPECT_THAT(probe(destination, "stream=channels"), testing::ElementsAre("1"));
        const std::vector<float> exported = decodedSound(destination);
        EXPECT_NEAR(double(exported.size()), double(expected.size()), 0.03 * 48000);
        EXPECT_GT(likeness(expected, exported), 0.99);
    }
}

TEST_F(Exporting, TheIndexComesFirstAndSubtitlesAndChaptersComeThrough)
{
    const std::string source = clip(
        {.container = "mov", .frameCount = 90, .subtitles = {"one", "two", "three"}, .chapters = {"Start", "End"}});
    auto exportRef = exportOf(source, "TivrelExport", "OrvaneM4V480pSD");
    std::string destination = _folder.file("texts.m4v");
    ASSERT_EQ(run(*exportRef, destination), noErr);

    auto contents = contentsOfFile(destination);
    ASSERT_TRUE(contents);
    // Only the first 64 bytes are searched. If the media box starts later, find() returns npos,
    // the largest value, and the comparison holds; if the index isn't among these bytes, its own
    // npos makes the comparison fail.
    std::string boxes(contents->text().substr(0, 64));
    EXPECT_LT(boxes.find("moov"), boxes.find("mdat"));
    // 90 pictures last 3 s, and the two chapters divide them evenly at 1.5 s.
    EXPECT_THAT(probe(destination, "chapter=start_time,end_time:chapter_tags=title"),
        testing::ElementsAre("0.000000,1.500000,Start", "1.500000,3.000000,End"));
    // Exactly one subtitle stream: the three subtitles share a track, and the chapter titles must
    // not appear as a second one.
    EXPECT_THAT(probe(destination, "stream=codec_type", {"-select_streams", "s"}), testing::ElementsAre("subtitle"));
    EXPECT_EQ(decodedBarCodes(destination), numbers(0, 89));

    // A whole movie, as the movie server exports one, keeps them too.
    auto opened = openMovie(ZKURL::fileURLWithPath(source));
    ASSERT_TRUE(opened);
    std::string whole = _folder.file("whole.mov");
    // This call takes the composition as it is, so no sources or ports are attached by the test.
    ASSERT_EQ(WPExportComposition(opened->composition, "LVMovieExport", "LVMovie480p", whole), noErr);
    EXPECT_THAT(probe(whole, "chapter=start_time,end_time:chapter_tags=title"),
        testing::ElementsAre("0.000000,1.500000,Start", "1.500000,3.000000,End"));
    EXPECT_EQ(decodedBarCodes(whole), numbers(0, 89));
}

TEST_F(Exporting, OnlyInterimFilesLeaveTheTimeBeforeTheFirstPictureEmpty)
{
    auto opened = openMovie(ZKURL::fileURLWithPath(clip({.container = "mov", .frameCount = 30})));
    ASSERT_TRUE(opened);
    Composition late = opened->composition;
    // Each track is delayed by the same half second, so picture and sound stay together and the
    // movie begins with nothing to show.
    for (Track& track : late.tracks)
        track.edits = track.edits.insertingEmpty({kTLTimeZero, TLTimeMake(1, 2)});
    // A file for other programs shows black until the first picture.
    std::string shown = _folder.file("shown.mov");
    ASSERT_EQ(WPExportComposition(late, "LVMovieExport", "LVMovie480p", shown), noErr);
    auto codes = decodedBarCodes(shown);
    // The 30 pictures and one black one before them. The black picture has no bar code, which
    // reads as -1, and it is shown from time 0.
    ASSERT_EQ(codes.size(), 31u);
    EXPECT_EQ(codes.front(), -1);
    EXPECT_EQ(std::stod(probe(shown, "frame=pts_time", {"-select_streams", "v"}).at(0)), 0);

    std::string interim = _folder.file("interim.mov");
    ASSERT_EQ(WPExportComposition(late, "LVInterimExport", "LVInterimH264", interim), noErr);
    EXPECT_EQ(decodedBarCodes(interim), numbers(0, 29));
    // Comparing doubles exactly is fine here, since 0.5 has an exact binary form and the text is
    // read straight into it.
    EXPECT_EQ(std::stod(probe(interim, "frame=pts_time", {"-select_streams", "v"}).at(0)), 0.5);
    auto reopened = openMovie(ZKURL::fileURLWithPath(interim));
    ASSERT_TRUE(reopened);
    const Track& picture = reopened->composition.tracks.at(0);
    ASSERT_EQ(picture.type(), kTLMediaType_Video);
    // The gap has to survive as an empty edit of its original length, not just as a later first
    // timestamp, so the file is also read back through openMovie.
    EXPECT_TRUE(picture.edits.edits().front().isEmpty());
    EXPECT_EQ(picture.edits.edits().front().duration, TLTimeMake(1, 2));
}

TEST_F(Exporting, APictureKeepsItsTurnAndAspectAndIsNeverEnlarged)
{
    auto opened = openMovie(ZKURL::fileURLWithPath(clip({.frameCount = 30, .width = 1280, .height = 720})));
    ASSERT_TRUE(opened);
    Composition turned = opened->composition;
    // The picture may be the first or the second track. It is looked up by its id to get a pointer
    // into the composition, so that the change below reaches the movie that is exported.
    Track* picture
        = turned.track(turned.tracks.at(0).type() == fourCC("vide") ? turned.tracks[0].id : turned.tracks.at(1).id);
    // A quarter turn that maps (x, y) to (720 - y, x). The corner (1280, 720) goes to (0, 1280),
    // and the shift by 720 keeps the turned picture at positive coordinates, 720 wide and 1280
    // high.
    picture->matrix = MovieMatrix::withTransform({0, 1, -1, 0, 720, 0});
    struct Case {
        std::string_view presetName;
        std::string size;
    };
    // Upright, the 480p box of 854 by 480 becomes 480 by 854; the 1080p box holds 720 by 1280 as it is.
    for (const Case& each : {Case {"LVMovie480p", "480,854"}, Case {"LVMovie1080p", "720,1280"}}) {
        SCOPED_TRACE(each.presetName);
        WPExportRef exportRef;
        ASSERT_EQ(WPExportCreateFromTemplateName("LVMovieExport", each.presetName, {}, &exportRef), noErr);
        WPExportSourceRef source;
        // An index of -1 takes the tracks of the type together instead of one of them, as the test
        // with two pictures side by side shows.
        ASSERT_EQ(WPExportSourceCreateWithComposition(turned, fourCC("vide"), -1, wholeMovie, &source), noErr);
        ASSERT_EQ(WPExportAddSource(*exportRef, source, kWPExportPort_Video), noErr);
        std::string destination = _folder.file(std::string(each.presetName) + ".mov");
        ASSERT_EQ(run(*exportRef, destination), noErr);
        EXPECT_THAT(
            probe(destination, "stream=width,height", {"-select_streams", "V"}), testing::ElementsAre(each.size));
        // The frames are counted by decoding them, not taken from the number in the file's index.
        EXPECT_THAT(probe(destination, "stream=nb_read_frames", {"-count_frames", "-select_streams", "V"}),
            testing::ElementsAre("30"));
        EXPECT_EQ(decodingComplaints(destination), "");
    }
}

TEST_F(Exporting, ASourceMayComeFromTheWeb)
{
    WebServer server;
    const std::string source = clip({.frameCount = 45});
    WPExportRef exportRef;
    ASSERT_EQ(WPExportCreateFromTemplateName("TivrelExport", "OrvaneM4V480pSD", {}, &exportRef), noErr);
    for (auto [type, port] :
        {std::pair(fourCC("vide"), kWPExportPort_Video), std::pair(fourCC("soun"), kWPExportPort_Audio)}) {
        WPExportSourceRef made;
        ASSERT_EQ(WPExportSourceCreateWithURL(server.url(source), type, 0, {}, wholeMovie, &made), noErr);
        ASSERT_EQ(WPExportAddSource(*exportRef, made, port), noErr);
    }
    std::string destination = _folder.file("from-the-web.m4v");
    ASSERT_EQ(run(*exportRef, destination), noErr);
    EXPECT_EQ(decodedBarCodes(destination), numbers(0, 44));
    auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.03); };
    EXPECT_THAT(marksIn(decodedSound(destination)), testing::ElementsAre(at(0), at(1)));

    // A movie on the web that points at a file of this machine brings nothing of it.
    auto opened = openMovie(ZKURL::fileURLWithPath(source));
    ASSERT_TRUE(opened);
    std::string pointing = _folder.file("pointing.mov");
    // Saved with references to the clip's samples instead of a copy of them, so the file is of use
    // only to a reader that may open the clip.
    ASSERT_TRUE(saveMovie(opened->composition, pointing, {.isSelfContained = false}));
    WPExportSourceRef made;
    // Opened from the disk, the reference is followed. This shows that the refusal below comes
    // from where the movie was read and not from the movie itself.
    EXPECT_EQ(
        WPExportSourceCreateWithURL(ZKURL::fileURLWithPath(pointing), fourCC("vide"), 0, {}, wholeMovie, &made), noErr);
    EXPECT_EQ(WPExportSourceCreateWithURL(server.url(pointing), fourCC("vide"), 0, {}, wholeMovie, &made),
        kWPStatusNoSuchFile);
    // The successful call above had set this reference, so null here shows that a failed call
    // clears it.
    EXPECT_EQ(made, nullptr);
}

TEST_F(Exporting, ARangeOfTheSourceStartsTheFile)
{
    const std::string source = clip({.container = "mov", .frameCount = 90});
    // The range is a start and a duration, here second 1 to second 2. At 30 pictures a second that
    // is 30 to 59, and the mark at 1 s moves to 0 while the one at 2 s is already outside.
    auto exportRef = exportOf(source, "LVMovieExport", "LVMovie480p", {TLTimeMake(1, 1), TLTimeMake(1, 1)});
    std::string destination = _folder.file("range.mov");
    ASSERT_EQ(run(*exportRef, destination), noErr);
    EXPECT_EQ(decodedBarCodes(destination), numbers(30, 59));
    auto at = [](double seconds) { return testing::DoubleNear(seconds, 0.03); };
    EXPECT_THAT(marksIn(decodedSound(destination)), testing::ElementsAre(at(0)));
}

TEST_F(Exporting, AMissingTrackIndexMakesNoSource)
{
    // Two languages give two sound tracks, so indices 0 and 1 exist and 2 is the first one past
    // the end.
    const std::string source = clip({.languages = {"eng", "fra"}});
    WPExportSourceRef made;
    auto url = ZKURL::fileURLWithPath(source);
    EXPECT_EQ(WPExportSourceCreateWithURL(url, fourCC("soun"), 1, {}, wholeMovie, &made), noErr);
    // The source's movie holds the chosen track at its front, so the second track of the file is
    // found at 0.
    EXPECT_EQ(made->movie.tracks.at(0).language, "fra");
    EXPECT_EQ(WPExportSourceCreateWithURL(url, fourCC("soun"), 2, {}, wholeMovie, &made), kWPStatusInvalidSource);
    EXPECT_EQ(made, nullptr);
    // Even the index that takes every track of a type fails when there is none.
    EXPECT_EQ(WPExportSourceCreateWithURL(url, fourCC("sbtl"), -1, {}, wholeMovie, &made), kWPStatusInvalidSource);
    EXPECT_EQ(WPExportSourceCreateWithURL(
                  ZKURL::fileURLWithPath(_folder.file("none.mov")), fourCC("soun"), 0, {}, wholeMovie, &made),
        kWPStatusNoSuchFile);
}

TEST_F(Exporting, AlphaSurvivesPicturesLaidSideBySide)
{
    // Transparent at the left of each picture, opaque at its right.
    std::string half = _folder.file("half.mov");
    // The alpha is X * 255 / (W - 1), so a picture 160 wide goes from 0 at column 0 to 255 at
    // column 159.
    ProcessResult made = test::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
        "color=c=red:size=160x120:rate=10,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*255/(W-1)'", "-t",
        "0.5", "-c:v", videoEncoder("rle "), "-pix_fmt", "argb", half});
    ASSERT_EQ(made.status, 0) << made.errors;
    auto opened = openMovie(ZKURL::fileURLWithPath(half));
    ASSERT_TRUE(opened);
    Composition movie = opened->composition;
    Track right = movie.tracks.front();
    // The copy carries the first track's id and needs one of its own before it joins the same
    // movie.
    right.id = 2;
    right.matrix = MovieMatrix::withTransform(DWAffineTransform::translation(160, 0));
    movie.addTrack(right);

    WPExportRef exportRef;
    ASSERT_EQ(WPExportCreateFromTemplateName("LVInterimExport", "LVInterimMastrel4444", {}, &exportRef), noErr);
    WPExportSourceRef source;
    ASSERT_EQ(WPExportSourceCreateWithComposition(movie, fourCC("vide"), -1, wholeMovie, &source), noErr);
    ASSERT_EQ(WPExportAddSource(*exportRef, source, kWPExportPort_Video), noErr);
    ASSERT_EQ(run(*exportRef, _folder.file("both.mov")), noErr);
    // The alpha of the first picture comes out as raw gray, one byte a pixel with no header, which
    // makes 320 * 120 = 38400 bytes.
    ProcessResult alpha = test::run({"ffmpeg", "-v", "error", "-i", _folder.file("both.mov"), "-vf",
        "alphaextract,format=gray", "-frames:v", "1", "-f", "rawvideo", "-"});
    ASSERT_EQ(alpha.output.size(), 320u * 120) << alpha.errors;
    // The left edges of the two pictures, in the top row. Halfway, at column 80, the alpha is 80 *
    // 255 / 159, about 128. The casts matter because a plain char may be signed, and 255 would
    // then read as -1.
    for (std::size_t x : {0, 160}) {
        EXPECT_LT(std::uint8_t(alpha.output[x]), 8) << x;
        EXPECT_GT(std::uint8_t(alpha.output[x + 159]), 247) << x;
        EXPECT_NEAR(std::uint8_t(alpha.output[x + 80]), 128, 8) << x;
    }
}

TEST_F(Exporting, DamageInsideTheMediaEndsTheExportNamingTheSourceTheTrackAndTheStretch)
{
    // With the index at the front, zeroing the middle of the file hits the samples and leaves the
    // index readable, so the damage is met while decoding and not while opening.
    const std::vector<std::string> indexFirst {"-movflags", "+faststart"};
    const std::pair<std::string, ClipRecipe> cases[] = {
        {"picture and sound", {.frameCount = 180, .options = indexFirst}},
        {"picture alone", {.frameCount = 180, .audioCodec = "", .options = indexFirst}},
        {"sound alone", {.frameCount = 180, .videoCodec = "", .options = indexFirst}},
    };
    for (const auto& [name, recipe] : cases) {
        SCOPED_TRACE(name);
        const std::string original = clip(recipe);
        std::optional<Data> whole = contentsOfFile(original);
        ASSERT_TRUE(whole);
        std::vector<std::uint8_t> bytes(whole->bytes().begin(), whole->bytes().end());
        // Multiplied before dividing, to keep the integer arithmetic exact enough. In a file of
        // 1000000 bytes, 350000 up to but not including 650000 become zero.
        const std::size_t zeroedFrom = bytes.size() * 35 / 100, zeroedTo = bytes.size() * 65 / 100;
        std::fill(bytes.begin() + std::ptrdiff_t(zeroedFrom), bytes.begin() + std::ptrdiff_t(zeroedTo), 0);
        const std::string source = _folder.file("damaged.mp4");
        ASSERT_TRUE(writeFile(source, bytes));

        auto exportRef = exportOf(source, "LVMovieExport", "LVMovie480p");
        std::shared_ptr<ZKError> error;
        const std::string destination = _folder.file("out.mov");
        EXPECT_EQ(run(*exportRef, destination, &error), kWPStatusInputOutput);
        // The export had begun when it met the damage, yet no partial file may be left at the
        // destination.
        EXPECT_FALSE(std::filesystem::exists(destination));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->userInfo()[ZKFilePathErrorKey].as<std::string>(), source);
        std::smatch found;
        const std::string text = error->localizedDescription();
        ASSERT_TRUE(std::regex_search(text, found,
            std::regex("^The samples of track ([12]) couldn't be decoded from ([0-9.]+) s to ([0-9.]+) s")))
            << text;
        // Where the samples of that track that lie in the zeroed bytes are shown, as ffprobe finds them.
        double first = 1e9, last = 0;
        for (const std::string& line : probe(original, "packet=pts_time,duration_time,pos,size",
                 {"-select_streams", std::to_string(std::stoi(found[1]) - 1)})) {
            // In ffprobe's own order of the fields.
            double time = 0, duration = 0, size = 0, position = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &time, &duration, &size, &position), 4) << line;
            // Any overlap counts. With zeroes from 1000 to 2000, a sample at 990 of 11 bytes is
            // hit, and one of 10 bytes, which ends at 1000, is not.
            if (position + size > double(zeroedFrom) && position < double(zeroedTo)) {
                first = std::min(first, time);
                last = std::max(last, time + duration);
            }
        }
        // A picture shown just before a damaged one may refer to it, and those after it up to the next
        // key frame are made from it.
        EXPECT_NEAR(std::stod(found[2]), first, 0.15) << text;
        EXPECT_GE(std::stod(found[3]), last - 0.15) << text;
        EXPECT_LE(std::stod(found[3]), last + 0.6) << text;
    }
}

// Each block has a scope and a trace of its own, but all share one folder. It must be empty at the
// end, so the blocks delete the copies they made themselves, and what else remained would come
// from an export.
TEST_F(Exporting, FailuresEndInTheirStatusAndLeaveNothing)
{
    const std::string source = clip(
        {.container = "mov", .frameCount = 300, .width = 640, .height = 360, .options = {"-movflags", "+faststart"}});
    {
        SCOPED_TRACE("the destination is the source");
        std::string copy = _folder.file("copy.mov");
        // A copy is used so that the shared clip isn't the file at stake when source and
        // destination are the same.
        std::filesystem::copy_file(source, copy);
        auto exportRef = exportOf(copy, "LVMovieExport", "LVMovie480p");
        EXPECT_EQ(run(*exportRef, copy), kWPStatusInvalidSource);
        std::filesystem::remove(copy);
    }
    {
        SCOPED_TRACE("no folder");
        auto exportRef = exportOf(source, "LVMovieExport", "LVMovie480p");
        EXPECT_EQ(run(*exportRef, _folder.file("none/out.mov")), kWPStatusNoSuchFile);
    }
    {
        SCOPED_TRACE("a source that breaks in the middle");
        std::string broken = _folder.file("broken.mov");
        std::filesystem::copy_file(source, broken);
        // The sources are made while the file is still whole. Only then is it cut and its name
        // removed, and the expected status is one of failed reading, not of a missing file.
        auto exportRef = exportOf(broken, "LVMovieExport", "LVMovie480p");
        // The index, which comes first, stays, and the second half of the samples goes.
        std::filesystem::resize_file(broken, std::filesystem::file_size(broken) / 2);
        std::filesystem::remove(broken);
        EXPECT_EQ(run(*exportRef, _folder.file("broken-out.mov")), kWPStatusInputOutput);
    }
    {
        SCOPED_TRACE("a full disk");
        rlimit usual {};
        getrlimit(RLIMIT_FSIZE, &usual);
        // Only the soft limit is lowered, to 100000 bytes a file. The hard limit stays as it was,
        // because a process without privileges can't raise it again.
        rlimit limited {100'000, usual.rlim_max};
        // Writing beyond the limit raises this signal, which by default ends the process. Ignored,
        // it lets the write fail with EFBIG, which the export can report.
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
        auto exportRef = exportOf(source, "QyxMasterEncoding", "StandardMaster");
        std::shared_ptr<ZKError> error;
        WPStatus status = run(*exportRef, _folder.file("full.mov"), &error);
        // Put back before the checks, since a failed ASSERT leaves the test at once and the limit
        // would otherwise hold for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &usual);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(status, kWPStatusNoSpace);
        // The status stands for several failures; the error says which.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), EFBIG) << error->description();
    }
    {
        SCOPED_TRACE("cancelled");
        auto exportRef = exportOf(source, "QyxMasterEncoding", "StandardMaster");
        // The steps of run() are written out here because the test has to act between the start
        // and the wait.
        ASSERT_EQ(WPExportSetDestination(*exportRef, ZKURL::fileURLWithPath(_folder.file("cancelled.mov"))), noErr);
        WPExportSessionRef session;
        ASSERT_EQ(WPExportSessionCreateFromExport(*exportRef, {}, &session), noErr);
        // Atomic, so that the listener may set it from another thread while this one polls.
        std::atomic<bool> hasProgressed = false;
        auto& center = WPExportSessionGetNotificationCenter();
        // Registered before the start, so that no progress is missed, and for this session only.
        auto listener = center.addListener(kWPExportSession_ProgressNotification, session.get(),
            [&](std::string_view, const void*, const Value& payload) {
                // Past a tenth of the work, the cancelling meets an export that is truly under way
                // and not one that has yet to begin.
                if ((*payload.as<Dictionary>())["ProgressValue"].doubleValue() > 0.1)
                    hasProgressed = true;
            });
        ASSERT_EQ(session->start(), noErr);
        while (!hasProgressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(session->cancel(), noErr);
        EXPECT_EQ(session->wait(), kWPStatusCancelled);
        // The listener refers to a local variable, so it is removed before that variable goes out
        // of scope.
        center.removeListener(listener);
        bool isComplete = false;
        // A cancelled session counts as complete, keeps its status for later questions, and has no
        // error, because stopping on request isn't a failure.
        EXPECT_EQ(session->progress(nullptr, &isComplete), kWPStatusCancelled);
        EXPECT_TRUE(isComplete);
        EXPECT_FALSE(session->error());
    }
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

} // namespace
} // namespace lumavex::test
