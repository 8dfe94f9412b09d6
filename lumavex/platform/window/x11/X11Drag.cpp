/*
 * Carries one drag to the windows of other programs by XDND. Construction makes the selection own
 * the offer and publishes its types; each move finds the destination, sends a leave and an enter
 * when it has changed, then sends the position and waits briefly for a status. A drop sends one
 * last position, and goes ahead only on a yes. The waits also serve the destination's requests for
 * data, since it may ask for them before it answers.
 */
#include <lumavex/platform/window/x11/X11Drag.h>

#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/window/x11/X11DropTarget.h>

#include <algorithm>
#include <filesystem>

namespace lumavex {
namespace {

constexpr std::string_view directSave = "XdndDirectSave0";
/// The answer to a move is awaited, but not for so long that a hung program would freeze the drag.
constexpr double secondsForStatus = 0.1;

} // namespace

X11Drag::X11Drag(
    std::shared_ptr<const WindowServer> server, X11Connection& connection, X11Selection& selection, DataOffer offer)
    : _server(std::move(server))
    , _x(connection)
    , _selection(selection)
{
    // The offer has to be owned first, because offeredTargets lists the types of the offer that
    // the selection holds.
    _selection.own(offer.writePromisedFile ? withDirectSave(std::move(offer)) : std::move(offer));
    _x.setWords(_selection.window(), _x.atom("XdndTypeList"), XCB_ATOM_ATOM, _selection.offeredTargets());
}

X11Drag::~X11Drag()
{
    leave();
    xcb_delete_property(_x, _selection.window(), _x.atom(directSave));
    // The direct-save reader holds a pointer to this object, so the selection must let go of it
    // here.
    _selection.own({});
}

DataOffer X11Drag::withDirectSave(DataOffer offer)
{
    const xcb_atom_t property = _x.atom(directSave);
    const xcb_atom_t text = _x.atom("text/plain");
    _x.setText(_selection.window(), property, text, "Untitled");
    // First in the list, so that it is among the three types that the enter message itself
    // carries.
    offer.mediaTypes.emplace(offer.mediaTypes.begin(), directSave);
    // The copy is made before read is replaced, so original.read is the caller's function and not
    // this one again.
    offer.read = [this, property, text, original = offer](std::string_view type) -> std::optional<Data> {
        if (type != directSave)
            return original.read(type);
        // The destination has put the file's URL in place of its name. Only the directory counts.
        const auto url = ZKURL::URLWithString(_x.property(_selection.window(), property).bytes.text());
        // "/tmp/Untitled" gives "/tmp". A missing or non-file URL gives an empty path, which isn't
        // absolute, so nothing is written and the answer is "E".
        const auto directory = std::filesystem::path(url && url->isFileURL() ? url->path() : "").parent_path();
        const auto name = directory.is_absolute() ? original.writePromisedFile(directory) : std::nullopt;
        if (name)
            _x.setText(_selection.window(), property, text,
                ZKURL::fileURLWithPath((directory / *name).string()).absoluteString());
        return Data::copying(name ? "S" : "E");
    };
    return offer;
}

xcb_window_t X11Drag::destinationAt(DWPoint point)
{
    for (xcb_window_t window : _x.windowsAt(point)) {
        if (_server->windowWithNumber(window))
            break;
        if (_x.property(window, _x.atom("XdndAware")).type)
            return window;
    }
    return XCB_NONE;
}

void X11Drag::moveTo(DWPoint point)
{
    _point = point;
    if (const xcb_window_t destination = destinationAt(point); destination != _destination) {
        // The leave goes to the old destination, which enter then overwrites.
        leave();
        if (destination)
            enter(destination);
    }
    if (!_destination)
        return;
    sendPosition();
    awaitAnswer("XdndStatus", secondsForStatus);
}

void X11Drag::enter(xcb_window_t destination)
{
    const auto versions = _x.property(destination, _x.atom("XdndAware")).words();
    _destination = destination;
    _version = std::min(versions.empty() ? 0 : versions[0], xdndVersion);
    auto targets = _selection.offeredTargets();
    // The message has room for three types. With more, its lowest bit sends the destination to
    // XdndTypeList; with fewer, the resize fills up with zeros.
    const bool hasTypeList = targets.size() > 3;
    targets.resize(3);
    _x.sendMessage(destination, "XdndEnter",
        {_selection.window(), _version << 24 | hasTypeList, targets[0], targets[1], targets[2]});
}

void X11Drag::leave()
{
    if (_destination)
        _x.sendMessage(std::exchange(_destination, XCB_NONE), "XdndLeave", {_selection.window()});
}

void X11Drag::sendPosition()
{
    const auto [x, y] = _x.pixelsFromPoint(_point);
    // x = 300 and y = 20 give 0x012C0014. The 16-bit casts keep a negative y from spilling into
    // the half of x.
    const std::uint32_t position = std::uint32_t(std::uint16_t(x)) << 16 | std::uint16_t(y);
    _x.sendMessage(
        _destination, "XdndPosition", {_selection.window(), 0, position, XCB_CURRENT_TIME, _x.atom("XdndActionCopy")});
}

bool X11Drag::drop()
{
    if (!_destination)
        return false;
    sendPosition();
    // Silence counts as a no. The destination stays set then, so the destructor still sends it a
    // leave.
    if (!awaitAnswer("XdndStatus", X11Selection::patienceSeconds).value_or(false))
        return false;
    _x.sendMessage(_destination, "XdndDrop", {_selection.window(), 0, XCB_CURRENT_TIME});
    const auto wasTaken = awaitAnswer("XdndFinished", X11Selection::patienceSeconds);
    // Cleared only after the wait, which compares messages with it, and so that no leave follows
    // the drop.
    _destination = XCB_NONE;
    // Before version 5 a destination couldn't say that it had failed.
    return wasTaken && (*wasTaken || _version < xdndVersion);
}

std::optional<bool> X11Drag::awaitAnswer(std::string_view type, double seconds)
{
    auto isWanted = [this, answer = _x.atom(type)](const xcb_generic_event_t& event) {
        const auto& message = eventAs<xcb_client_message_event_t>(event);
        return _selection.concerns(event)
            || (kindOf(event) == XCB_CLIENT_MESSAGE && message.type == answer
                && message.data.data32[0] == _destination);
    };
    // The time limit starts again after each request that is served, so a long transfer doesn't
    // use it up.
    while (const auto event = _x.awaitEvent(isWanted, seconds)) {
        if (kindOf(*event) == XCB_CLIENT_MESSAGE)
            return eventAs<xcb_client_message_event_t>(*event).data.data32[1] & 1;
        _selection.handle(*event);
    }
    return std::nullopt;
}

} // namespace lumavex
