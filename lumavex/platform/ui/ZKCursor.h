#pragma once

#include <lumavex/platform/window/ServerWindow.h>

namespace lumavex {

/// The look of the pointer while it is over our windows.
struct ZKCursor {
    CursorShape shape = CursorShape::Arrow;

    [[nodiscard]] static constexpr ZKCursor arrowCursor() { return {}; }
    [[nodiscard]] static constexpr ZKCursor resizeLeftCursor() { return {CursorShape::ResizeLeft}; }
    [[nodiscard]] static constexpr ZKCursor resizeRightCursor() { return {CursorShape::ResizeRight}; }
    [[nodiscard]] static constexpr ZKCursor resizeLeftRightCursor() { return {CursorShape::ResizeLeftRight}; }

    void set() const;

    bool operator==(const ZKCursor&) const = default;
};

} // namespace lumavex
