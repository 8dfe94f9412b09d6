/*
 * Translates key events with xkbcommon, by a keymap read from the server. The constructor asks for
 * notices of layout changes; the layout is loaded at the first key and again at each notice. For
 * every key, translate sets the shared state from the event's own modifier bits, looks up the
 * symbol and its characters, and passes presses on to the compose sequence. If the XKB setup
 * fails, _layoutEventKind stays zero, no layout is loaded and translate refuses every key.
 */
#include <lumavex/platform/window/x11/X11Keyboard.h>

#include <lumavex/platform/base/Text.h>

#include <xkbcommon/xkbcommon-x11.h>

// The header names a field with this keyword.
#pragma GCC diagnostic push
#ifdef __clang__
#pragma GCC diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#pragma GCC diagnostic pop

namespace lumavex {
namespace {

// These are looked up before the conversion to Unicode and win over it: BackSpace would otherwise
// become U+0008.
constexpr std::pair<xkb_keysym_t, std::string_view> functionKeys[] = {
    {XKB_KEY_Up, ZKUpArrowFunctionKey},
    {XKB_KEY_Down, ZKDownArrowFunctionKey},
    {XKB_KEY_Left, ZKLeftArrowFunctionKey},
    {XKB_KEY_Right, ZKRightArrowFunctionKey},
    {XKB_KEY_KP_Up, ZKUpArrowFunctionKey},
    {XKB_KEY_KP_Down, ZKDownArrowFunctionKey},
    {XKB_KEY_KP_Left, ZKLeftArrowFunctionKey},
    {XKB_KEY_KP_Right, ZKRightArrowFunctionKey},
    {XKB_KEY_Delete, ZKDeleteFunctionKey},
    {XKB_KEY_Home, ZKHomeFunctionKey},
    {XKB_KEY_End, ZKEndFunctionKey},
    {XKB_KEY_Page_Up, ZKPageUpFunctionKey},
    {XKB_KEY_Page_Down, ZKPageDownFunctionKey},
    {XKB_KEY_Help, ZKHelpFunctionKey},
    {XKB_KEY_BackSpace, ZKBackspaceKey},
    {XKB_KEY_ISO_Left_Tab, ZKTabKey},
};

// Ties a bit of the X key state to our flag, and to the two keys that change it.
struct Modifier {
    std::uint16_t state;
    std::uint32_t flag;
    xkb_keysym_t leftKey;
    xkb_keysym_t rightKey;
};

// Control sets the command flag, and Alt is taken to be on the first of X's numbered modifiers.
constexpr Modifier modifiers[] = {
    {XCB_MOD_MASK_SHIFT, ZKShiftKeyMask, XKB_KEY_Shift_L, XKB_KEY_Shift_R},
    {XCB_MOD_MASK_CONTROL, ZKCommandKeyMask, XKB_KEY_Control_L, XKB_KEY_Control_R},
    {XCB_MOD_MASK_1, ZKAlternateKeyMask, XKB_KEY_Alt_L, XKB_KEY_Alt_R},
};

std::string charactersOf(xkb_keysym_t symbol)
{
    for (const auto& [key, characters] : functionKeys) {
        if (key == symbol)
            return std::string(characters);
    }
    // Zero means that the symbol has no character, as with a dead key, and gives empty text.
    const char32_t character = xkb_keysym_to_utf32(symbol);
    return character ? textFromCodePoints({&character, 1}) : "";
}

const char* characterLocale()
{
    // The first variable that is set and not empty wins: an empty LC_ALL with LANG=de_DE.UTF-8
    // gives the latter.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* locale = std::getenv(variable); locale && *locale)
            return locale;
    }
    return "C";
}

} // namespace

X11Keyboard::X11Keyboard(X11Connection& connection)
    : _x(connection)
    , _context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES))
{
    if (!_context
        || !xkb_x11_setup_xkb_extension(_x, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &_layoutEventKind, nullptr))
        return;
    xkb_context_set_log_level(_context.get(), XKB_LOG_LEVEL_CRITICAL);
    constexpr std::uint16_t changes = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t parts
        = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(_x, XCB_XKB_ID_USE_CORE_KBD, changes, 0, changes, parts, parts, nullptr);
    // A held key then repeats its press without a release in between.
    constexpr std::uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    _x.reply(
        xcb_xkb_per_client_flags_reply, xcb_xkb_per_client_flags(_x, XCB_XKB_ID_USE_CORE_KBD, repeat, repeat, 0, 0, 0));
}

void X11Keyboard::handle(const xcb_generic_event_t& event)
{
    // XKB sends all its events under one code, so a new keyboard and a new map both lead to a
    // reload.
    if (_layoutEventKind && kindOf(event) == _layoutEventKind)
        loadLayout();
}

