/*
 * Answers questions about a track's samples as a whole, and keeps its descriptions free of
 * duplicates so that samples can share an index.
 */
#include <lumavex/platform/container/StoredTrack.h>

namespace lumavex {

std::size_t StoredTrack::addDescription(const Description& description)
{
    std::size_t index = std::ranges::find(descriptions, description) - descriptions.begin();
    if (index == descriptions.size())
        descriptions.push_back(description);
    return index;
}

std::int64_t StoredTrack::mediaEnd() const
{
    std::int64_t decodeTime = 0;
    std::int64_t end = 0;
    for (const Sample& sample : samples) {
        decodeTime += sample.duration;
        // The last sample needn't end last: durations 10 and 10 with offsets 20 and 0 end at 30
        // and 20.
        end = std::max(end, decodeTime + sample.presentationOffset);
    }
    return end;
}

std::optional<SoundPacking> StoredTrack::packing(Tetrakind mediaType, std::span<const Sample> some) const
{
    std::optional<SoundPacking> common;
    for (const Description& description : descriptions) {
        auto own
            = SoundPacking::of(parseSampleDescription(Box::first(description.entry.bytes()), mediaType, timescale));
        // One description without a fixed packing, or two that differ, rule it out for the track.
        if (!own || (common && own != common))
            return std::nullopt;
        common = own;
    }
    std::uint64_t frameCount = 0;
    // With 64 frames in 34 bytes, a sample of 128 frames must have 68 bytes.
    auto isWholePackets = [&](const Sample& sample) {
        frameCount += sample.duration;
        return sample.duration % common->frames == 0
            && sample.size == std::uint64_t(sample.duration / common->frames) * common->bytes;
    };
    // The order matters: the check dereferences `common`, and its pass over the samples adds up
    // `frameCount`.
    return common && std::ranges::all_of(some, isWholePackets) && frameCount <= INT32_MAX ? common : std::nullopt;
}

} // namespace lumavex
