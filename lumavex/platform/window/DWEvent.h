#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/Geometry.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumavex {

enum class ZKEventType : std::uint8_t {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    KitDefined = 13,
    Periodic = 16,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
};

/// A set of event types, with one bit for each.
using ZKEventMask = std::uint64_t;
inline constexpr ZKEventMask ZKAnyEventMask = ~ZKEventMask(0);

template <class... Types>
[[nodiscard]] constexpr ZKEventMask eventMask(Types... types)
{
    return ((ZKEventMask(1) << unsigned(types)) | ...);
}

inline constexpr ZKEventMask ZKMouseDownEventMask
    = eventMask(ZKEventType::LeftMouseDown, ZKEventType::RightMouseDown, ZKEventType::OtherMouseDown);
inline constexpr ZKEventMask ZKMouseUpEventMask
    = eventMask(ZKEventType::LeftMouseUp, ZKEventType::RightMouseUp, ZKEventType::OtherMouseUp);
inline constexpr ZKEventMask ZKMouseDraggedEventMask
    = eventMask(ZKEventType::LeftMouseDragged, ZKEventType::RightMouseDragged, ZKEventType::OtherMouseDragged);
/// Everything that says where the pointer is, except the wheel.
inline constexpr ZKEventMask ZKMouseEventMask = ZKMouseDownEventMask | ZKMouseUpEventMask | ZKMouseDraggedEventMask
    | eventMask(ZKEventType::MouseMoved, ZKEventType::MouseEntered, ZKEventType::MouseExited);

inline constexpr std::uint32_t ZKShiftKeyMask = 1 << 17;
/// The Alt key.
inline constexpr std::uint32_t ZKAlternateKeyMask = 1 << 19;
/// The Ctrl key.
inline constexpr std::uint32_t ZKCommandKeyMask = 1 << 20;

// The characters of keys that type nothing.
inline constexpr std::string_view ZKUpArrowFunctionKey = "\uF700";
inline constexpr std::string_view ZKDownArrowFunctionKey = "\uF701";
inline constexpr std::string_view ZKLeftArrowFunctionKey = "\uF702";
inline constexpr std::string_view ZKRightArrowFunctionKey = "\uF703";
inline constexpr std::string_view ZKDeleteFunctionKey = "\uF728";
inline constexpr std::string_view ZKHomeFunctionKey = "\uF729";
inline constexpr std::string_view ZKEndFunctionKey = "\uF72B";
inline constexpr std::string_view ZKPageUpFunctionKey = "\uF72C";
inline constexpr std::string_view ZKPageDownFunctionKey = "\uF72D";
inline constexpr std::string_view ZKHelpFunctionKey = "\uF746";
inline constexpr std::string_view ZKBackspaceKey = "\x7f";
inline constexpr std::string_view ZKEscapeKey = "\x1b";
inline constexpr std::string_view ZKReturnKey = "\r";
inline constexpr std::string_view ZKTabKey = "\t";

/// The keys whose code is the same on every keyboard.
enum class ZKKeyCode : std::uint16_t { Other = 0, LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126 };

[[nodiscard]] ZKKeyCode keyCodeOfCharacters(std::string_view characters);

/// Something that the user did with the mouse or the keyboard.
struct DWEvent {
    ZKEventType type = ZKEventType::KitDefined;
    /// 0 for an event that belongs to no window.
    std::uint32_t windowNumber = 0;
    /// In points from the window's bottom left corner.
    DWPoint locationInWindow;
    std::uint32_t modifierFlags = 0;
    /// Seconds of the host clock.
    double timestamp = 0;

    /// Notches of the wheel, to the right and upwards.
    double deltaX = 0;
    double deltaY = 0;

    /// What the key types, with any dead key before it applied.
    std::string characters;
    /// What it would type by itself; of the modifiers only Shift counts.
    std::string charactersIgnoringModifiers;
    ZKKeyCode keyCode = ZKKeyCode::Other;
    bool isARepeat = false;
    /// The key types nothing, and changes what the next one types.
    bool isDeadKey = false;

    [[nodiscard]] bool matches(ZKEventMask mask) const { return mask & eventMask(type); }
    /// Whether any of those modifier keys is down.
    [[nodiscard]] bool holds(std::uint32_t modifiers) const { return modifierFlags & modifiers; }
    bool operator==(const DWEvent&) const = default;
};

/// An event as bytes for another process, and back. Bytes that aren't an event give nothing.
[[nodiscard]] Data DWEventCreateData(const DWEvent& event);
[[nodiscard]] std::optional<DWEvent> DWEventCreateFromData(Bytes bytes);

} // namespace lumavex
