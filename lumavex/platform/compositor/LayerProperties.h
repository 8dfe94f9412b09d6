#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/compositor/RZBasicAnimation.h>
#include <lumavex/platform/graphics/DWGradient.h>

namespace lumavex {

/// Where contents lie in their layer, as they are seen. Only the three that resize change their size.
enum class RZContentsGravity {
    Resize,
    ResizeAspect,
    ResizeAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

/// An animation that a layer has begun.
struct RunningAnimation {
    RZBasicAnimation animation;
    HostTime start = 0;

    [[nodiscard]] double secondsAt(HostTime time) const
    {
        return time > start ? secondsFromHostTicks(time - start) : 0;
    }
    [[nodiscard]] bool isOverAt(HostTime time) const { return !(secondsAt(time) < animation.duration); }
};

/// How a layer looks, apart from its contents and its sublayers. RZLayer says what each member means.
struct LayerProperties {
    static constexpr DWRect unitRect {0, 0, 1, 1};

    DWRect bounds;
    DWPoint position;
    DWPoint anchorPoint {0.5, 0.5};
    DWAffineTransform transform;
    bool isGeometryFlipped = false;
    bool isHidden = false;
    bool masksToBounds = false;
    double opacity = 1;
    double cornerRadius = 0;
    DWColor backgroundColor = DWColor::clear();

    DWColor shadowColor;
    double shadowOpacity = 0;
    DWSize shadowOffset {0, -3};
    double shadowRadius = 3;

    RZContentsGravity contentsGravity = RZContentsGravity::Resize;
    DWRect contentsRect = unitRect;
    DWRect contentsCenter = unitRect;
    double contentsScale = 1;

    std::shared_ptr<const DWGradient> gradient;
    DWPoint gradientStart {0.5, 0};
    DWPoint gradientEnd {0.5, 1};

    /// From the layer's coordinates to its superlayer's.
    [[nodiscard]] DWAffineTransform placement() const;
    /// Nil unless the key is one that can be animated.
    [[nodiscard]] Value animatableValue(std::string_view key) const;
    /// The properties as they are seen at that time.
    [[nodiscard]] LayerProperties animatedBy(const std::vector<RunningAnimation>& animations, HostTime time) const;
};

} // namespace lumavex
