#pragma once

#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>

namespace lumavex::test {

/// Puts the test's windows in memory for as long as it lives, and plays the user. Make it before any window.
///
/// Mouse and key events are queued, so that a tracking loop finds the rest of its gesture waiting. `click`,
/// `drag`, `type` and `scroll` go on to handle the queue; after `post`, call `settle`.
class Desktop {
public:
    explicit Desktop(double scale = 1);
    ~Desktop();

    [[nodiscard]] MemoryWindowServer& server() const { return *_server; }
    /// A key window of the view's size, with the view as its contents.
    [[nodiscard]] std::shared_ptr<ZKWindow> show(
        const std::shared_ptr<ZKView>& view, DWPoint origin = {300, 400}) const;

    // Points are in the view's coordinates. Each event is a quarter of a second after the last.
    void post(ZKEventType type, const ZKView& view, DWPoint point, std::uint32_t modifiers = 0);
    void postKey(const ZKWindow& window, std::string_view characters, std::uint32_t modifiers = 0);
    void click(const ZKView& view, DWPoint point, std::uint32_t modifiers = 0) { drag(view, {point}, modifiers); }
    void click(const ZKView& view) { click(view, view.bounds().center()); }
    /// Presses at the first point and releases at the last.
    void drag(const ZKView& view, const std::vector<DWPoint>& path, std::uint32_t modifiers = 0);
    void type(const ZKWindow& window, std::string_view characters, std::uint32_t modifiers = 0);
    void scroll(const ZKView& view, DWPoint notches, std::uint32_t modifiers = 0);
    static void settle();

    /// What the screen shows of a window, surfaces included, once it has been drawn.
    [[nodiscard]] static DWImageRef screenshot(ZKWindow& window);
    [[nodiscard]] static DWColor colorAt(const ZKView& view, DWPoint point);

private:
    [[nodiscard]] DWEvent makeEvent(ZKEventType type, const ZKView& view, DWPoint point, std::uint32_t modifiers);

    const std::shared_ptr<MemoryWindowServer> _server;
    const Subscription _installation;
    double _time = 0;
};

} // namespace lumavex::test
