#pragma once

#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/platform/window/x11/X11Selection.h>

namespace lumavex {

/// The sending side of XDND. A promised file is offered by the direct-save protocol, with which a
/// file manager says where it should be written.
class X11Drag final : public OutgoingDrag {
public:
    X11Drag(std::shared_ptr<const WindowServer> server, X11Connection& connection, X11Selection& selection,
        DataOffer offer);
    ~X11Drag() override;

    void moveTo(DWPoint point) override;
    bool drop() override;

private:
    [[nodiscard]] DataOffer withDirectSave(DataOffer offer);
    [[nodiscard]] xcb_window_t destinationAt(DWPoint point);
    void enter(xcb_window_t destination);
    void leave();
    void sendPosition();
    /// Serves the destination's requests for data until it sends that message, and answers whether it said yes.
    std::optional<bool> awaitAnswer(std::string_view type, double seconds);

    const std::shared_ptr<const WindowServer> _server;
    X11Connection& _x;
    X11Selection& _selection;
    xcb_window_t _destination = XCB_NONE;
    std::uint32_t _version = 0;
    DWPoint _point;
};

} // namespace lumavex
