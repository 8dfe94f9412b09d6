#include <lumavex/platform/media/TLFormatDescription.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

/// Unimplemented: this server only sends frames, and never draws into a client's window.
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

void bindPenCanvases(Dispatcher& on)
{
    on.on(routine::setUsesPenCanvass, [](ServerMovie&, bool uses) {
        if (uses)
            throw Errstat {errNoWindowDrawing};
    });
    on.on(routine::displayInWindowWithID, [](ServerMovie&, std::int64_t) { throw Errstat {errNoWindowDrawing}; });
    for (auto call : {routine::synchronizePortWithWindow, routine::invalidatePort})
        on.on(call, [](ServerMovie&) { throw Errstat {errNoWindowDrawing}; });
}

} // namespace

void bindMovieSettings(Dispatcher& on)
{
    bindActivity(on);
    bindPenCanvases(on);
}

} // namespace lumavex
