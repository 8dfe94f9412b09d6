#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <functional>
#include <sstream>
#include <unistd.h>

namespace lumavex::test {
namespace {

using testing::HasSubstr;

const std::string key = "00112233445566778899aabbccddeeff";

ProcessResult program(std::string_view name, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), builtFile(std::string("bin/lumavex-") + std::string(name)));
    return run(arguments);
}

bool ffprobeReads(const std::string& path) { return run({"ffprobe", "-v", "error", path}).status == 0; }

std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    auto contents = contentsOfFile(path);
    if (!contents)
        throw std::runtime_error("can't read " + path);
    return {contents->bytes().begin(), contents->bytes().end()};
}

std::size_t find(const std::vector<std::uint8_t>& bytes, std::string_view text, std::size_t from = 0)
{
    auto found = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), text.begin(), text.end());
    if (found == bytes.end())
        throw std::runtime_error(std::string(text) + " not found");
    return std::size_t(found - bytes.begin());
}

void writeU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (24 - 8 * i));
}

/// A copy of `path` with some of its bytes changed.
std::string altered(const std::string& path, const std::string& copy, auto change)
{
    auto bytes = bytesOf(path);
    change(bytes);
    if (!writeFile(copy, bytes))
        throw std::runtime_error("can't write " + copy);
    return copy;
}

/// A checksum of each of the first video track's decoded pictures, in order.
std::vector<std::string> pictureChecksums(const std::string& path)
{
    auto result = run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"});
    if (result.status != 0)
        throw std::runtime_error("ffmpeg can't decode " + path + ": " + result.errors);
    std::vector<std::string> checksums;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#')
            checksums.push_back(line.substr(line.rfind(',') + 1));
    }
    return checksums;
}

std::string pictureOfOneSecondWithSoundOfTwo(const TemporaryDirectory& folder)
{
    std::string path = folder.file("short picture.mp4");
    if (run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x96:rate=30:duration=1", "-f", "lavfi",
                "-i", "sine=f=440:d=2:r=48000", "-c:v", "libx264", "-c:a", "aac", path})
            .status)
        throw std::runtime_error("ffmpeg couldn't make " + path);
    return path;
}

/// One kind of source that once made a cut or an export lose data and still report success, and
/// what a user who tried it must see now.
struct Case {
    std::string_view name;
    std::function<std::string(const TemporaryDirectory&)> source;
    std::function<void(const std::string& source, const TemporaryDirectory&)> check;
};

/// A sound entry of the MPEG-4 kind that holds another codec: both engines say `said` of it, naming
/// it by what it holds and giving the channels and rate of its stream, and an export hears the tone
/// in `exportedChannels`.
Case soundEntryCase(std::string_view name, std::function<std::string(const TemporaryDirectory&)> source,
    std::string said, std::string exportedChannels)
{
    return {
        name, std::move(source), [said, exportedChannels](const std::string& source, const TemporaryDirectory& folder) {
            for (const char* engine : {"", "--editable"}) {
                auto info = program("info", *engine ? std::vector<std::string> {engine, source} : std::vector {source});
                EXPECT_THAT(info.output, HasSubstr(said)) << engine;
            }
            std::string exported = folder.file("out.m4a");
            ASSERT_EQ(program("export", {"LVExportOptionsOrvaneM4A", source, exported}).status, 0);
            EXPECT_THAT(probe(exported, "stream=channels"), testing::ElementsAre(exportedChannels));
            EXPECT_NEAR(pitchOf(decodedSound(exported)), tonePitch, 5);
        }};
}

/// Mono MP3 in an entry that claims two channels, as FFmpeg writes it, and a rate that isn't the stream's.
std::string monoMP3WithWrongRate(const TemporaryDirectory& folder)
{
    return altered(clip({.audioCodec = "libmp3lame", .channelCount = 1}), folder.file("mono.mp4"),
        [](std::vector<std::uint8_t>& bytes) {
            constexpr std::size_t channelField = 20, rateField = 28;
            std::size_t entry = find(bytes, "mp4a");
            if (bytes.at(entry + channelField) != 0 || bytes.at(entry + channelField + 1) != 2)
                throw std::runtime_error("the entry doesn't claim two channels");
            writeU32(bytes, entry + rateField, 32000u << 16);
        });
}

