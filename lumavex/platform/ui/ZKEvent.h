#pragma once

#include <lumavex/platform/window/DWEvent.h>

#include <memory>

namespace lumavex {

class ZKTrackingArea;
class ZKWindow;

/// An event as responders get it. Like everything else in this folder, it is for the main thread.
struct ZKEvent : DWEvent {
    enum class Subtype { None = -1, ApplicationDeactivated = 2 };

    /// Of a kit-defined event.
    Subtype subtype = Subtype::None;
    /// The area that the pointer entered or left.
    std::shared_ptr<const ZKTrackingArea> trackingArea;

    /// Null when it has none, or that is gone.
    [[nodiscard]] std::shared_ptr<ZKWindow> window() const;
    [[nodiscard]] DWPoint locationOnScreen() const;
};

} // namespace lumavex
