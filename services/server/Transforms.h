#pragma once

#include <services/server/Dispatcher.h>

#include <numbers>

namespace lumavex {

/// Binds what movies and tracks both do to their pictures: turning, scaling and skewing about a
/// point, and flipping about the centre of their bounds. `transform` applies a step about a centre.
template <class Object>
void bindTransforms(
    Dispatcher& on, void (*transform)(Object&, const DWAffineTransform&, DWPoint), DWRect (*bounds)(Object&))
{
    using Transform = DWAffineTransform;
    on.on(routine::rotateAround, [=](Object& object, double degrees, DWPoint center) {
        transform(object, Transform::rotation(degrees * std::numbers::pi / 180), center);
    });
    on.on(routine::scaleAround, [=](Object& object, double factor, DWPoint center) {
        transform(object, Transform::scaling(factor, factor), center);
    });
    on.on(routine::skewAround,
        [=](Object& object, double x, double y, DWPoint center) { transform(object, {1, y, x, 1}, center); });
    on.on(
        routine::flipX, [=](Object& object) { transform(object, Transform::scaling(-1, 1), bounds(object).center()); });
    on.on(
        routine::flipY, [=](Object& object) { transform(object, Transform::scaling(1, -1), bounds(object).center()); });
}

} // namespace lumavex
