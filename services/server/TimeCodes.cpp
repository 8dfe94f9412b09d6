#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/container/SampleCursor.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

/// What a time-code track's format entry says of how its frames are counted.
struct Counting {
    static constexpr std::uint32_t dropsFrames = 1;

    std::uint32_t flags = 0;
    std::int32_t timescale = 0;
    std::int32_t frameDuration = 0;
    int framesPerSecond = 0;

    /// From the entry of the sample table, as a movie file keeps it.
    static std::optional<Counting> of(const TLFormatDescription& format)
    {
        const Data& entry = format.sampleDescription;
        if (format.mediaType != kTLMediaType_TimeCode || entry.size() < 33)
            return std::nullopt;
        auto word = [&](std::size_t at) {
            return std::uint32_t(entry[at]) << 24 | entry[at + 1] << 16 | entry[at + 2] << 8 | entry[at + 3];
        };
        // After the entry's header and four reserved bytes.
        Counting counting {word(20), std::int32_t(word(24)), std::int32_t(word(28)), entry[32]};
        if (counting.timescale <= 0 || counting.frameDuration <= 0 || counting.framesPerSecond == 0)
            return std::nullopt;
        return counting;
    }

    /// Hours, minutes, seconds and frames; a semicolon before the frames when frame numbers are dropped.
    [[nodiscard]] std::string text(std::int64_t frame) const
    {
        const bool isNegative = frame < 0;
        frame = isNegative ? -frame : frame;
        const std::int64_t fps = framesPerSecond;
        if (flags & dropsFrames) {
            // Two frame numbers a minute at 30 frames a second, but for every tenth minute.
            const std::int64_t dropped = std::max<std::int64_t>(1, (fps + 14) / 15);
            const std::int64_t perMinute = fps * 60 - dropped;
            const std::int64_t perTenMinutes = fps * 600 - 9 * dropped;
            const std::int64_t tens = frame / perTenMinutes;
            const std::int64_t rest = frame % perTenMinutes;
            frame += 9 * dropped * tens + (rest < dropped ? 0 : dropped * ((rest - dropped) / perMinute));
        }
        const std::int64_t seconds = frame / fps;
        return formatString("%s%02lld:%02lld:%02lld%c%02lld", isNegative ? "-" : "", (long long)(seconds / 3600 % 24),
            (long long)(seconds / 60 % 60), (long long)(seconds % 60), flags & dropsFrames ? ';' : ':',
            (long long)(frame % fps));
    }
};

/// The time code that the track shows at a time of the movie; nothing where it shows none.
wire::Text timeCodeAt(const Track& track, TLTime time)
{
    auto edit = track.edits.editAt(time);
    if (!edit || edit->isEmpty())
        return std::nullopt;
    auto counting = Counting::of(*edit->media->format());
    auto cursor = edit->media->cursor();
    TLTime mediaTime = edit->toMediaTime(time);
    cursor->seek(mediaTime);
    auto sample = cursor->next();
    auto bytes = sample ? cursor->data() : std::nullopt;
    if (!counting || !bytes || bytes->size() < 4)
        return std::nullopt;
    const Data& number = *bytes;
    auto first = std::int32_t(std::uint32_t(number[0]) << 24 | number[1] << 16 | number[2] << 8 | number[3]);
    std::int64_t into = (mediaTime - edit->media->time(sample->presentationTime()))
                            .ticks(counting->timescale, TLTimeRounding::TowardZero)
        / counting->frameDuration;
    return counting->text(first + std::max<std::int64_t>(into, 0));
}

const Track* timeCodeTrackOf(ServerMovie& movie)
{
    for (const Track& track : movie.composition().tracks) {
        if (track.type() == kTLMediaType_TimeCode)
            return &track;
    }
    return nullptr;
}

} // namespace

void bindTimeCodes(Dispatcher& on)
{
    on.on(routine::timeCodeString,
        [](ServerTrack& track, LVTime time) { return timeCodeAt(*track, LVTimeToOxilTime(time)); });
    on.get(selector::isTimeCodeDropFrame, [](ServerTrack& track) {
        auto counting = track->type() == kTLMediaType_TimeCode ? Counting::of(*track->media->format()) : std::nullopt;
        return counting && (counting->flags & Counting::dropsFrames);
    });
    on.get(selector::currentTimeCodeForInfoPanel, [](ServerMovie& movie) -> wire::Text {
        const Track* track = timeCodeTrackOf(movie);
        return track ? timeCodeAt(*track, movie.player().time()) : std::nullopt;
    });
    // How long the movie lasts, counted in the time code's frames.
    on.get(selector::timeCodeDurationForInfoPanel, [](ServerMovie& movie) -> wire::Text {
        const Track* track = timeCodeTrackOf(movie);
        auto counting = track && track->media ? Counting::of(*track->media->format()) : std::nullopt;
        if (!counting)
            return std::nullopt;
        std::int64_t frames = movie.composition().duration().ticks(counting->timescale, TLTimeRounding::TowardZero)
            / counting->frameDuration;
        return counting->text(frames);
    });
}

} // namespace lumavex
