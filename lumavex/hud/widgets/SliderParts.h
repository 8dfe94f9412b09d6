#pragma once

#include <lumavex/hud/widgets/LVUIClass.h>
#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

// What the timeline and volume sliders have in common.

[[nodiscard]] bool isVertical(const Dictionary& options);
/// Of a volume slider.
[[nodiscard]] constexpr double knobRadius(bool isVertical) { return isVertical ? 4 : 5; }
/// The options of a timeline's or a volume slider's thumb, in the state that `options` gives.
[[nodiscard]] Dictionary thumbOptions(const Dictionary& options, bool isTimeline);

/// Of a widget that fills that rectangle, and can have no other size.
[[nodiscard]] LVUIMeasurements measureFixedSize(const DWRect& rect);
[[nodiscard]] LVUIMeasurements measureThumb(const DWRect& bounds, double radius);
[[nodiscard]] LVUIPart hitTestThumb(DWPoint point, const DWRect& bounds, double radius);
/// `axis` is the coordinate along which the thumb travels.
[[nodiscard]] LVUIPart hitTestSlider(DWPoint point, const LVUIMeasurements& slider, double DWPoint::* axis);

inline constexpr DWShadow thumbShadow {{0, -1}, 1, DWColor::gray(0, 0.8)};
[[nodiscard]] DWGradient thumbGradient(LVUIState state);
/// A shape that is sunk into the panel.
void drawGroove(DWContext& context, const DWRect& rect, const DWPath& shape, const DWGradient& gradient);

} // namespace lumavex
