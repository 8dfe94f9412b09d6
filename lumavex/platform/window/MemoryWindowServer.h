#pragma once

#include <lumavex/platform/window/MemoryWindow.h>
#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {

/// A window server with no screen and no other programs. It serves where there is no display, and lets
/// tests play the user and the hardware.
class MemoryWindowServer final : public WindowServer {
public:
    /// It starts with one display of 1920 × 1200 points.
    explicit MemoryWindowServer(double scale = 1);

    void setDisplays(std::vector<DWDisplay> displays);
    /// Gives the event to the window that it names. A mouse event moves the pointer.
    void sendEvent(const DWEvent& event);
    /// Those in sight, from front to back.
    [[nodiscard]] std::vector<std::shared_ptr<MemoryWindow>> visibleWindows() const;

    [[nodiscard]] std::vector<DWDisplay> displays() const override;
    [[nodiscard]] bool showsWindows() const override { return false; }
    [[nodiscard]] std::shared_ptr<ServerWindow> windowAtPoint(DWPoint point) const override;
    [[nodiscard]] DWPoint mouseLocation() const override { return _mouseLocation; }
    void offerOnClipboard(DataOffer) override { }
    [[nodiscard]] std::optional<DataOffer> foreignClipboard() override { return std::nullopt; }
    [[nodiscard]] std::unique_ptr<OutgoingDrag> beginDrag(DataOffer) override { return nullptr; }

private:
    [[nodiscard]] std::shared_ptr<ServerWindow> makeWindow(const WindowTraits& traits) override;

    mutable std::mutex _displaysMutex;
    std::vector<DWDisplay> _displays;
    std::vector<std::weak_ptr<MemoryWindow>> _madeWindows;
    DWPoint _mouseLocation;
};

} // namespace lumavex
