#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <memory>

namespace lumavex {

class ZKResponder;

/// A part of a view whose owner gets `mouseEntered` and `mouseExited` as the pointer crosses its edge.
class ZKTrackingArea {
public:
    enum class Activity { Always, InKeyWindow };

    ZKTrackingArea(const DWRect& rect, Activity activity, std::weak_ptr<ZKResponder> owner)
        : _rect(rect)
        , _activity(activity)
        , _owner(std::move(owner))
    {
    }

    [[nodiscard]] const DWRect& rect() const { return _rect; }
    [[nodiscard]] Activity activity() const { return _activity; }
    [[nodiscard]] std::shared_ptr<ZKResponder> owner() const { return _owner.lock(); }

private:
    const DWRect _rect;
    const Activity _activity;
    const std::weak_ptr<ZKResponder> _owner;
};

} // namespace lumavex
