// Where a track's pictures go in the movie: each change is one to the track's matrix, which the
// movie's frames follow.

#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>
#include <services/server/Transforms.h>

#include <numbers>

namespace lumavex {
namespace {

using Transform = DWAffineTransform;

/// Applies `step` after the track's matrix, about `center` in movie coordinates.
void transform(ServerTrack& track, const Transform& step, DWPoint center = {})
{
    // Moving `center` to the origin, applying the step and moving back leaves `center` where it
    // was. Scaling by 2 about (10, 0) takes x = 15 to 5, then 10, then 20, while x = 10 stays at
    // 10. With the default centre both moves are zero and the step applies as it is.
    auto around
        = Transform::translation(-center.x, -center.y).then(step).then(Transform::translation(center.x, center.y));
    track.change(
        [&](Track& changed) { changed.matrix = MovieMatrix::withTransform(changed.matrix.transform().then(around)); });
}

/// Moves and stretches the track's pictures so that their bounds become `rect`.
void fit(ServerTrack& track, const DWRect& rect)
{
    // An empty size on either side leaves the track as it is, without an error; it also keeps the
    // divisions below from dividing by zero.
    DWRect bounds = track->bounds();
    if (bounds.size.isEmpty() || rect.size.isEmpty())
        return;
    // The corner goes to the origin first, so that scaling doesn't shift it. From bounds at (10,
    // 20) of 100 by 50 to a rect at (5, 5) of 200 by 100, the far corner (110, 70) becomes (100,
    // 50), (200, 100), then (205, 105).
    transform(track,
        Transform::translation(-bounds.minX(), -bounds.minY())
            .then(Transform::scaling(rect.size.width / bounds.size.width, rect.size.height / bounds.size.height))
            .then(Transform::translation(rect.minX(), rect.minY())));
}

} // namespace

void bindTrackGeometry(Dispatcher& on)
{
    on.on(routine::affineTransform, [](ServerTrack& track) { return track->matrix.transform(); });
    on.on(routine::defaultMatrix, [](ServerTrack&) { return matrixRecordOf(MovieMatrix()); });
    on.on(routine::resetMatrix, [](ServerTrack& track) { track.change([](Track& changed) { changed.matrix = {}; }); });
    on.on(routine::defaultRect, [](ServerTrack& track) { return DWRect({}, track->size); });

    // Degrees become radians, so 90 gives pi / 2. The centre is taken from the bounds before the
    // turn.
    on.on(routine::rotate, [](ServerTrack& track, double degrees) {
        transform(track, Transform::rotation(degrees * std::numbers::pi / 180), track->bounds().center());
    });
    bindTransforms<ServerTrack>(on, transform, [](ServerTrack& track) { return track->bounds(); });

    on.on(routine::setBounds, fit);
    // Moves by the difference from the present corner, so earlier scaling and turning stay: from
    // minX 30 to 100 is a step of 70.
    on.on(routine::setPosition, [](ServerTrack& track, DWPoint position) {
        DWRect bounds = track->bounds();
        transform(track, Transform::translation(position.x - bounds.minX(), position.y - bounds.minY()));
    });
    on.on(routine::setCurrentSize,
        [](ServerTrack& track, DWSize size) { fit(track, DWRect(track->bounds().origin, size)); });
    on.on(routine::setWidthAndHeight, [](ServerTrack& track, std::uint32_t width, std::uint32_t height) {
        fit(track, DWRect(track->bounds().origin, DWSize(width, height)));
    });

    // Natural sizes ignore the matrix; displayed ones come from the bounds, which follow it.
    on.get(selector::naturalWidth, [](ServerTrack& track) { return float(track->size.width); });
    on.get(selector::naturalHeight, [](ServerTrack& track) { return float(track->size.height); });
    on.get(selector::displayedWidth, [](ServerTrack& track) { return float(track->bounds().size.width); });
    on.get(selector::displayedHeight, [](ServerTrack& track) { return float(track->bounds().size.height); });
    on.property(
        selector::horizontalOffset, [](ServerTrack& track) { return float(track->bounds().minX()); },
        [](ServerTrack& track, float x) { transform(track, Transform::translation(x - track->bounds().minX(), 0)); });
    on.property(
        selector::verticalOffset, [](ServerTrack& track) { return float(track->bounds().minY()); },
        [](ServerTrack& track, float y) { transform(track, Transform::translation(0, y - track->bounds().minY())); });
}

} // namespace lumavex
