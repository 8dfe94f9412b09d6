/*
 * Follows a drag from another program through its XDND messages and reports it to the listener. An
 * enter records the source and makes an offer from its types; later messages count only if they
 * name that source, until a leave or a drop clears it. Positions and drops are answered with what
 * the listener said.
 */
#include <lumavex/platform/window/x11/X11DropTarget.h>

namespace lumavex {

X11DropTarget::X11DropTarget(X11Connection& connection, X11Selection& selection)
    : _x(connection)
    , _selection(selection)
{
}

void X11DropTarget::handle(
    const xcb_client_message_event_t& message, const ServerWindow& window, WindowListener& listener)
{
    const auto& words = message.data.data32;
    if (message.type == _x.atom("XdndEnter")) {
        // A drag can break off without a leave, so the listener drops the old one before the offer
        // is replaced.
        listener.foreignDragDidExit();
        enter(message);
    } else if (words[0] != _source) {
        return;
    } else if (message.type == _x.atom("XdndPosition")) {
        // 0x012C0014 gives 300 and 20. The signed casts keep negative coordinates negative.
        const DWPoint point = _x.pointFromPixels(std::int16_t(words[2] >> 16), std::int16_t(words[2]));
        const bool isWanted = listener.foreignDragDidMove(_offer, window.locationOfGlobalPoint(point));
        constexpr std::uint32_t wantsEveryPosition = 2;
        _x.sendMessage(
            _source, "XdndStatus", {window.number(), isWanted | wantsEveryPosition, 0, 0, actionIf(isWanted)});
    } else if (message.type == _x.atom("XdndLeave")) {
        _source = XCB_NONE;
        listener.foreignDragDidExit();
    } else if (message.type == _x.atom("XdndDrop")) {
        const xcb_window_t source = std::exchange(_source, XCB_NONE);
        const bool wasTaken = listener.foreignDragDidDrop();
        _x.sendMessage(source, "XdndFinished", {window.number(), wasTaken, actionIf(wasTaken)});
    }
}

void X11DropTarget::enter(const xcb_client_message_event_t& message)
{
    const auto& words = message.data.data32;
    const bool hasTypeList = words[1] & 1;
    _source = words[0];
    // Up to three types come in the message itself, and foreignOffer skips the slots that are
    // zero.
    _offer = _selection.foreignOffer(hasTypeList ? _x.property(_source, _x.atom("XdndTypeList")).words()
                                                 : std::vector {words[2], words[3], words[4]});
}

xcb_atom_t X11DropTarget::actionIf(bool isWanted) { return isWanted ? _x.atom("XdndActionCopy") : XCB_NONE; }

} // namespace lumavex
