// Small files that claim a great deal: what the programs spend on them must follow what they hold.

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>
#include <tests/support/TemporaryDirectory.h>

#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumavex::test {
namespace {

using testing::HasSubstr;

/// What to put in place of a box: nothing keeps it, empty data drops it.
using Replacement = std::function<std::optional<Data>(const Box&)>;

bool holdsBoxes(const Box& box)
{
    for (std::string_view type : {"moov", "trak", "mdia", "minf", "stbl", "dinf", "edts"}) {
        if (box.is(type))
            return true;
    }
    return false;
}

/// The box with its descendants replaced as `replace` says.
Data rebuilt(const Box& box, const Replacement& replace)
{
    if (auto replaced = replace(box))
        return *replaced;
    if (!holdsBoxes(box))
        return box.copy();
    BoxWriter writer;
    writer.box(box.type(), [&] {
        for (const Box& child : box.children())
            writer.bytes(rebuilt(child, replace).bytes());
    });
    return writer.take();
}

/// A copy of a movie file whose index, which comes last, is rebuilt.
std::string rewritten(const std::string& source, const std::string& destination, const Replacement& replace)
{
    Data file = contentsOfFile(source).value();
    std::vector<Box> boxes = Box::sequence(file.bytes());
    EXPECT_TRUE(!boxes.empty() && boxes.back().is("moov")) << source;
    ByteWriter writer;
    writer.bytes(file.bytes().first(file.size() - boxes.back().copy().size()));
    writer.bytes(rebuilt(boxes.back(), replace).bytes());
    EXPECT_TRUE(writeFile(destination, writer.take().bytes()));
    return destination;
}

/// A copy of the box with 32-bit fields of its contents, at the offsets given, set.
Data withFields(const Box& box, const std::map<std::size_t, std::uint32_t>& fields)
{
    Data copy = box.copy();
    std::vector<std::uint8_t> bytes(copy.begin(), copy.end());
    for (auto [offset, value] : fields) {
        for (std::size_t byte = 0; byte < 4; ++byte)
            bytes.at(BoxHeader::shortest + offset + byte) = std::uint8_t(value >> (24 - 8 * byte));
    }
    return Data(std::move(bytes));
}

/// The fields of a track header of version 0 that give its identifier and its matrix.
std::map<std::size_t, std::uint32_t> trackHeaderFields(int id, const DWAffineTransform& matrix)
{
    auto fixed = [](double value) { return std::uint32_t(toFixed(value)); };
    return {{12, std::uint32_t(id)}, {40, fixed(matrix.a)}, {44, fixed(matrix.b)}, {52, fixed(matrix.c)},
        {56, fixed(matrix.d)}, {64, fixed(matrix.tx)}, {68, fixed(matrix.ty)}};
}

std::string fullHD() { return clip({.frameCount = 10, .width = 1920, .height = 1080, .audioCodec = ""}); }
std::string small() { return clip({.frameCount = 10, .audioCodec = ""}); }

/// Every track is a copy of the picture track, with samples shared, and a matrix of its own.
std::string manyTracks(const std::string& path, int count, const std::function<DWAffineTransform(int)>& matrix)
{
    return rewritten(fullHD(), path, [&](const Box& box) -> std::optional<Data> {
        if (!box.is("trak"))
            return std::nullopt;
        BoxWriter writer;
        for (int track = 0; track < count; ++track) {
            writer.box("trak", [&] {
                for (const Box& child : box.children()) {
                    writer.bytes((child.is("tkhd") ? withFields(child, trackHeaderFields(track + 1, matrix(track)))
                                                   : child.copy())
                            .bytes());
                }
            });
        }
        return writer.take();
    });
}

std::string scaled(const std::string& path, const DWAffineTransform& matrix)
{
    return rewritten(small(), path, [&](const Box& box) -> std::optional<Data> {
        return box.is("tkhd") ? std::optional(withFields(box, trackHeaderFields(1, matrix))) : std::nullopt;
    });
}

/// A table of `count` samples of one byte each, one after another in one chunk of the file `referred`.
std::string claimingSamples(const std::string& path, std::uint32_t count, const std::string& referred)
{
    auto table = [](std::string_view type, std::vector<std::uint32_t> fields) {
        BoxWriter writer;
        writer.versionedBox(type, [&] {
            for (std::uint32_t field : fields)
                writer.u32(field);
        });
        return writer.take();
    };
    return rewritten(small(), path, [&](const Box& box) -> std::optional<Data> {
        if (box.is("stsz"))
            return table("stsz", {1, count});
        if (box.is("stts"))
            return table("stts", {1, count, 1});
        if (box.is("stsc"))
            return table("stsc", {1, 1, count, 1});
        if (box.is("stco"))
            return table("stco", {1, 0});
        if (box.is("stss") || box.is("ctts"))
            return Data();
        if (!box.is("dref"))
            return std::nullopt;
        BoxWriter writer;
        writer.versionedBox("dref", [&] {
            writer.u32(1);
            writer.versionedBox(
                "url ", [&] { writer.terminatedText(std::filesystem::path(referred).filename().string()); });
        });
        return writer.take();
    });
}

/// A movie file's data box of that size, all holes but for its header: what a reference may name.
void makeSparse(const std::string& path, std::uint64_t size)
{
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    EXPECT_EQ(ftruncate(file.get(), off_t(size)), 0);
    constexpr std::string_view toTheEnd("\0\0\0\0mdat", BoxHeader::shortest);
    EXPECT_TRUE(writeFully(file.get(), Data::copying(toTheEnd).bytes(), 0));
}

/// Writes `count` empty boxes at `offset` of the file and answers where they end. Written a part at
/// a time, since the programs that this process starts count its peak memory as theirs.
std::uint64_t writeEmptyBoxes(int file, std::uint64_t offset, std::size_t count)
{
    BoxWriter writer;
    writer.box("free", [] { });
    Data box = writer.take();
    constexpr std::size_t boxesAtOnce = 1 << 16;
    std::vector<std::uint8_t> part;
    for (std::size_t index = 0; index < boxesAtOnce; ++index)
        part.insert(part.end(), box.begin(), box.end());
    for (std::size_t written = 0; written < count; written += boxesAtOnce) {
        std::size_t boxes = std::min(boxesAtOnce, count - written);
        EXPECT_TRUE(writeFully(file, std::span(part).first(boxes * box.size()), offset + written * box.size()));
    }
    return offset + count * box.size();
}

/// Nothing but empty boxes, and no index.
std::string emptyBoxes(const std::string& path, std::size_t count)
{
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    writeEmptyBoxes(file.get(), 0, count);
    return path;
}

/// A small movie whose index comes after that many empty boxes, as a writer that pads may leave it.
std::string paddedBeforeIndex(const std::string& path, std::size_t count)
{
    Data movie = contentsOfFile(small()).value();
    std::vector<Box> boxes = Box::sequence(movie.bytes());
    EXPECT_TRUE(!boxes.empty() && boxes.back().is("moov"));
    std::size_t indexSize = boxes.back().copy().size();
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    Bytes head = movie.bytes().first(movie.size() - indexSize);
    EXPECT_TRUE(writeFully(file.get(), head, 0));
    EXPECT_TRUE(writeFully(file.get(), movie.bytes().last(indexSize), writeEmptyBoxes(file.get(), head.size(), count)));
    return path;
}

/// The processes that were left to this one when their parent ended, such as a program's server.
struct Orphans {
    int count = 0;
    /// The greatest, in kilobytes.
    long peakMemory = 0;
};

/// Waits until they have all ended.
Orphans endedOrphans()
{
    Orphans orphans;
    int status = 0;
    rusage usage {};
    for (pid_t child; (child = wait4(-1, &status, 0, &usage)) > 0 || errno == EINTR;) {
        if (child > 0)
            orphans = {orphans.count + 1, std::max(orphans.peakMemory, usage.ru_maxrss)};
    }
    return orphans;
}

/// A hundred full-HD tracks side by side, each shrunk to a tenth.
std::string tiled(const TemporaryDirectory& directory)
{
    return manyTracks(directory.file("tiled.mp4"), 100, [](int track) {
        return DWAffineTransform::scaling(0.1, 0.1).then(
            DWAffineTransform::translation(192 * (track % 10), 108 * (track / 10)));
    });
}

std::string enlarged(const TemporaryDirectory& directory)
{
    return scaled(directory.file("large.mp4"), DWAffineTransform::scaling(125, 125));
}

struct Bound {
    std::string_view name;
    std::function<std::string(const TemporaryDirectory&)> make;
    /// The program, and its arguments after the engine's flag: the file is "FILE".
    std::string program;
    std::vector<std::string> arguments;
    bool isRefused;
    /// Of the text of the refusal.
    std::string reason;
    long mostMegabytes;
    double mostSeconds;
};

TEST(HostileFile, CostsWhatItHoldsNotWhatItClaims)
{
    const Bound bounds[] = {
        {"a hundred full-HD tracks, one over the other",
            [](const TemporaryDirectory& directory) {
                return manyTracks(directory.file("stacked.mp4"), 100, [](int) { return DWAffineTransform {}; });
            },
            "lumavex-frame", {"FILE", "0.1", "out.png"}, false, "", 300, 60},
        {"a hundred full-HD tracks one over the other, turned a quarter",
            [](const TemporaryDirectory& directory) {
                return manyTracks(
                    directory.file("turned.mp4"), 100, [](int) { return DWAffineTransform {0, 1, -1, 0, 1080, 0}; });
            },
            "lumavex-frame", {"FILE", "0.1", "out.png"}, false, "", 300, 60},
        {"a hundred full-HD tracks side by side", tiled, "lumavex-frame", {"FILE", "0.1", "out.png"}, true,
            "more than 6 pictures at once", 500, 60},
        {"2^31 samples in a 2 GB file that it refers to",
            [](const TemporaryDirectory& directory) {
                makeSparse(directory.file("claimed.bin"), 1ull << 31);
                return claimingSamples(directory.file("claims.mov"), 1u << 31, directory.file("claimed.bin"));
            },
            "lumavex-info", {"FILE"}, true, "more samples than the file could hold", 100, 30},
        // Each sample has its byte, but the reader allows one for each four bytes of data.
        {"2^24 one-byte samples in the 16 MB file that it refers to",
            [](const TemporaryDirectory& directory) {
                makeSparse(directory.file("bytes.bin"), 16 << 20);
                return claimingSamples(directory.file("bytes.mov"), 1u << 24, directory.file("bytes.bin"));
            },
            "lumavex-info", {"FILE"}, true, "more samples than the file could hold: a file of its size may have 419",
            100, 30},
        // A claim that the file can hold: its index follows the table, not the count of samples.
        {"2^24 like samples in a 64 MB file that it refers to",
            [](const TemporaryDirectory& directory) {
                makeSparse(directory.file("held.bin"), 64 << 20);
                return claimingSamples(directory.file("holds.mov"), 1u << 24, directory.file("held.bin"));
            },
            "lumavex-info", {"FILE"}, false, "", 100, 30},
        {"a matrix that makes it 20000 by 12000", enlarged, "lumavex-frame", {"FILE", "0.1", "out.png"}, true,
            "20000 by 12000 pixels, which is too large", 200, 30},
        // Playing such a movie shows less rather than stopping, so that it comes to its end.
        {"a hundred full-HD tracks side by side, played", tiled, "lumavex-play", {"--quit-at-end", "FILE"}, false, "",
            600, 60},
        {"a matrix that makes it 20000 by 12000, played", enlarged, "lumavex-play", {"--quit-at-end", "FILE"}, false,
            "", 300, 60},
        {"a matrix that makes it 328800 by 96",
            [](const TemporaryDirectory& directory) {
                return scaled(directory.file("wide.mp4"), DWAffineTransform::scaling(2055, 1));
            },
            "lumavex-frame", {"FILE", "0.1", "out.png"}, true, "328800 by 96 pixels, which is too large", 200, 30},
        // Past so many boxes the reader stops looking for an index, and says how far it looked.
        {"256 MB of empty boxes and no index",
            [](const TemporaryDirectory& directory) {
                return emptyBoxes(directory.file("boxes.mov"), (256 << 20) / BoxHeader::shortest);
            },
            "lumavex-info", {"FILE"}, true,
            "its index, if it has one, lies beyond the first 1048576 boxes, 8.0 MB into the file, which is as far "
            "as the reader looks",
            100, 10},
        {"a movie whose index follows 64 MB of empty boxes",
            [](const TemporaryDirectory& directory) {
                return paddedBeforeIndex(directory.file("far.mov"), (64 << 20) / BoxHeader::shortest);
            },
            "lumavex-info", {"FILE"}, true, "lies beyond the first 1048576 boxes, 8.0 MB into the file", 100, 10},
        {"a movie whose index follows over a hundred thousand empty boxes",
            [](const TemporaryDirectory& directory) { return paddedBeforeIndex(directory.file("near.mov"), 100'000); },
            "lumavex-info", {"FILE"}, false, "", 100, 10},
    };
    // So that a server whose program has ended is ours to wait for and measure.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.name);
        TemporaryDirectory directory;
        std::string path = bound.make(directory);
        for (std::string engine : {"", "--editable"}) {
            SCOPED_TRACE(engine);
            std::vector<std::string> command {builtFile("bin/" + bound.program)};
            if (!engine.empty())
                command.push_back(engine);
            for (const std::string& argument : bound.arguments) {
                command.push_back(argument == "FILE" ? path
                        : argument.ends_with(".png") ? directory.file(argument)
                                                     : argument);
            }
            ProcessResult result = run(command);
            Orphans servers = endedOrphans();
            EXPECT_EQ(result.status, bound.isRefused ? 1 : 0) << result.errors;
            EXPECT_THAT(result.errors, HasSubstr(bound.reason));
            // A sanitized build is given room for the sanitizer's own memory and time; a plain build none.
            EXPECT_LT(std::max(result.peakKilobytes, servers.peakMemory) / 1024, memoryBound(bound.mostMegabytes));
            // What the modern engine refuses for its own sake isn't tried again in the server.
            EXPECT_EQ(servers.count, engine.empty() ? 0 : 1);
            EXPECT_LT(result.wallSeconds, timeBound(bound.mostSeconds));
        }
    }
}

/// A copy of a movie in which the boxes of `type` in its first track are what `change` makes of them.
std::string withFirstTrack(const std::string& source, const std::string& destination, std::string_view type,
    const std::function<Data(const Box&)>& change)
{
    bool isFirst = true;
    return rewritten(source, destination, [&](const Box& box) -> std::optional<Data> {
        if (!box.is("trak") || !std::exchange(isFirst, false))
            return std::nullopt;
        return rebuilt(
            box, [&](const Box& inner) { return inner.is(type) ? std::optional(change(inner)) : std::nullopt; });
    });
}

/// The chunk offsets of a table, from the first, set to places that a small file doesn't reach.
std::function<Data(const Box&)> chunksPastTheEnd(std::uint32_t count)
{
    return [count](const Box& stco) {
        std::map<std::size_t, std::uint32_t> offsets;
        for (std::uint32_t chunk = 0; chunk < std::min(count, stco.fields().u32()); ++chunk)
            offsets[8 + 4 * chunk] = (1u << 30) + chunk;
        return withFields(stco, offsets);
    };
}

struct Damage {
    std::string_view name;
    std::string_view type;
    std::function<Data(const Box&)> change;
    /// What the refusal says; empty when the movie reads as if it were whole.
    std::string reason;
};

// A damaged table may lose a track's pictures, or place them wrongly: what can't be read is refused in words,
// and never given as a black picture or a track without samples.
TEST(HostileFile, ADamagedChunkTableIsReadAsOthersReadItOrRefused)
{
    const std::string movie = clip({.frameCount = 60, .keyFrameInterval = 5});
    const Damage damages[] = {
        {"every chunk of the picture track past the end", "stco", chunksPastTheEnd(UINT32_MAX),
            "the samples of track 1 all lie past the end of its file"},
        {"its first chunk past the end", "stco", chunksPastTheEnd(1),
            "chunk 1 of track 1 lies past the end of its file, at byte 1073741824, but later chunks are there"},
        {"chunks of no samples", "stsc", [](const Box& stsc) { return withFields(stsc, {{12, 0}}); },
            "the chunk table of track 1 gives chunk 1 no samples, so the samples after it can't be placed"},
        {"a first row for chunk 2^32-1", "stsc", [](const Box& stsc) { return withFields(stsc, {{8, UINT32_MAX}}); },
            ""},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TemporaryDirectory directory;
        const std::string path = withFirstTrack(movie, directory.file("damaged.mp4"), damage.type, damage.change);
        const std::string out = directory.file("out.mov"), picture = directory.file("out.png");
        const std::vector<std::vector<std::string>> commands {
            {"bin/lumavex-frame", path, "1.05", picture},
            {"bin/lumavex-frame", "--editable", path, "1.05", picture},
            {"bin/lumavex-cut", out, path, "0", "2"},
            {"bin/lumavex-export", "LVExportOptionsKestraneMovie480p", path, out},
        };
        for (std::vector<std::string> command : commands) {
            SCOPED_TRACE(command[0]);
            command[0] = builtFile(command[0]);
            ProcessResult result = run(command);
            if (!damage.reason.empty()) {
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.errors, path + ": The movie can't be read: " + damage.reason + ".\n");
                EXPECT_FALSE(std::filesystem::exists(out) || std::filesystem::exists(picture));
                continue;
            }
            ASSERT_EQ(result.status, 0) << result.errors;
            if (command[0].ends_with("frame"))
                EXPECT_THAT(decodedBarCodes(picture), testing::ElementsAre(31));
            else
                EXPECT_EQ(decodedBarCodes(out), numbers(0, 59));
            std::filesystem::remove(out);
        }
    }
}

// A track's box that runs to the end of the index, as one of size 0 does, holds the tracks after it. They
// stay tracks of their own, in a cut too, where a copy of the box would hide them from other players.
TEST(HostileFile, ATrackThatRunsToTheEndOfTheIndexHoldsNoOtherTrack)
{
    TemporaryDirectory directory;
    Data file = contentsOfFile(clip()).value();
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const std::size_t index = file.size() - Box::sequence(file.bytes()).back().copy().size();
    const std::size_t firstTrack = file.text().find("trak", index) - 4;
    std::fill_n(&bytes.at(firstTrack), 4, 0);
    const std::string path = directory.file("open-ended.mp4"), out = directory.file("out.mov");
    ASSERT_TRUE(writeFile(path, bytes));

    ProcessResult cut = run({builtFile("bin/lumavex-cut"), out, path, "0", "2"});
    ASSERT_EQ(cut.status, 0) << cut.errors;
    EXPECT_EQ(probe(out, "stream=codec_type"), (std::vector<std::string> {"video", "audio"}));
    EXPECT_EQ(decodedBarCodes(out), numbers(0, 59));
    Data written = contentsOfFile(out).value();
    Box moov = Box::find(written.bytes(), "moov");
    EXPECT_EQ(std::ranges::count_if(moov.children(), [](const Box& box) { return box.is("trak"); }), 2);
    for (const Box& child : moov.children()) {
        if (child.is("trak")) {
            EXPECT_FALSE(child["trak"]);
        }
    }
}

// A reference movie is a few KB that may name any file for its samples; a cut of it copies them.
TEST(HostileFile, AReferenceNamesOnlyAMovieOrMediaFile)
{
    TemporaryDirectory directory;
    const std::string source = directory.file("source.mp4"), reference = directory.file("reference.mov");
    std::filesystem::copy_file(clip(), source);
    ProcessResult made = run({builtFile("bin/lumavex-cut"), "--reference", reference, source, "0", "2"});
    ASSERT_EQ(made.status, 0) << made.errors;
    // As large as the movie, so that every sample's place is inside it.
    const std::string notes = directory.file("notes.txt");
    std::string text;
    while (text.size() < std::filesystem::file_size(source))
        text += "a private line that no movie may copy\n";
    ASSERT_TRUE(writeFile(notes, Data::copying(text).bytes()));
    // The same movie, with the references to the source's samples made to name the text instead.
    Data file = contentsOfFile(reference).value();
    Box index = Box::first(file.bytes());
    ASSERT_TRUE(index.is("moov"));
    ByteWriter writer;
    writer.bytes(rebuilt(index, [&](const Box& box) {
        if (!box.is("dref"))
            return std::optional<Data>();
        BoxWriter table;
        table.versionedBox("dref", [&] {
            std::vector<Box> entries = Box::sequence(box.contentsAfter(8));
            table.u32(std::uint32_t(entries.size()));
            for (const Box& entry : entries) {
                if (entry.fields().flags & 1)
                    table.bytes(entry.copy().bytes());
                else
                    table.versionedBox(
                        "url ", [&] { table.terminatedText(ZKURL::fileURLWithPath(notes).absoluteString()); });
            }
        });
        return std::optional(table.take());
    }).bytes());
    writer.bytes(file.bytes().subspan(index.copy().size()));
    const std::string pointed = directory.file("pointed.mov");
    ASSERT_TRUE(writeFile(pointed, writer.take().bytes()));

    const std::string out = directory.file("out.mov");
    for (const std::string& movie : {reference, pointed}) {
        SCOPED_TRACE(movie);
        const bool isPointed = movie == pointed;
        ProcessResult cut = run({builtFile("bin/lumavex-cut"), out, movie, "0", "1"});
        if (isPointed) {
            EXPECT_EQ(cut.status, 1);
            EXPECT_EQ(cut.errors,
                pointed + ": The movie refers to " + notes + " for its samples, which isn't a movie or media file.\n");
            EXPECT_FALSE(std::filesystem::exists(out));
        } else {
            ASSERT_EQ(cut.status, 0) << cut.errors;
            EXPECT_EQ(decodedBarCodes(out), numbers(0, 29));
            std::filesystem::remove(out);
        }
        ProcessResult frame = run({builtFile("bin/lumavex-frame"), movie, "0.5", directory.file("frame.png")});
        EXPECT_EQ(frame.status, isPointed ? 1 : 0) << frame.errors;
        EXPECT_THAT(frame.errors, HasSubstr(isPointed ? "isn't a movie or media file" : ""));
    }
}

} // namespace
} // namespace lumavex::test