/// A source whose first media box from `media`, that of the picture, or else that of the sound, ends at
/// `end(bytes, media)`, though the boxes inside it claim more. ffprobe still reads it, and so a cut must
/// either refuse it for what it is or write a movie that ffprobe reads as cleanly, with the same streams.
Case shortMediaCase(
    std::string_view name, bool isRefused, std::size_t (*end)(const std::vector<std::uint8_t>&, std::size_t))
{
    return {name,
        [end](const TemporaryDirectory& folder) {
            return altered(
                clip({.container = "m4v"}), folder.file("short.m4v"), [end](std::vector<std::uint8_t>& bytes) {
                    std::size_t media = find(bytes, "mdia") - 4;
                    std::size_t ending = end(bytes, media);
                    if (ending > find(bytes, "smhd"))
                        media = find(bytes, "mdia", media + 8) - 4;
                    writeU32(bytes, media, std::uint32_t(ending - media));
                });
        },
        [isRefused](const std::string& source, const TemporaryDirectory& folder) {
            ASSERT_TRUE(ffprobeReads(source));
            std::string cut = folder.file("cut.mov");
            auto result = program("cut", {cut, source, "0.1", "0.7", source, "1.0", "0.6"});
            if (isRefused) {
                EXPECT_NE(result.status, 0);
                EXPECT_THAT(result.errors,
                    testing::AnyOf(HasSubstr("samples is damaged or missing"),
                        HasSubstr("gives its samples' times but not where they are")));
                EXPECT_FALSE(std::filesystem::exists(cut));
                return;
            }
            ASSERT_EQ(result.status, 0) << result.errors;
            EXPECT_EQ(run({"ffprobe", "-v", "error", cut}).errors, "");
            EXPECT_TRUE(ffprobeReads(cut));
            EXPECT_THAT(probe(cut, "stream=codec_name,width"), testing::ElementsAre("h264,160", "aac"));
        }};
}

/// A source whose picture's set-up box claims `size` bytes, fewer than its own header or, from 1, a 64-bit size
/// that follows in place of its first fields. The cut is refused for it, as for any damaged description, and an
/// export finds no picture in it; both in the words of the file that holds the damage, as it was given, and not
/// of the movie that would be written.
Case impossibleSetUpCase(std::string_view name, std::uint32_t size)
{
    return {name,
        [size](const TemporaryDirectory& folder) {
            return altered(clip(), folder.file("set-up.mp4"),
                [size](std::vector<std::uint8_t>& bytes) { writeU32(bytes, find(bytes, "avcC") - 4, size); });
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            std::string cut = folder.file("cut.mov");
            for (const char* flag : {"", "--reference"}) {
                SCOPED_TRACE(flag);
                std::vector<std::string> words {cut, source, "0.1", "0.7"};
                if (*flag)
                    words.insert(words.begin(), flag);
                auto result = program("cut", words);
                EXPECT_NE(result.status, 0);
                EXPECT_EQ(result.errors,
                    source + ": The description of track 1's samples is damaged or missing, so it can't be saved.\n");
                EXPECT_FALSE(std::filesystem::exists(cut));
            }
            std::string exported = folder.file("out.m4v");
            auto result = program("export", {"LVExportOptionsOrvaneM4V480pSD", source, exported});
            EXPECT_NE(result.status, 0);
            EXPECT_EQ(result.errors,
                source
                    + ": The movie couldn't be read or the file couldn't be written. The video has no frame that can "
                      "be decoded.\n");
            EXPECT_FALSE(std::filesystem::exists(exported));
        }};
}

