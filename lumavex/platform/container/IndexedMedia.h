#pragma once

#include <lumavex/platform/container/Media.h>

#include <mutex>

namespace lumavex {

/// Media whose whole index is at hand: a movie file's, or samples made in memory.
class IndexedMedia final : public Media {
public:
    struct MemorySample {
        Data data;
        std::uint32_t duration = 0;
    };

    /// The samples' decode times must not fall.
    IndexedMedia(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage, SampleTable samples);
    IndexedMedia(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage, std::span<const Sample> samples)
        : IndexedMedia(type, timescale, std::move(storage), SampleTable(samples))
    {
    }

    /// Sync samples that follow one another from time 0, such as still pictures or chapter titles.
    [[nodiscard]] static MediaRef inMemory(
        TLFormatDescriptionRef format, std::int32_t timescale, const std::vector<MemorySample>& samples);

    [[nodiscard]] TLTime duration() const override { return time(_samples.presentationEnd()); }
    [[nodiscard]] double nominalFrameRate() const override;
    [[nodiscard]] double bytesPerSecond() const override;
    [[nodiscard]] std::vector<TLTimeRange> loadedRanges() const override;
    /// Worked out on first use, from the whole table.
    [[nodiscard]] int reorderDepth() const override;
    [[nodiscard]] std::unique_ptr<SampleCursor> cursor() const override;
    [[nodiscard]] const SampleTable* samples(std::shared_ptr<ZKError>*) const override { return &_samples; }

private:
    class Cursor;
    [[nodiscard]] double perSecond(double amount) const;

    SampleTable _samples;
    mutable std::once_flag _reorderDepthFound;
    mutable int _reorderDepth = 0;
};

} // namespace lumavex
