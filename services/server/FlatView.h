#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <optional>

namespace lumavex {

/// How a movie without nodes is seen through its panorama settings. Its picture is taken to be 90
/// degrees high, with as many degrees to the pixel across: a field of view below that magnifies the
/// picture, and the pan and tilt angles turn the view to the left and upwards over it, no further
/// than its edges. A field of view of 0, as a new movie has, shows the whole picture. A value type.
struct FlatView {
    static constexpr float wholeFieldOfView = 90;

    float fieldOfView = 0;
    float panAngle = 0;
    float tiltAngle = 0;

    /// The part of a picture of that size that fills the frame, in pixels from its top left; nothing
    /// when that is all of it.
    [[nodiscard]] std::optional<DWRect> shownPart(DWSize size) const;
    /// The frame as the view shows it: the same one when it shows all of it, or a new one of the
    /// same size and format.
    [[nodiscard]] PXPixelBufferRef applied(const PXPixelBufferRef& frame) const;

    bool operator==(const FlatView&) const = default;
};

} // namespace lumavex