const Case cases[] = {
    {"a range that ends a few milliseconds into a picture of a track that counts one tick a picture keeps it",
        [](const TemporaryDirectory&) {
            return clip({.frameCount = 100,
                .framesPerSecond = 25,
                .bFrames = 0,
                .audioCodec = "",
                .options = {"-video_track_timescale", "25"}});
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            // The picture from 2.000 s is on show for the range's last 4 ms.
            std::string cut = folder.file("cut.mov");
            ASSERT_EQ(program("cut", {cut, source, "1.004", "1.0"}).status, 0);
            EXPECT_EQ(decodedBarCodes(cut), numbers(25, 50));
        }},
    {"a range of a phone's recording that begins inside a picture and reaches the last keeps that picture",
        [](const TemporaryDirectory&) {
            auto recordings = realRecordings();
            return *std::ranges::find_if(
                recordings, [](const std::string& path) { return path.ends_with("VID_20191220_170832.mp4"); });
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            // Its 41 pictures come about 33 ms apart; the 26th is on show from a little before 1 s.
            std::string cut = folder.file("cut.mov");
            ASSERT_EQ(program("cut", {cut, source, "1.0", "0.5"}).status, 0);
            auto all = pictureChecksums(source);
            ASSERT_EQ(all.size(), 41u);
            EXPECT_EQ(pictureChecksums(cut), std::vector(all.begin() + 25, all.end()));
        }},
    {"a protected movie is refused with a word that says why",
        [](const TemporaryDirectory&) {
            return clip({.options = {"-encryption_scheme", "cenc-aes-ctr", "-encryption_key", key, "-encryption_kid",
                             "0123456789abcdef0123456789abcdef"}});
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            // The source itself is sound: a holder of the key reads every frame.
            ASSERT_EQ(
                run({"ffmpeg", "-v", "error", "-decryption_key", key, "-i", source, "-f", "null", "-"}).status, 0);
            for (const char* flag : {"", "--reference"}) {
                SCOPED_TRACE(flag);
                std::vector<std::string> words {folder.file("cut.mov"), source, "0.5", "1"};
                if (*flag)
                    words.insert(words.begin(), flag);
                auto cut = program("cut", words);
                EXPECT_NE(cut.status, 0);
                EXPECT_THAT(cut.errors, HasSubstr("protected"));
                EXPECT_FALSE(std::filesystem::exists(folder.file("cut.mov")));
            }
            for (const char* engine : {"", "--editable"}) {
                std::vector<std::string> words {source, "0.5", folder.file("frame.png")};
                if (*engine)
                    words.insert(words.begin(), engine);
                auto frame = program("frame", words);
                EXPECT_NE(frame.status, 0) << engine;
                EXPECT_THAT(frame.errors, HasSubstr("The movie is protected")) << engine;
            }
            auto exported = program("export", {"LVExportOptionsOrvaneM4VCellular", source, folder.file("out.m4v")});
            EXPECT_NE(exported.status, 0);
            EXPECT_THAT(exported.errors, HasSubstr("protected: the samples of track 1 are encrypted"));
        }},
    {"a range inside an empty edit gives a movie of that length",
        [](const TemporaryDirectory& folder) {
            Composition movie = openMovie(ZKURL::fileURLWithPath(clip()))->composition;
            movie.insertEmpty({kTLTimeZero, TLTimeMake(1, 1)});
            std::string path = folder.file("gap.mov");
            if (!saveMovie(movie, path))
                throw std::runtime_error("can't save " + path);
            return path;
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            std::string cut = folder.file("cut.mov");
            ASSERT_EQ(program("cut", {cut, source, "0.2", "0.5", source, "1", "0.5"}).status, 0);
            EXPECT_NEAR(std::stod(probe(cut, "format=duration").at(0)), 1.0, 0.01);
            EXPECT_THAT(probe(cut, "stream=codec_type,width"), testing::ElementsAre("video,160", "audio"));
            // The picture appears only once the gap has passed.
            EXPECT_EQ(decodedBarCodes(cut), numbers(0, 14));

            ASSERT_EQ(program("cut", {cut, source, "0.2", "0.5"}).status, 0);
            EXPECT_NEAR(std::stod(probe(cut, "format=duration").at(0)), 0.5, 0.01);
            EXPECT_THAT(probe(cut, "stream=codec_type,width"), testing::ElementsAre("video,160", "audio"));
        }},
    {"a track with nothing in the range is kept, empty",
        [](const TemporaryDirectory& folder) { return pictureOfOneSecondWithSoundOfTwo(folder); },
        [](const std::string& source, const TemporaryDirectory& folder) {
            std::string cut = folder.file("cut.mov");
            auto result = program("cut", {cut, source, "1.2", "0.6"});
            ASSERT_EQ(result.status, 0) << result.errors;
            EXPECT_THAT(probe(cut, "stream=codec_type,width,height"), testing::ElementsAre("video,160,96", "audio"));
            EXPECT_THAT(program("info", {cut}).output, HasSubstr("size: 160x96"));
            EXPECT_NEAR(double(decodedSound(cut).size()) / 48000, 0.6, 0.03);
        }},
    shortMediaCase("a description cut short by its container is copied without the boxes that it lost", false,
        // The picture's description ends with boxes that the shortened media box no longer holds.
        [](const std::vector<std::uint8_t>& bytes, std::size_t media) {
            return find(bytes, "uuid", find(bytes, "avcC", media)) - 4 + 12;
        }),
    shortMediaCase("a description cut inside its fields is refused", true,
        [](const std::vector<std::uint8_t>& bytes, std::size_t media) { return find(bytes, "avc1", media) + 24; }),
    // What the shortened box leaves out, the sound's whole table, then lies beside it in the track.
    shortMediaCase("a sound track whose media box ends before its table is refused", true,
        [](const std::vector<std::uint8_t>& bytes, std::size_t) {
            return find(bytes, "stsd", find(bytes, "smhd")) - 4;
        }),
    // What it leaves out, the sizes and places of the picture's samples, lies beside it: the movie's
    // pictures can't be found, which no cut may take for a track of nothing.
    shortMediaCase("a picture's media box that ends inside its table is refused", true,
        [](const std::vector<std::uint8_t>& bytes, std::size_t media) { return find(bytes, "stsc", media) - 4; }),
    impossibleSetUpCase("a picture's set-up box that claims 7 bytes is refused", 7),
    impossibleSetUpCase("a picture's set-up box that claims a 64-bit size is refused", 1),
    {"an export whose sound outlasts its picture holds the last picture",
        [](const TemporaryDirectory& folder) { return pictureOfOneSecondWithSoundOfTwo(folder); },
        [](const std::string& source, const TemporaryDirectory& folder) {
            std::string exported = folder.file("out.m4v");
            auto result = program("export", {"LVExportOptionsOrvaneM4VCellular", source, exported});
            ASSERT_EQ(result.status, 0) << result.errors;
            EXPECT_EQ(decodingComplaints(exported), "");
            EXPECT_THAT(probe(exported, "stream=nb_frames,duration", {"-select_streams", "v"}),
                testing::ElementsAre("2.000000,30"));
        }},
    soundEntryCase(
        "MP3 in an MPEG-4 sound entry is named and heard as MP3",
        [](const TemporaryDirectory&) { return clip({.audioCodec = "libmp3lame"}); }, "soun MP3, 48000 Hz, Stereo",
        "2"),
    soundEntryCase("mono MP3 in an MPEG-4 sound entry has the channels and rate of its stream", monoMP3WithWrongRate,
        "soun MP3, 48000 Hz, Mono", "1"),
    soundEntryCase(
        "DTS in an MPEG-4 sound entry is named and heard as DTS",
        [](const TemporaryDirectory&) { return clip({.audioCodec = "dca", .options = {"-strict", "-2"}}); },
        "soun DCA (DTS Coherent Acoustics)", "2"),
    // The preset takes two channels at most.
    soundEntryCase(
        "DTS in six channels is listed with them",
        [](const TemporaryDirectory&) {
            return clip({.audioCodec = "dca", .channelCount = 6, .options = {"-strict", "-2"}});
        },
        "soun DCA (DTS Coherent Acoustics), 48000 Hz, 5.1", "2"),
    {"sound that no decoder takes fails an export with its track and codec",
        // An MPEG-H entry: another tag and set-up box around the same bytes.
        [](const TemporaryDirectory& folder) {
            return altered(clip(), folder.file("mpegh.mp4"), [](std::vector<std::uint8_t>& bytes) {
                std::ranges::copy(std::string_view("mhm1"), bytes.begin() + std::ptrdiff_t(find(bytes, "mp4a")));
                std::ranges::copy(std::string_view("mhaC"), bytes.begin() + std::ptrdiff_t(find(bytes, "esds")));
            });
        },
        [](const std::string& source, const TemporaryDirectory& folder) {
            auto exported = program("export", {"LVExportOptionsOrvaneM4VCellular", source, folder.file("out.m4v")});
            EXPECT_NE(exported.status, 0);
            EXPECT_THAT(exported.errors, HasSubstr("no decoder for the sound of track 2 (MPEG-H 3D Audio)"));
            EXPECT_FALSE(std::filesystem::exists(folder.file("out.m4v")));
        }},
};

