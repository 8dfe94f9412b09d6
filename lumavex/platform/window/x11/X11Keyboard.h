#pragma once

#include <lumavex/platform/window/DWEvent.h>
#include <lumavex/platform/window/x11/X11Connection.h>

#include <xkbcommon/xkbcommon-compose.h>

namespace lumavex {

/// Turns the X server's key presses into characters, by the user's layout and compose table.
class X11Keyboard {
public:
    explicit X11Keyboard(X11Connection& connection);

    /// Takes note of a change of layout, and ignores other events.
    void handle(const xcb_generic_event_t& event);
    /// Fills in the type and the key's fields. False for a key that means nothing to us.
    [[nodiscard]] bool translate(const xcb_key_press_event_t& key, bool isDown, DWEvent& event);
    /// Keys that are released while another program has the focus go unreported.
    void forgetHeldKey() { _heldKey = 0; }

    [[nodiscard]] static std::uint32_t modifierFlags(std::uint16_t state);

private:
    template <class T, auto release>
    using Handle = std::unique_ptr<T, ReleasedBy<release>>;

    void loadLayout();
    void loadComposeTable();
    [[nodiscard]] xkb_keysym_t symbolOf(xcb_keycode_t key, std::uint16_t state, std::uint16_t modifiersThatCount);
    void compose(xkb_keysym_t symbol, DWEvent& event);

    X11Connection& _x;
    Handle<xkb_context, xkb_context_unref> _context;
    Handle<xkb_state, xkb_state_unref> _state;
    Handle<xkb_compose_state, xkb_compose_state_unref> _compose;
    std::uint8_t _layoutEventKind = 0;
    xcb_keycode_t _heldKey = 0;
};

} // namespace lumavex
