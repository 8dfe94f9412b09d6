#pragma once

#include <lumavex/hud/LVUIKeys.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/Value.h>

#include <set>

namespace lumavex {

class DWContext;

// Draws, measures and hit-tests the heads-up controls, with no views involved. A dictionary of the options in
// LVUIKeys.h describes the widget, and `bounds` is the place that it is given. Any thread may call.

enum LVUIPart : std::int64_t {
    LVUIPartNone = -1,
    /// A border, an image, a thumb by itself, or a track that has no thumb.
    LVUIPartBody,
    LVUIPartContent,
    LVUIPartThumb,
    LVUIPartTrackBeforeThumb,
    LVUIPartTrackAfterThumb,
};

/// Leaves the graphics state as it was. An unknown widget draws nothing.
void LVUIDraw(DWContext& context, const Dictionary& options, const DWRect& bounds);
/// Those of the measurements that the widget has. Nothing for an unknown widget, or without keys.
[[nodiscard]] std::optional<Dictionary> LVUICopyMeasurements(
    const Dictionary& options, const std::set<std::string_view>& keys, const DWRect& bounds);
[[nodiscard]] LVUIPart LVUIHitTest(const Dictionary& options, DWPoint point, const DWRect& bounds);

// These read a measurement. Nothing when it is absent, or of the other kind.

[[nodiscard]] std::optional<DWRect> LVUIMeasuredRect(const Dictionary& measurements, std::string_view key);
[[nodiscard]] std::optional<DWSize> LVUIMeasuredSize(const Dictionary& measurements, std::string_view key);

} // namespace lumavex
