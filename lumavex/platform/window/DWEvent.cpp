/*
 * Turns events into bytes and back, and finds the key codes of the arrow characters. Writing and
 * reading both walk the fields through forEachField, which keeps their order the same.
 */
#include <lumavex/platform/window/DWEvent.h>

#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <limits>

namespace lumavex {
namespace {

// The order here is the byte format, as the values are stored in sequence. A field added to
// DWEvent crosses to the other process only if it is listed here too, and both sides must agree on
// the list.
template <class Event, class Visitor>
void forEachField(Event& event, Visitor visit)
{
    [&](auto&... fields) { (visit(fields), ...); }(event.type, event.windowNumber, event.locationInWindow,
        event.modifierFlags, event.timestamp, event.deltaX, event.deltaY, event.characters,
        event.charactersIgnoringModifiers, event.keyCode, event.isARepeat, event.isDeadKey);
}

} // namespace

ZKKeyCode keyCodeOfCharacters(std::string_view characters)
{
    constexpr std::pair<std::string_view, ZKKeyCode> codes[] = {
        {ZKLeftArrowFunctionKey, ZKKeyCode::LeftArrow},
        {ZKRightArrowFunctionKey, ZKKeyCode::RightArrow},
        {ZKDownArrowFunctionKey, ZKKeyCode::DownArrow},
        {ZKUpArrowFunctionKey, ZKKeyCode::UpArrow},
    };
    for (const auto& [key, code] : codes) {
        if (key == characters)
            return code;
    }
    return ZKKeyCode::Other;
}

Data DWEventCreateData(const DWEvent& event)
{
    ZKArchiver archiver(ZKArchiver::Style::Sequential);
    forEachField(event, [&](const auto& field) { archiver.encode(field); });
    return archiver.encodedData();
}

std::optional<DWEvent> DWEventCreateFromData(Bytes bytes)
{
    const auto unarchiver = ZKUnarchiver::initForReadingWithData(bytes);
    if (!unarchiver)
        return std::nullopt;
    DWEvent event;
    bool isWhole = true;
    forEachField(event, [&]<class Field>(Field& field) {
        const auto decoded = unarchiver->decode().as<Field>();
        isWhole &= decoded.has_value();
        field = decoded.value_or(Field {});
    });
    // The type is later used as a shift count in eventMask, where 64 or more would be undefined
    // for a 64-bit mask. So 63 passes and 64 gives nothing.
    return isWhole && int(event.type) < std::numeric_limits<ZKEventMask>::digits ? std::optional(event) : std::nullopt;
}

} // namespace lumavex
