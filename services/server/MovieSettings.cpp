#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

/// The movie doesn't draw into a window: there is no display to draw on, or the client hasn't asked it to.
constexpr Errstat errNoWindowDrawing = -4;

void bindActivity(Dispatcher& on)
{
    // The movie's own, which a save keeps and which it opens with.
    on.property(
        selector::preferredMuted, [](ServerMovie& movie) { return movie.composition().preferredMuted; },
        [](ServerMovie& movie, bool flag) {
            movie.change([&](Composition& composition) { composition.preferredMuted = flag; });
        });
    // A movie that is put away stops, and stays inactive until it is shown again.
    on.property(selector::isActive, &ServerMovie::isActive, &ServerMovie::setActive);
    on.set(selector::activeAndVisible, &ServerMovie::setActive);
}

/// Its rectangles, each its left, top, width and height in whole points of the window, 32 bits apiece.
DWSRegion regionIn(const Data& bytes)
{
    constexpr std::size_t rectSize = 16;
    if (bytes.size() % rectSize != 0)
        throw Errstat {errInvalidArgument};
    ByteReader reader(bytes.bytes());
    DWSRegion region;
    for (std::size_t offset = 0; offset < bytes.size(); offset += rectSize) {
        std::array<double, 4> figures {};
        for (double& figure : figures)
            figure = std::int32_t(reader.u32());
        const DWRect rect(figures[0], figures[1], figures[2], figures[3]);
        if (!rect.isEmpty())
            region.append(rect);
    }
    return region;
}

PenCanvas& canvasOf(ServerMovie& movie)
{
    if (!movie.penCanvas())
        throw Errstat {errNoWindowDrawing};
    return *movie.penCanvas();
}

void bindPenCanvases(Dispatcher& on)
{
    on.on(routine::setUsesPenCanvass, [](ServerMovie& movie, bool uses) {
        if (uses && !PenCanvas::isAvailable())
            throw Errstat {errNoWindowDrawing};
        movie.setUsesPenCanvas(uses);
    });
    on.on(routine::displayInWindowWithID, [](ServerMovie& movie, std::int64_t number) {
        PenCanvas& canvas = canvasOf(movie);
        if (number < 0 || number > std::numeric_limits<std::uint32_t>::max() || !canvas.setWindow(number))
            throw Errstat {errNoWindowDrawing};
        canvas.draw(movie);
    });
    // No region bytes, which a client sends when its window server gives none, let all of the picture be seen.
    on.on(routine::setCornersAndDisplayClipRgn,
        [](ServerMovie& movie, const Data& region, DWPoint a, DWPoint b, DWPoint c, DWPoint d) {
            PenCanvas& canvas = canvasOf(movie);
            for (DWPoint corner : {a, b, c, d}) {
                if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
                    throw Errstat {errInvalidArgument};
            }
            canvas.setPlace({a, b, c, d}, region.empty() ? std::nullopt : std::optional(regionIn(region)));
            canvas.draw(movie);
        });
    on.on(routine::synchronizePortWithWindow, [](ServerMovie& movie) { canvasOf(movie).draw(movie); });
    on.on(routine::invalidatePort, [](ServerMovie& movie) { canvasOf(movie).forgetWindow(); });
}

} // namespace

void bindMovieSettings(Dispatcher& on)
{
    bindActivity(on);
    bindPenCanvases(on);
}

} // namespace lumavex