void PrintTo(const Case& each, std::ostream* stream) { *stream << each.name; }

class NothingLostInACut : public testing::TestWithParam<Case> { };

TEST_P(NothingLostInACut, Case)
{
    TemporaryDirectory folder;
    std::string source = GetParam().source(folder);
    GetParam().check(source, folder);
}

INSTANTIATE_TEST_SUITE_P(Sources, NothingLostInACut, testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(Cut, KeepsWhatTheFirstMovieSaysOfItself)
{
    TemporaryDirectory folder;
    const std::string cover = folder.file("cover.png");
    ASSERT_EQ(
        run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:size=64x64", "-frames:v", "1", cover}).status, 0);
    const std::string other = clip({.options = {"-metadata", "title=Other"}});
    const std::string tags = "format_tags=title,artist,genre";
    // A tag list with artwork in the one, user data in the other, as FFmpeg writes them.
    for (std::string container : {"mp4", "mov"}) {
        SCOPED_TRACE(container);
        const std::string tagged = folder.file("tagged." + container);
        ASSERT_EQ(run({"ffmpeg", "-v", "error", "-i", clip(), "-i", cover, "-map", "0", "-map", "1", "-c", "copy",
                          "-disposition:v:1", "attached_pic", "-metadata", "title=Holiday", "-metadata",
                          "artist=Someone", "-metadata", "genre=Pop", tagged})
                      .status,
            0);
        ASSERT_THAT(probe(tagged, tags), testing::ElementsAre(HasSubstr("Holiday")));
        const std::string cut = folder.file("cut." + container);
        for (const auto& ranges :
            {std::vector<std::string> {tagged, "0.2", "1"}, {tagged, "0", "0.5", other, "1", "0.5"}}) {
            std::vector<std::string> words {cut};
            words.insert(words.end(), ranges.begin(), ranges.end());
            ASSERT_EQ(program("cut", words).status, 0);
            EXPECT_EQ(probe(cut, tags), probe(tagged, tags));
            EXPECT_EQ(probe(cut, "stream=codec_name:stream_disposition=attached_pic", {"-select_streams", "v"}),
                probe(tagged, "stream=codec_name:stream_disposition=attached_pic", {"-select_streams", "v"}));
        }
        ASSERT_EQ(program("cut", {cut, other, "1", "0.5", tagged, "0", "0.5"}).status, 0);
        EXPECT_THAT(probe(cut, tags), testing::ElementsAre("Other"));
    }
}

// A measurement of a cut must count the server that does its work, which the program doesn't wait for.
TEST(WholeProgram, CountsWhatItLeavesBehindAndTheServerOfACut)
{
    const auto measured = [] {
        countDescendants();
        // The shell leaves a process behind that sleeps, then spends some CPU.
        const ProcessResult orphaned = run(
            {"sh", "-c", "(sleep 0.3; i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done) >/dev/null 2>&1 & exit 0"});
        TemporaryDirectory folder;
        const ProcessResult cut = run({builtFile("bin/lumavex-cut"), folder.file("cut.mov"), clip(), "0.5", "1"});
        const bool isWhole = orphaned.wallSeconds >= 0.3 && orphaned.cpuSeconds >= 0.02 && cut.status == 0
            && childrenOf(getpid()).empty();
        std::exit(isWhole ? 0 : 1);
    };
    EXPECT_EXIT(measured(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace lumavex::test
