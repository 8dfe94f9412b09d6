// Time codes, read from a movie's time code track: each of its samples gives the number of the
// frame that it starts with, and its format says how many frames make a second.

#include <cstdio>
#include <lumavex/platform/base/ByteReader.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>
#include <services/server/TrackSamples.h>

namespace lumavex {
namespace {

/// What the format of a time code track holds, after the entry's common header.
struct TimeCodeFormat {
    static constexpr std::uint32_t dropsFrames = 0x1;
    static constexpr std::uint32_t wrapsAt24Hours = 0x2;
    static constexpr std::uint32_t mayBeNegative = 0x4;
    static constexpr std::uint32_t isCounter = 0x8;

    std::uint32_t flags = 0;
    std::uint32_t timescale = 0;
    std::uint32_t frameDuration = 0;
    std::uint8_t framesPerSecond = 0;

    [[nodiscard]] static std::optional<TimeCodeFormat> of(const Track& track)
    {
        if (track.type() != kTLMediaType_TimeCode)
            return std::nullopt;
        ByteReader in(track.media->format()->sampleDescription.bytes());
        in.skip(4 + 4 + 6 + 2 + 4);
        TimeCodeFormat format {in.u32(), in.u32(), in.u32(), in.u8()};
        if (in.failed() || format.timescale == 0 || format.frameDuration == 0 || format.framesPerSecond == 0)
            return std::nullopt;
        return format;
    }

    /// Hours, minutes, seconds and frames, with a semicolon before the frames where frames are dropped.
    [[nodiscard]] std::string text(std::int64_t frame) const
    {
        if (flags & isCounter)
            return std::to_string(frame);
        bool isNegative = frame < 0 && (flags & mayBeNegative);
        frame = isNegative ? -frame : std::max<std::int64_t>(frame, 0);
        std::int64_t rate = framesPerSecond;
        if (flags & dropsFrames) {
            // Two numbers a minute are skipped at 30 frames a second (four at 60), but not in the
            // minutes that are multiples of ten.
            std::int64_t dropped = (rate + 14) / 15;
            std::int64_t perMinute = rate * 60 - dropped, perTenMinutes = rate * 600 - dropped * 9;
            std::int64_t tens = frame / perTenMinutes, rest = frame % perTenMinutes;
            frame += dropped * 9 * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
        }
        std::int64_t hours = frame / (rate * 3600);
        if (flags & wrapsAt24Hours)
            hours %= 24;
        char text[48];
        std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", isNegative ? "-" : "", (long long)hours,
            (long long)(frame / (rate * 60) % 60), (long long)(frame / rate % 60), (flags & dropsFrames) ? ';' : ':',
            (long long)(frame % rate));
        return text;
    }
};

/// The time code of the frame that `track` presents at `time`; none where it presents nothing.
wire::Text timeCodeAt(const Track& track, TLTime time)
{
    auto format = TimeCodeFormat::of(track);
    auto found = format ? sampleAt(track, time) : std::nullopt;
    if (!found)
        return std::nullopt;
    auto& [sample, mediaTime] = *found;
    Data bytes = sample.data.contiguous();
    ByteReader in(bytes.bytes());
    std::int64_t first = std::int32_t(in.u32());
    if (in.failed())
        return std::nullopt;
    std::int64_t elapsed = (mediaTime - sample.presentationTime).ticks(std::int32_t(format->timescale));
    return format->text(first + elapsed / format->frameDuration);
}

const Track* timeCodeTrackOf(const Composition& movie)
{
    auto track
        = std::ranges::find_if(movie.tracks, [](const Track& each) { return TimeCodeFormat::of(each).has_value(); });
    return track == movie.tracks.end() ? nullptr : &*track;
}

} // namespace

void bindTimeCode(Dispatcher& on)
{
    on.on(routine::timeCodeString,
        [](ServerTrack& track, LVTime time) { return timeCodeAt(*track, LVTimeToOxilTime(time)); });
    on.get(selector::isTimeCodeDropFrame, [](ServerTrack& track) {
        auto format = TimeCodeFormat::of(*track);
        return format && (format->flags & TimeCodeFormat::dropsFrames);
    });
    on.get(selector::currentTimeCodeForInfoPanel, [](ServerMovie& movie) -> wire::Text {
        const Track* track = timeCodeTrackOf(movie.composition());
        return track ? timeCodeAt(*track, movie.player().time()) : std::nullopt;
    });
    on.get(selector::timeCodeDurationForInfoPanel, [](ServerMovie& movie) -> wire::Text {
        const Track* track = timeCodeTrackOf(movie.composition());
        auto format = track ? TimeCodeFormat::of(*track) : std::nullopt;
        if (!format)
            return std::nullopt;
        auto ticks = movie.composition().duration().ticks(std::int32_t(format->timescale));
        return format->text(ticks / format->frameDuration);
    });
}

} // namespace lumavex
