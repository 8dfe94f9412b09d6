#pragma once

#include <lumavex/platform/container/Media.h>

namespace lumavex {

/// Media whose whole index is at hand: a movie file's, or samples made in memory.
class IndexedMedia final : public Media {
public:
    struct MemorySample {
        Data data;
        std::uint32_t duration = 0;
    };

    /// The samples' decode times must not fall.
    IndexedMedia(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage, std::vector<Sample> samples);

    /// Sync samples that follow one another from time 0, such as still pictures or chapter titles.
    [[nodiscard]] static MediaRef inMemory(
        TLFormatDescriptionRef format, std::int32_t timescale, const std::vector<MemorySample>& samples);

    [[nodiscard]] TLTime duration() const override { return time(_end); }
    [[nodiscard]] double nominalFrameRate() const override;
    [[nodiscard]] double bytesPerSecond() const override;
    [[nodiscard]] std::vector<TLTimeRange> loadedRanges() const override;
    [[nodiscard]] std::unique_ptr<SampleCursor> cursor() const override;
    [[nodiscard]] const std::vector<Sample>* samples(std::shared_ptr<ZKError>*) const override { return &_samples; }

private:
    class Cursor;
    [[nodiscard]] double perSecond(double amount) const;

    std::vector<Sample> _samples;
    std::int64_t _end = 0;
    std::int32_t _leastPresentationOffset = 0;
    std::uint64_t _byteCount = 0;
};

} // namespace lumavex
