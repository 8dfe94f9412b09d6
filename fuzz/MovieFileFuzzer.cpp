// Opens a movie file, asks what a player would ask, cuts it, saves it and opens that.

#include <lumavex/platform/container/MovieFileReader.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/container/TimedText.h>

using namespace lumavex;

namespace {

void inspect(const Metadata& metadata)
{
    for (const auto* list : {&metadata.keyed, &metadata.tags}) {
        for (const MetadataEntry& entry : *list)
            std::ignore = entry.value();
    }
    for (const UserDataEntry& entry : metadata.userData)
        std::ignore = entry.texts();
}

/// Edits and samples may overlap, so a small file can describe a huge movie.
bool isCheapToSave(const Composition& movie)
{
    // Each sample counts its data and its table entry once for each edit of its track, so even
    // empty samples add up: 1000 samples of 1000 bytes under two edits cost over 2,000,000, above
    // the limit of 1,048,576.
    std::uint64_t cost = 0;
    for (const Track& track : movie.tracks) {
        // A demuxed track gets an empty table here and adds nothing to the cost, and its samples
        // aren't asked for.
        for (const Sample& sample : track.media->demuxedStream() ? SampleTable() : *track.media->samples())
            cost += (sample.size + sizeof sample) * track.edits.size();
    }
    return cost < 1 << 20;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto opened = readMovieFile(ByteSource::withData(Data::copying(data, size)), {}, nullptr);
    if (!opened)
        return 0;
    Composition& movie = opened->composition;
    TLTime third = TLTimeMultiplyByRatio(movie.duration(), 1, 3);
    inspect(movie.metadata);
    std::ignore = movie.bounds();
    for (const Track& track : movie.tracks) {
        inspect(track.metadata);
        std::ignore = std::tuple(track.frameAt(third), track.frameBefore(third), track.syncTimeAfter(third),
            track.syncTimeAtOrBefore(third), track.media->loadedRanges(), track.media->cursor()->nextBuffer());
    }
    // The inspection above runs for any movie that opens; only the chapters, the cut and the save
    // are held back by cost.
    if (!isCheapToSave(movie))
        return 0;

    std::ignore = chaptersOf(movie);
    // Removes the middle third, as the range is a start and a length: of 9 seconds, those from 3
    // to 6.
    movie.remove({third, third});
    if (auto saved = movieFileData(movie, {.isSelfContained = false}))
        std::ignore = readMovieFile(ByteSource::withData(*saved), {}, nullptr);
    return 0;
}