void X11Keyboard::loadLayout()
{
    const Handle<xkb_keymap, xkb_keymap_unref> keymap(xkb_x11_keymap_new_from_device(
        _context.get(), _x, xkb_x11_get_core_keyboard_device_id(_x), XKB_KEYMAP_COMPILE_NO_FLAGS));
    // The state keeps its own reference to the keymap, so the handle may drop its one. After a
    // failure the state is null, and the next key tries again.
    _state.reset(keymap ? xkb_state_new(keymap.get()) : nullptr);
}

void X11Keyboard::loadComposeTable()
{
    // If neither locale has a table, _compose stays null and the next key without characters tries
    // again.
    for (const char* locale : {characterLocale(), "en_US.UTF-8"}) {
        const Handle<xkb_compose_table, xkb_compose_table_unref> table(
            xkb_compose_table_new_from_locale(_context.get(), locale, XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (table) {
            _compose.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
            return;
        }
    }
}

std::uint32_t X11Keyboard::modifierFlags(std::uint16_t state)
{
    std::uint32_t flags = 0;
    for (const Modifier& modifier : modifiers)
        flags |= state & modifier.state ? modifier.flag : 0;
    return flags;
}

xkb_keysym_t X11Keyboard::symbolOf(xcb_keycode_t key, std::uint16_t state, std::uint16_t modifiersThatCount)
{
    constexpr int groupShift = 13;
    // Bits 13 and 14 hold the layout group, the low byte the modifiers: 0x2001 is Shift in the
    // second group, whose index is 1. Nothing carries over from one call to the next, so the order
    // of calls doesn't matter.
    xkb_state_update_mask(_state.get(), state & modifiersThatCount, 0, 0, 0, 0, state >> groupShift);
    return xkb_state_key_get_one_sym(_state.get(), key);
}

bool X11Keyboard::translate(const xcb_key_press_event_t& key, bool isDown, DWEvent& event)
{
    if (!_state && _layoutEventKind)
        loadLayout();
    if (!_state)
        return false;
    // Looked up without modifiers, because Shift can turn an Alt key into Meta, which the table
    // doesn't list.
    const xkb_keysym_t bareSymbol = symbolOf(key.detail, key.state, 0);
    for (const Modifier& modifier : modifiers) {
        if (bareSymbol != modifier.leftKey && bareSymbol != modifier.rightKey)
            continue;
        event.type = ZKEventType::FlagsChanged;
        // X reports the modifiers as they were just before the event, so the key's own flag is
        // added or removed here.
        event.modifierFlags = isDown ? event.modifierFlags | modifier.flag : event.modifierFlags & ~modifier.flag;
        return true;
    }

    constexpr std::uint16_t allModifiers = 0xff;
    const xkb_keysym_t symbol = symbolOf(key.detail, key.state, allModifiers);
    event.type = isDown ? ZKEventType::KeyDown : ZKEventType::KeyUp;
    event.characters = charactersOf(symbol);
    event.charactersIgnoringModifiers = charactersOf(symbolOf(key.detail, key.state, XCB_MOD_MASK_SHIFT));
    // Taken before compose can replace the characters, so the code belongs to the key and not to
    // the composed text.
    event.keyCode = keyCodeOfCharacters(event.characters);
    // Two presses of key 38 in a row give false, then true. A release resets _heldKey to zero, so
    // the next press is a first one.
    event.isARepeat = std::exchange(_heldKey, isDown ? key.detail : 0) == key.detail && isDown;
    if (isDown)
        compose(symbol, event);
    return event.isDeadKey || !event.characters.empty();
}

void X11Keyboard::compose(xkb_keysym_t symbol, DWEvent& event)
{
    // The table is large, and only a key that types nothing can begin a sequence.
    if (!_compose && event.characters.empty())
        loadComposeTable();
    // Symbols of modifier keys are ignored by the table and leave a sequence under way as it was.
    if (!_compose || xkb_compose_state_feed(_compose.get(), symbol) == XKB_COMPOSE_FEED_IGNORED)
        return;
    const xkb_compose_status status = xkb_compose_state_get_status(_compose.get());
    event.isDeadKey = status == XKB_COMPOSE_COMPOSING;
    // While a sequence is under way its text is empty, which clears the characters; an acute
    // accent and then e ends it with é. A cancelled sequence leaves the key's own characters.
    if (event.isDeadKey || status == XKB_COMPOSE_COMPOSED) {
        std::array<char, 64> text {};
        xkb_compose_state_get_utf8(_compose.get(), text.data(), text.size());
        event.characters = text.data();
    }
}

} // namespace lumavex
