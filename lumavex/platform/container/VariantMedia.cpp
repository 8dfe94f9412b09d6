/*
 * Reads one stream that exists at several bit rates, moving between them as the measured
 * throughput changes. StreamVariants turns the pool's transfer rate into a preferred variant and
 * keeps the current one under a mutex. Cursors ask for that preference on a seek and at sync
 * samples, and report a switch through setCurrent(). A switch replaces the cursor's inner reader,
 * so later next() and data() calls go to the new variant.
 */
#include <lumavex/platform/container/VariantMedia.h>

#include <lumavex/platform/container/DemuxerPool.h>

#include <algorithm>
#include <ranges>

namespace lumavex {
namespace {

/// A variant is taken up when the throughput leaves this much to spare, and left when it falls below
/// the variant's own rate; in between, reading stays where it is.
constexpr double headroom = 0.7;
/// How far a cursor looks in another variant for the sample that it would go on from.
constexpr int mostSamplesPassed = 64;
/// After a failed try, how long reading goes on before the next.
constexpr TLTime retryInterval = TLTimeMake(1, 1);

// Keeps the order of the media, which the offsets in _firstFormats rely on.
std::vector<Media::Storage> storageOfAll(const std::vector<MediaRef>& media)
{
    std::vector<Media::Storage> all;
    for (const MediaRef& each : media)
        std::ranges::copy(each->storage(), std::back_inserter(all));
    return all;
}

} // namespace

StreamVariants::StreamVariants(std::shared_ptr<DemuxerPool> pool, std::vector<double> bitsPerSecond)
    : _pool(std::move(pool))
    , _bitsPerSecond(std::move(bitsPerSecond))
{
}

void StreamVariants::setSwitches(bool switches)
{
    std::scoped_lock lock(_mutex);
    _switches = switches;
}

std::size_t StreamVariants::preferred()
{
    auto measured = _pool->measuredTransferRate();
    std::scoped_lock lock(_mutex);
    // A cursor that still reads another variant follows to the current one even then, as it
    // compares this result with its own variant.
    if (!_switches || !measured)
        return _current;
    double throughput = *measured * 8;
    std::optional<std::size_t> best;
    std::size_t lowest = 0;
    for (std::size_t variant = 0; variant < count(); ++variant) {
        double rate = _bitsPerSecond[variant];
        if (rate < _bitsPerSecond[lowest])
            lowest = variant;
        if (rate <= throughput * headroom && (!best || rate > _bitsPerSecond[*best]))
            best = variant;
    }
    // If no variant fits within the headroom, the one with the lowest rate has to do.
    std::size_t chosen = best.value_or(lowest);
    // With rates of 1 and 2 Mbit/s and 2.4 measured, the limit is 1.68, so 1 is chosen; a reader
    // at 2 stays there, since 2 is still within 2.4. At 1.8 measured it drops to 1, and it takes
    // about 2.86 to go up again.
    bool keepsUp = _bitsPerSecond[_current] <= throughput;
    bool isBetter = _bitsPerSecond[chosen] > _bitsPerSecond[_current];
    return keepsUp && !isBetter ? _current : chosen;
}

std::size_t StreamVariants::current() const
{
    std::scoped_lock lock(_mutex);
    return _current;
}

void StreamVariants::setCurrent(std::size_t variant)
{
    std::unique_lock lock(_mutex);
    if (std::exchange(_current, variant) == variant)
        return;
    // Copied under the lock and called after it, so that the callback may call back into this
    // object without a deadlock.
    auto didSwitch = _didSwitch;
    lock.unlock();
    if (didSwitch)
        didSwitch(variant);
}

void StreamVariants::setDidSwitch(std::function<void(std::size_t variant)> didSwitch)
{
    std::scoped_lock lock(_mutex);
    _didSwitch = std::move(didSwitch);
}

class VariantMedia::Cursor final : public SampleCursor {
public:
    explicit Cursor(const VariantMedia& media)
        : SampleCursor(media.shared_from_this())
        , _owner(media)
        , _variant(media._variants->current())
        , _reader(media._media[_variant]->cursor())
    {
    }

    void seek(TLTime mediaTime) override
    {
        _error = nullptr;
        // Starting afresh, reading may as well start with the best variant.
        if (std::size_t preferred = _owner._variants->preferred(); preferred != _variant) {
            _variant = preferred;
            _reader = _owner._media[_variant]->cursor();
            _owner._variants->setCurrent(_variant);
        }
        // Comes after the possible change of reader, so that the new one is positioned too.
        _reader->seek(mediaTime);
        _nextTry = kTLTimeNegativeInfinity;
    }

    std::optional<Sample> next() override
    {
        auto sample = _reader->next();
        if (sample && sample->isSync)
            switchIfPreferred(*sample);
        // Asked of the reader in use after a possible switch, as is the format offset below. If
        // the first variant has two formats, format 0 of the second becomes 2.
        _error = _reader->error();
        if (sample)
            sample->formatIndex += _owner._firstFormats[_variant];
        return sample;
    }

    std::optional<Data> data() override { return _reader->data(); }

private:
    /// Goes on in the preferred variant from its sample at the same time as `sample`, if it has one.
    void switchIfPreferred(Sample& sample)
    {
        TLTime time = _owner.time(sample.presentationTime());
        if (time < _nextTry)
            return;
        std::size_t preferred = _owner._variants->preferred();
        if (preferred == _variant)
            return;
        // The present reader stays untouched until a match is found, so a failed try loses no
        // samples.
        auto other = _owner._media[preferred]->cursor();
        other->seek(time);
        for (int passed = 0; passed < mostSamplesPassed; ++passed) {
            auto candidate = other->next();
            // Bare time values can be compared because the variants share one time scale.
            if (!candidate || candidate->presentationTime() > sample.presentationTime())
                break;
            if (candidate->presentationTime() == sample.presentationTime()) {
                if (!candidate->isSync)
                    break;
                sample = *candidate;
                // This reader has just returned the candidate, so data() and the following next()
                // carry on from it.
                _reader = std::move(other);
                _variant = preferred;
                _owner._variants->setCurrent(_variant);
                return;
            }
        }
        _nextTry = time + retryInterval;
    }

    const VariantMedia& _owner;
    std::size_t _variant;
    std::unique_ptr<SampleCursor> _reader;
    TLTime _nextTry = kTLTimeNegativeInfinity;
};

// The base is built before _media takes over the vector, so the media can still be read there. An
// empty vector makes at(0) throw.
VariantMedia::VariantMedia(std::shared_ptr<StreamVariants> variants, std::vector<MediaRef> media)
    : Media(media.at(0)->type(), media[0]->timescale(), storageOfAll(media))
    , _variants(std::move(variants))
    , _media(std::move(media))
{
    std::uint16_t first = 0;
    for (const MediaRef& each : _media) {
        _firstFormats.push_back(first);
        first += std::uint16_t(each->storage().size());
    }
}

const TLFormatDescriptionRef& VariantMedia::formatOfVariant(std::size_t index) const
{
    return format(_firstFormats.at(index));
}

double VariantMedia::bytesPerSecond() const
{
    std::size_t variant = _variants->current();
    return type() == kTLMediaType_Video ? _variants->bitsPerSecond(variant) / 8 : _media[variant]->bytesPerSecond();
}

int VariantMedia::reorderDepth() const
{
    return std::ranges::max(_media | std::views::transform([](const MediaRef& each) { return each->reorderDepth(); }));
}

std::unique_ptr<SampleCursor> VariantMedia::cursor() const { return std::make_unique<Cursor>(*this); }

} // namespace lumavex
