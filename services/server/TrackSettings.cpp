#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

ServerMovie::TrackDrawing& drawingOf(ServerTrack& track)
{
    (void)*track; // a removed track has no settings
    return track.movie->trackDrawing[track.id];
}

/// Where a track's pictures are before anything moves them, and how much of its source they show:
/// all of it, since nothing here crops a source.
void bindGeometry(Dispatcher& on)
{
    on.on(routine::defaultMatrix, [](ServerTrack&) { return matrixRecordOf(MovieMatrix {}); });
    on.on(routine::defaultRect, [](ServerTrack& track) { return DWRect({}, track->size); });
    on.on(routine::sourcePosition, [](ServerTrack& track) {
        (void)*track;
        return DWPoint {};
    });
    on.on(routine::trackScaledBounds, [](ServerTrack& track) { return track->bounds(); });
    on.on(routine::currentWidth, [](ServerTrack& track, std::uint32_t) { return float(track->bounds().size.width); });
    on.on(routine::currentHeight, [](ServerTrack& track, std::uint32_t) { return float(track->bounds().size.height); });
}

/// Kept for the client; the compositor lays every track's pictures over those below as they are.
void bindDrawing(Dispatcher& on)
{
    on.property(
        selector::transferMode, [](ServerTrack& track) { return std::int64_t(drawingOf(track).transferMode); },
        [](ServerTrack& track, std::int64_t mode) { drawingOf(track).transferMode = std::uint32_t(mode); });
    on.on(routine::setTransferMode,
        [](ServerTrack& track, std::uint32_t mode, wire::Color) { drawingOf(track).transferMode = mode; });
    on.on(routine::operationColor, [](ServerTrack& track) {
        auto [red, green, blue] = drawingOf(track).operationColor;
        return std::tuple(red, green, blue);
    });
    on.on(
        routine::setOperationColor, [](ServerTrack& track, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
            drawingOf(track).operationColor = {red, green, blue};
        });
    // No track has a mask, so there is nothing to clear or invert.
    on.get(selector::hasMask, [](ServerTrack& track) {
        (void)*track;
        return false;
    });
    for (auto call : {routine::clearMask, routine::invertMask})
        on.on(call, [](ServerTrack& track) { (void)*track; });
}

/// Every movie here is read from a file or from memory, never streamed.
void bindStreaming(Dispatcher& on)
{
    on.get(selector::isStreaming, [](ServerMovie&) { return false; });
    on.get(selector::streamingBitsPerSecond, [](ServerTrack&) { return std::int64_t(0); });
    for (auto figure : {selector::streamingPercentLost, selector::streamingBufferDuration})
        on.get(figure, [](ServerTrack&) { return 0.0f; });
}

} // namespace

void bindTrackSettings(Dispatcher& on)
{
    bindGeometry(on);
    bindDrawing(on);
    bindStreaming(on);
}

} // namespace lumavex
