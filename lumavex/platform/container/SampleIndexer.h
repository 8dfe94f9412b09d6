#pragma once

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/Media.h>

namespace lumavex {

/// Builds one track's index from its sample table and then its fragments. Throws DamagedMovie.
class SampleIndexer {
public:
    /// A few bytes of a table can claim billions of samples, so all the tracks of a file draw on one
    /// `allowance` of samples, which must outlive this. `name` says whose samples they are in messages,
    /// such as "track 2".
    SampleIndexer(std::string name, std::vector<Media::Storage> storage, std::uint64_t& allowance);

    void addTable(const Box& stbl);
    void setFragmentDefaults(const Box& trex);
    /// `impliedOffset` is where the data is unless the fragment says otherwise. Answers where the data ends.
    std::uint64_t addFragment(const Box& traf, std::uint64_t fragmentOffset, std::uint64_t impliedOffset);

    /// Whether the index ends early, at a sample that lies beyond the end of its source.
    [[nodiscard]] bool isCutShort() const { return _isCutShort; }
    /// Leaves the indexer empty.
    [[nodiscard]] MediaRef takeMedia(Tetrakind type, std::int32_t timescale);

private:
    struct Defaults {
        std::uint32_t description = 1;
        std::uint32_t duration = 0;
        std::uint32_t size = 0;
        std::uint32_t flags = 0;
    };

    [[nodiscard]] std::uint16_t formatIndex(std::uint32_t description) const;
    [[nodiscard]] bool hasFixedPackets(std::uint16_t format) const;
    std::uint64_t addRun(const Box& trun, const Defaults& defaults, std::uint64_t base, std::uint64_t offset);
    std::uint64_t addSoundFrames(std::uint64_t offset, std::uint64_t frames, std::uint16_t format);
    void add(Sample sample);

    /// The first chunk of the table that lies past the end of its source.
    struct LostChunk {
        std::size_t number = 0;
        std::uint64_t offset = 0;
    };

    std::string _name;
    std::vector<Media::Storage> _storage;
    std::vector<std::uint64_t> _sourceSizes;
    std::uint64_t& _allowance;
    SampleTable _samples;
    std::int64_t _nextDecodeTime = 0;
    Defaults _defaults;
    bool _isCutShort = false;
    std::optional<LostChunk> _lostChunk;
};

} // namespace lumavex
