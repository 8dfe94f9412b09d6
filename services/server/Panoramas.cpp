// Panoramas, object movies, wired actions and skins have no format that this server reads, so its
// movies have no nodes or hotspots. It keeps what the client sets, so that a copy of the movie's
// state, or a controller that reads back what it set, gets its own values.

#include <services/server/Bindings.h>
#include <services/server/ServerMovie.h>

namespace lumavex {

void bindPanoramas(Dispatcher& on)
{
    for (auto setting :
        {selector::panAngle, selector::tiltAngle, selector::fieldOfView, selector::panTiltSpeed, selector::zoomRate}) {
        on.property(
            setting, [code = setting.code](ServerMovie& movie) { return movie.viewSettings[code]; },
            [code = setting.code](ServerMovie& movie, float value) {
                if (std::isfinite(value))
                    movie.viewSettings[code] = value;
            });
    }
    on.on(routine::zoom, [](ServerMovie& movie, double factor) {
        if (std::isfinite(factor) && factor > 0)
            movie.viewSettings[selector::fieldOfView.code] /= float(factor);
    });
    on.on(routine::constraintsOfKind, [](ServerMovie& movie, std::uint32_t kind) { return movie.viewLimits[kind]; });
    on.on(routine::setConstraintsOfKind, [](ServerMovie& movie, double minimum, double maximum, std::uint32_t kind) {
        if (std::isfinite(minimum) && std::isfinite(maximum))
            movie.viewLimits[kind] = {float(minimum), float(maximum)};
    });

    on.property(
        selector::hotspotsVisible, [](ServerMovie& movie) { return movie.notes[selector::hotspotsVisible.code]; },
        [](ServerMovie& movie, bool flag) { movie.notes[selector::hotspotsVisible.code] = flag; });
    on.get(selector::isVRMovie, [](ServerMovie&) { return false; });
    on.on(routine::nodeCount, [](ServerMovie&) { return 0u; });
    on.on(routine::nodeAtIndex, [](ServerMovie&, std::uint32_t) { return wire::Proxy(0); });
    on.on(routine::currentNode, [](ServerMovie&) { return wire::Proxy(0); });
    on.on(routine::interactivityFeaturesArray, [](ServerMovie&) { return Array(); });
    for (auto none : {selector::hasWiredActions, selector::hasSkin, selector::isInteractive, selector::isFlashMovie})
        on.get(none, [](ServerMovie&) { return false; });
}

} // namespace lumavex
