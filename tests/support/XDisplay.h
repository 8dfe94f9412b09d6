#pragma once

#include <lumavex/platform/graphics/DWImage.h>
#include <tests/support/Process.h>

namespace lumavex::test {

/// An X server of the test's own, with no window manager, whose pointer, focus and clipboard no other test can disturb.
class XDisplay {
public:
    static constexpr int width = 800;
    static constexpr int height = 600;

    explicit XDisplay(const std::vector<std::string>& serverOptions = {});
    ~XDisplay();

    /// Such as ":3".
    [[nodiscard]] const std::string& name() const { return _name; }
    /// For a Process that should appear here.
    [[nodiscard]] std::vector<std::string> environment() const { return {"DISPLAY=" + _name}; }

    /// Runs xdotool with those blank-separated words, and answers what it printed. Throws if it hasn't ended
    /// within a minute, as one that waits for a window that never comes wouldn't.
    std::string xdotool(std::string_view words) const;
    /// The identifier of the first visible window whose name matches the pattern, once one shows; empty if none
    /// has within that many seconds.
    [[nodiscard]] std::string visibleWindowNamed(std::string_view pattern, double seconds = 30) const;
    /// A rectangle of the screen, in pixels from the top left, as xwd captures it. Null on failure.
    [[nodiscard]] DWImageRef screenshot(const DWRect& rect = {0, 0, width, height}) const;

private:
    Process _server;
    std::string _name;
};

} // namespace lumavex::test
