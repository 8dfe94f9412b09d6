#pragma once

#include <lumavex/platform/window/DataOffer.h>
#include <lumavex/platform/window/x11/X11Connection.h>

namespace lumavex {

/// One of the X server's selections, through which programs hand each other data: the clipboard, or
/// what is being dragged. Large data goes in pieces. For the main thread.
class X11Selection {
public:
    /// How long another program may take over each step.
    static constexpr double patienceSeconds = 5;

    X11Selection(X11Connection& connection, std::string_view name);

    /// The window that speaks for us.
    [[nodiscard]] xcb_window_t window() const { return _window; }

    void own(DataOffer offer);
    /// The names that the offer goes by in X.
    [[nodiscard]] std::vector<xcb_atom_t> offeredTargets();
    /// Whether the event is part of another program's reading of our offer.
    [[nodiscard]] bool concerns(const xcb_generic_event_t& event) const;
    void handle(const xcb_generic_event_t& event);

    /// Nothing when the selection has no owner, or is ours.
    [[nodiscard]] std::optional<DataOffer> foreignOffer();
    /// For an owner that has listed its targets already.
    [[nodiscard]] DataOffer foreignOffer(const std::vector<xcb_atom_t>& targets);

private:
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        Data rest;
    };

    void answer(const xcb_selection_request_event_t& request);
    bool write(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    void sendNextPiece(const xcb_property_notify_event_t& deletion);
    [[nodiscard]] std::string mediaTypeOf(xcb_atom_t target) const;
    [[nodiscard]] std::optional<X11Connection::Property> read(xcb_atom_t target);
    [[nodiscard]] std::optional<X11Connection::Property> readPieces();

    X11Connection& _x;
    const xcb_atom_t _selection;
    const xcb_window_t _window;
    std::optional<DataOffer> _offer;
    std::vector<Transfer> _transfers;
};

} // namespace lumavex
