#pragma once

#include <lumavex/platform/container/Media.h>

#include <functional>
#include <mutex>

namespace lumavex {

class DemuxerPool;

/// The renditions of a playlist at several bit rates, and which of them to read: the best that the
/// measured throughput keeps up with. For any thread.
class StreamVariants {
public:
    /// In the playlist's order, which is also where reading starts.
    StreamVariants(std::shared_ptr<DemuxerPool> pool, std::vector<double> bitsPerSecond);

    [[nodiscard]] std::size_t count() const { return _bitsPerSecond.size(); }
    [[nodiscard]] double bitsPerSecond(std::size_t variant) const { return _bitsPerSecond.at(variant); }
    /// Off, the variant that is read changes no more.
    void setSwitches(bool switches);
    /// The one to go to at the next chance, given what has arrived so far.
    [[nodiscard]] std::size_t preferred();
    /// The one that reading went on with last.
    [[nodiscard]] std::size_t current() const;
    void setCurrent(std::size_t variant);
    /// Called outside the lock, on a reading thread, after each change of the current variant.
    void setDidSwitch(std::function<void(std::size_t variant)> didSwitch);

private:
    const std::shared_ptr<DemuxerPool> _pool;
    const std::vector<double> _bitsPerSecond;
    mutable std::mutex _mutex;
    bool _switches = false;
    std::size_t _current = 0;
    std::function<void(std::size_t)> _didSwitch;
};

/// One stream of a playlist, in whichever of its variants the StreamVariants prefer. Its cursors go
/// over to another variant only where both have a sync sample at the same time, so that the pictures
/// and sound run on without a gap or a repeat; the samples' formats tell the variants apart.
class VariantMedia final : public Media {
public:
    /// The media are in the variants' order, of one type and time scale.
    VariantMedia(std::shared_ptr<StreamVariants> variants, std::vector<MediaRef> media);

    [[nodiscard]] const std::shared_ptr<StreamVariants>& variants() const { return _variants; }
    [[nodiscard]] const MediaRef& variant(std::size_t index) const { return _media.at(index); }
    /// The first format of each variant.
    [[nodiscard]] const TLFormatDescriptionRef& formatOfVariant(std::size_t index) const;

    [[nodiscard]] TLTime duration() const override { return _media[0]->duration(); }
    [[nodiscard]] double nominalFrameRate() const override { return current().nominalFrameRate(); }
    /// That of the variant being read; for the picture, all that the variant states for itself.
    [[nodiscard]] double bytesPerSecond() const override;
    [[nodiscard]] std::vector<TLTimeRange> loadedRanges() const override { return current().loadedRanges(); }
    /// The deepest of all, since a cursor may go over to any of them.
    [[nodiscard]] int reorderDepth() const override;
    [[nodiscard]] std::unique_ptr<SampleCursor> cursor() const override;
    /// Those of the first variant, whose formats come first.
    [[nodiscard]] const SampleTable* samples(std::shared_ptr<ZKError>* error) const override
    {
        return _media[0]->samples(error);
    }
    [[nodiscard]] std::optional<int> demuxedStream() const override { return _media[0]->demuxedStream(); }

private:
    class Cursor;

    [[nodiscard]] const Media& current() const { return *_media[_variants->current()]; }

    std::shared_ptr<StreamVariants> _variants;
    std::vector<MediaRef> _media;
    /// Where each variant's formats begin among this media's.
    std::vector<std::uint16_t> _firstFormats;
};

} // namespace lumavex
