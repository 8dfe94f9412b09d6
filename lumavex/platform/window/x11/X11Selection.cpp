/*
 * Exchanges data with other programs through one X selection, both as its owner and as a reader.
 * An owned offer is served by events: concerns picks them out, and handle answers a request or
 * sends the next piece of a large transfer. As a reader, foreignOffer lists the owner's types and
 * fetches the data only when the offer is read, waiting for the owner's notice. Both sides use the
 * one unmapped window, and the selection's own atom names the property in which answers arrive.
 */
#include <lumavex/platform/window/x11/X11Selection.h>

#include <lumavex/platform/base/Numbers.h>

#include <algorithm>
#include <cstring>

namespace lumavex {
namespace {

constexpr std::size_t pieceSize = 200'000;
constexpr std::size_t largestTransfer = std::size_t(1) << 30;
constexpr std::string_view textTarget = "UTF8_STRING";
constexpr std::uint32_t propertyEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

} // namespace

X11Selection::X11Selection(X11Connection& connection, std::string_view name)
    : _x(connection)
    , _selection(_x.atom(name))
    , _window(xcb_generate_id(_x))
{
    // Property events are selected because readPieces waits for them on this window.
    xcb_create_window(
        _x, 0, _window, _x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, XCB_CW_EVENT_MASK, &propertyEvents);
}

void X11Selection::own(DataOffer offer)
{
    // Stored before the server hears of the new owner, so a request that follows at once finds the
    // new offer. Transfers under way hold their own data and go on.
    _offer = std::move(offer);
    xcb_set_selection_owner(_x, _window, _selection, XCB_CURRENT_TIME);
    _x.synchronize();
}

std::vector<xcb_atom_t> X11Selection::offeredTargets()
{
    std::vector<xcb_atom_t> targets;
    for (const std::string& type : _offer ? _offer->mediaTypes : std::vector<std::string>()) {
        targets.push_back(_x.atom(type));
        // Plain text is offered under two names, and mediaTypeOf turns the second back into the
        // first.
        if (type == plainTextMediaType)
            targets.push_back(_x.atom(textTarget));
    }
    return targets;
}

std::string X11Selection::mediaTypeOf(xcb_atom_t target) const
{
    const std::string name = _x.nameOf(target);
    return name == textTarget ? std::string(plainTextMediaType) : name;
}

bool X11Selection::concerns(const xcb_generic_event_t& event) const
{
    if (kindOf(event) == XCB_SELECTION_REQUEST)
        return eventAs<xcb_selection_request_event_t>(event).selection == _selection;
    const auto& change = eventAs<xcb_property_notify_event_t>(event);
    // By deleting the property, the requestor says that it has taken a piece and wants the next.
    return kindOf(event) == XCB_PROPERTY_NOTIFY && change.state == XCB_PROPERTY_DELETE
        && std::ranges::any_of(_transfers, [&](const Transfer& transfer) {
               return transfer.requestor == change.window && transfer.property == change.atom;
           });
}

void X11Selection::handle(const xcb_generic_event_t& event)
{
    // The caller must have asked concerns first, since any event that isn't a request is taken for
    // a property notice.
    if (kindOf(event) == XCB_SELECTION_REQUEST)
        answer(eventAs<xcb_selection_request_event_t>(event));
    else
        sendNextPiece(eventAs<xcb_property_notify_event_t>(event));
}

void X11Selection::answer(const xcb_selection_request_event_t& request)
{
    // Old programs may name no property, and the target then stands in for it.
    const xcb_atom_t property = request.property ? request.property : request.target;
    // The data is written while the answer is put together, so it is in place before the notice
    // goes out. No property in the answer means a refusal.
    const xcb_selection_notify_event_t answer {.response_type = XCB_SELECTION_NOTIFY,
        .time = request.time,
        .requestor = request.requestor,
        .selection = _selection,
        .target = request.target,
        .property = write(request.requestor, property, request.target) ? property : xcb_atom_t(XCB_NONE)};
    // X sends exactly 32 bytes, but the notice has only 24, so it goes out from a larger buffer
    // filled up with zeros.
    std::array<char, 32> wire {};
    std::memcpy(wire.data(), &answer, sizeof answer);
    xcb_send_event(_x, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire.data());
    _x.flush();
}

bool X11Selection::write(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
{
    auto targets = offeredTargets();
    if (target == _x.atom("TARGETS")) {
        targets.push_back(target);
        _x.setWords(requestor, property, XCB_ATOM_ATOM, targets);
        return true;
    }
    // Without an offer the list is empty and every target is refused here, so the offer exists
    // below.
    if (!std::ranges::count(targets, target))
        return false;
    // A copy, because making the data may replace the offer.
    const auto data = DataOffer(*_offer).read(mediaTypeOf(target));
    if (!data)
        return false;
    if (data->size() <= pieceSize) {
        _x.setText(requestor, property, target, data->text());
        return true;
    }
    // A new request for the same property replaces an unfinished transfer, so a deletion matches
    // one transfer at most.
    std::erase_if(
        _transfers, [&](const Transfer& old) { return old.requestor == requestor && old.property == property; });
    _transfers.push_back({requestor, property, target, *data});
    // Has to come before the property is set, because the requestor may delete it at once and the
    // transfer would stall without that notice. The requestor's own event mask is untouched, as X
    // keeps one for each client.
    xcb_change_window_attributes(_x, requestor, XCB_CW_EVENT_MASK, &propertyEvents);
    _x.setWords(requestor, property, _x.atom("INCR"), {saturatingCast<std::uint32_t>(data->size())});
    return true;
}

void X11Selection::sendNextPiece(const xcb_property_notify_event_t& deletion)
{
    // The first deletion is that of the INCR notice. 450,000 bytes then go as 200,000, 200,000 and
    // 50,000, and a last empty piece marks the end and removes the transfer.
    std::erase_if(_transfers, [&](Transfer& transfer) {
        if (transfer.requestor != deletion.window || transfer.property != deletion.atom)
            return false;
        const Data piece = transfer.rest.slice(0, pieceSize);
        transfer.rest = transfer.rest.slice(piece.size());
        _x.setText(transfer.requestor, transfer.property, transfer.type, piece.text());
        return piece.empty();
    });
}

std::optional<DataOffer> X11Selection::foreignOffer()
{
    const xcb_window_t owner = _x.ownerOf(_selection);
    // Nothing to read from others if nobody owns the selection or this object does.
    if (!owner || owner == _window)
        return std::nullopt;
    // Another program owns the selection now, so the old offer no longer counts.
    _offer.reset();
    // An owner that doesn't answer gives an offer without types, not a missing one.
    return foreignOffer(read(_x.atom("TARGETS")).value_or(X11Connection::Property {}).words());
}

DataOffer X11Selection::foreignOffer(const std::vector<xcb_atom_t>& targets)
{
    DataOffer offer;
    std::map<std::string, xcb_atom_t, std::less<>> targetsByType;
    for (xcb_atom_t target : targets) {
        // Only names with a slash count as media types, which leaves out targets such as TARGETS.
        // If two targets stand for plain text, the one listed first is used.
        if (std::string type = target ? mediaTypeOf(target) : "";
            type.find('/') != type.npos && targetsByType.emplace(type, target).second)
            offer.mediaTypes.push_back(std::move(type));
    }
    // The function holds a pointer to this object, so the offer mustn't be read after the
    // selection is gone.
    offer.read = [this, targetsByType](std::string_view type) -> std::optional<Data> {
        const auto target = targetsByType.find(type);
        const auto property = target == targetsByType.end() ? std::nullopt : read(target->second);
        return property ? std::optional(property->bytes) : std::nullopt;
    };
    return offer;
}

std::optional<X11Connection::Property> X11Selection::read(xcb_atom_t target)
{
    xcb_convert_selection(_x, _window, _selection, target, _selection, XCB_CURRENT_TIME);
    _x.flush();
    // The target is compared as well, so a late answer to an earlier request for another type is
    // passed over.
    const auto answer = _x.awaitEvent<xcb_selection_notify_event_t>(
        XCB_SELECTION_NOTIFY,
        [&](const xcb_selection_notify_event_t& notice) {
            return notice.requestor == _window && notice.target == target;
        },
        patienceSeconds);
    if (!answer || !eventAs<xcb_selection_notify_event_t>(*answer).property)
        return std::nullopt;
    // Reading also deletes the property, which for INCR is the sign to the owner to send the first
    // piece.
    const auto property = _x.property(_window, _selection, true);
    return property.type == _x.atom("INCR") ? readPieces() : property;
}

std::optional<X11Connection::Property> X11Selection::readPieces()
{
    auto isNewValue = [this](const xcb_property_notify_event_t& change) {
        return change.window == _window && change.state == XCB_PROPERTY_NEW_VALUE;
    };
    std::vector<std::uint8_t> bytes;
    // The time limit holds for each piece, not for the whole. If it runs out, or the data reaches
    // 1 GiB without an end, what has arrived is discarded.
    while (bytes.size() < largestTransfer
        && _x.awaitEvent<xcb_property_notify_event_t>(XCB_PROPERTY_NOTIFY, isNewValue, patienceSeconds)) {
        // Notices of values that have been read already find no property, which isn't the empty last piece.
        const auto piece = _x.property(_window, _selection, true);
        if (piece.type && piece.bytes.empty())
            return X11Connection::Property {piece.type, std::move(bytes)};
        bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }
    return std::nullopt;
}

} // namespace lumavex
