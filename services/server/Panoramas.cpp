// Panoramas, object movies, wired actions and skins have no format that this server reads, so its
// movies have no nodes or hotspots. The field of view, pan and tilt, and the zooms and nudges that
// change them, look over the flat picture instead; the rest it keeps, so that a copy of the movie's
// state, or a controller that reads back what it set, gets its own values.

#include <services/server/Bindings.h>
#include <services/server/ServerMovie.h>

#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/media/Codecs.h>

#include <array>

namespace lumavex {

namespace {

/// For each track whose samples no decoder here reads, the decoder that it would need, as
/// `LVMovie::tracksWithMissingCodec` reads it. Disabled tracks count only if the options say so.
Array missingComponents(ServerMovie& movie, const Dictionary& options)
{
    bool considersAll = options["ConsiderAllTracks"].boolValue();
    Array missing;
    for (const Track& track : movie.composition().tracks) {
        if (!considersAll && !track.isEnabled)
            continue;
        for (const MediaRef& media : track.allMedia()) {
            bool needsDecoder = media->type() == kTLMediaType_Video || media->type() == kTLMediaType_Audio;
            if (!needsDecoder || canDecode(*media->format()))
                continue;
            ByteWriter description;
            description.u32(media->type() == kTLMediaType_Video ? fourCC("imdc") : fourCC("sdec"));
            description.u32(media->format()->mediaSubType);
            description.u32(0);
            description.u32(0);
            description.u32(0);
            missing.emplace_back(Dictionary {{"TrackID", track.id}, {"MissingComponents", description.take()}});
            break;
        }
    }
    return missing;
}

/// Turns the view a step over the flat picture, as a nudge turns a panorama: towards the direction in
/// degrees, anticlockwise from the right in steps of 45. A step is a tenth of what the view shows.
void nudge(ServerMovie& movie, std::uint32_t direction)
{
    // Across and up, for each of the eight directions.
    constexpr std::array<std::pair<int, int>, 8> towards {
        {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
    if (direction % 45 != 0 || direction / 45 >= towards.size())
        throw Errstat {errInvalidArgument};
    const auto [across, up] = towards[direction / 45];
    const float fieldOfView = movie.viewSetting(selector::fieldOfView.code);
    const float step = (fieldOfView > 0 ? fieldOfView : FlatView::wholeFieldOfView) / 10;
    // The pan angle turns the view to the left, and the tilt angle upwards.
    movie.setViewSetting(selector::panAngle.code, movie.viewSetting(selector::panAngle.code) - float(across) * step);
    movie.setViewSetting(selector::tiltAngle.code, movie.viewSetting(selector::tiltAngle.code) + float(up) * step);
}

} // namespace

void bindPanoramas(Dispatcher& on)
{
    for (auto setting :
        {selector::panAngle, selector::tiltAngle, selector::fieldOfView, selector::panTiltSpeed, selector::zoomRate}) {
        on.property(
            setting, [code = setting.code](ServerMovie& movie) { return movie.viewSetting(code); },
            [code = setting.code](ServerMovie& movie, float value) {
                if (!std::isfinite(value))
                    return;
                movie.setViewSetting(code, value);
            });
    }
    // From a field of view that isn't set yet, zooming starts from the whole picture.
    on.on(routine::zoom, [](ServerMovie& movie, double factor) {
        if (!std::isfinite(factor) || factor <= 0)
            return;
        const float fieldOfView = movie.viewSetting(selector::fieldOfView.code);
        movie.setViewSetting(
            selector::fieldOfView.code, (fieldOfView > 0 ? fieldOfView : FlatView::wholeFieldOfView) / float(factor));
    });
    on.on(routine::nudge, nudge);
    on.on(routine::constraintsOfKind, [](ServerMovie& movie, std::uint32_t kind) { return movie.viewLimits(kind); });
    on.on(routine::setConstraintsOfKind, [](ServerMovie& movie, double minimum, double maximum, std::uint32_t kind) {
        if (std::isfinite(minimum) && std::isfinite(maximum))
            movie.setViewLimits(kind, {float(minimum), float(maximum)});
    });

    on.property(
        selector::hotspotsVisible, [](ServerMovie& movie) { return movie.note(selector::hotspotsVisible.code); },
        [](ServerMovie& movie, bool flag) { movie.setNote(selector::hotspotsVisible.code, flag); });
    on.get(selector::isVRMovie, [](ServerMovie&) { return false; });
    on.on(routine::nodeCount, [](ServerMovie&) { return 0u; });
    on.on(routine::nodeAtIndex, [](ServerMovie&, std::uint32_t) { return wire::Proxy(0); });
    on.on(routine::currentNode, [](ServerMovie&) { return wire::Proxy(0); });
    // No node is ever made here, so there is none to go to, and no hotspot to find or trigger.
    on.on(routine::goToNode, [](ServerMovie&, std::uint32_t) { throw Errstat {errInvalidArgument}; });
    on.on(routine::hotspotAtIndex, [](wire::Proxy, std::uint32_t) { return wire::Proxy(0); });
    on.on(routine::triggerHotspot, [](wire::Proxy) { throw Errstat {errInvalidArgument}; });
    on.on(routine::interactivityFeaturesArray, [](ServerMovie&) { return Array(); });
    on.get(selector::isMPEG, [](ServerMovie& movie) { return movie.container().starts_with("mpeg"); });
    // The server reads whole files and plays no streams.
    on.get(selector::movieType, [](ServerMovie& movie) {
        const auto url = movie.homeURL();
        return std::int64_t(LVMovieTypeOfScheme(url ? url->scheme() : std::string()));
    });
    on.on(routine::missingComponentsArray, missingComponents);
    for (auto none : {selector::hasWiredActions, selector::hasSkin, selector::isInteractive, selector::isFlashMovie})
        on.get(none, [](ServerMovie&) { return false; });
}

} // namespace lumavex
