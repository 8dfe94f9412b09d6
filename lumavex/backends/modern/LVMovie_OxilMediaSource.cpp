/*
 * Reports how much of a movie can be reached or has arrived, how large and dense its data is, and
 * where it comes from. Time intervals come from the loaded item and pass through
 * rangesOfIntervals(), which brings them to the movie's time scale. URL() gives nothing without a
 * player, and the file name, source string and data reference depend on it in turn.
 */
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/platform/base/Text.h>

namespace lumavex {
namespace {

/// In the movie's scale. One that ends about where the movie does ends exactly there.
std::vector<LVTimeRange> rangesOfIntervals(const std::vector<TLTimeRange>& intervals, TLTime duration)
{
    constexpr double closeToTheEnd = 0.01;
    std::vector<LVTimeRange> ranges;
    for (const TLTimeRange& interval : intervals) {
        // A duration that isn't numeric, such as an indefinite one, has no scale to offer, so the
        // times then keep their own.
        auto scaled
            = [&](TLTime time) { return duration.isNumeric() ? TLTimeConvertScale(time, duration.timescale) : time; };
        TLTime start = scaled(interval.start);
        // In a movie of 10 s, an interval that ends at 9.995 s is taken to end at 10 s. The length
        // below is computed from this adjusted end.
        TLTime end
            = std::abs((interval.end() - duration).seconds()) < closeToTheEnd ? duration : scaled(interval.end());
        ranges.push_back(LVMakeTimeRange(LVTimeFromOxilTime(start), LVTimeFromOxilTime(end - start)));
    }
    return ranges;
}

} // namespace

// How much has arrived

std::vector<LVTimeRange> LVMovie_OxilMedia::availableRanges()
{
    auto item = loadedItem();
    return item ? rangesOfIntervals(item->seekableTimeIntervals(), item->duration()) : Base::availableRanges();
}

std::vector<LVTimeRange> LVMovie_OxilMedia::loadedRanges()
{
    auto item = loadedItem();
    if (!item)
        return Base::loadedRanges();
    auto intervals = item->playableTimeIntervals();
    // Outside a stream, a lone interval is stretched back to the start: 3 to 8 s is reported as 0
    // to 8 s. Several intervals keep their gaps.
    if (!_containsStreamingSource && intervals.size() == 1)
        intervals.front() = {kTLTimeZero, intervals.front().end()};
    return rangesOfIntervals(intervals, item->duration());
}

LVTime LVMovie_OxilMedia::maxTimeLoaded()
{
    auto ranges = availableRanges();
    return ranges.empty() ? LVZeroTime : LVTimeRangeEnd(ranges.back());
}

bool LVMovie_OxilMedia::limitReadAhead()
{
    auto item = oxilPlaybackItem();
    return item && item->limitsReadAhead();
}

void LVMovie_OxilMedia::setLimitReadAhead(bool limits)
{
    if (auto item = oxilPlaybackItem())
        item->setLimitsReadAhead(limits);
}

std::uint64_t LVMovie_OxilMedia::dataSize()
{
    auto item = loadedItem();
    return item ? item->expectedFileSize() : 0;
}

int LVMovie_OxilMedia::dataRate()
{
    auto item = loadedItem();
    if (!item)
        return 0;
    double bytesPerSecond = 0;
    // The loop holds the movie itself, so the tracks stay valid while they are walked. Disabled
    // tracks add nothing.
    for (auto movie = item->movie(); const Track& track : movie->tracks)
        bytesPerSecond += track.isEnabled ? track.media->bytesPerSecond() : 0;
    // Bytes become bits, so 500000 bytes per second give 4000000. The sum may exceed an int, hence
    // the saturating cast.
    return saturatingCast<int>(bytesPerSecond * 8);
}

// Where it comes from

Tetrakind LVMovie_OxilMedia::movieType()
{
    if (_containsStreamingSource)
        return LVTimeIsIndefinite(duration()) ? LVMovieTypeLiveStream : LVMovieTypeStoredStream;
    return LVMovieTypeOfScheme(_url.scheme());
}

std::optional<ZKURL> LVMovie_OxilMedia::URL() { return oxilPlayer() ? std::optional(_url) : std::nullopt; }
LVMovie_OxilMedia::Text LVMovie_OxilMedia::fileName()
{
    return URL() && _url.isFileURL() ? Text(_url.path()) : std::nullopt;
}

LVMovie_OxilMedia::Text LVMovie_OxilMedia::sourceString()
{
    // The URL as a person reads it: escapes decoded, and a local host left out.
    std::string text = percentDecoded(_url.absoluteString());
    constexpr std::string_view localHost = "file://localhost";
    for (auto at = text.find(localHost); at != std::string::npos; at = text.find(localHost, at))
        text.erase(at, localHost.size());
    // The check comes after the decoding, because an escape such as %FF can yield bytes that
    // aren't UTF-8.
    return URL() && isValidUTF8(text) ? Text(text) : std::nullopt;
}

std::shared_ptr<LVDataReference> LVMovie_OxilMedia::dataReference()
{
    return URL() ? LVDataReference::dataReferenceWithReferenceToURL(_url) : nullptr;
}

// The cache of downloads

} // namespace lumavex
