/*
 * Keeps everything about a menu item in one Fields struct, so that copying is a single assignment,
 * while the archive names each field. The key table makes title, state and enabling reachable by
 * name for bindings. Key matching is a free function that takes the key and modifiers separately,
 * so it needs no item.
 */
#include <lumavex/platform/ui/ZKMenuItem.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/Decoding.h>

namespace lumavex {

bool matchesKeyEquivalent(const ZKEvent& event, std::string_view key, std::uint32_t modifiers)
{
    const std::string lowerKey = lowercased(key);
    // An upper-case key adds Shift to the mask: "S" with Command matches only Command-Shift-S,
    // while "s" with Command matches only Command-S.
    if (lowerKey != key)
        modifiers |= ZKShiftKeyMask;
    // The flags must be equal, not merely included, so an extra modifier prevents a match. An
    // empty key matches nothing.
    return event.type == ZKEventType::KeyDown && !key.empty()
        && lowercased(event.charactersIgnoringModifiers) == lowerKey && event.modifierFlags == modifiers;
}

ZKMenuItem::ZKMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : _fields {std::move(title), std::move(keyEquivalent), {std::move(action)}}
{
}

std::shared_ptr<ZKMenuItem> ZKMenuItem::separatorItem()
{
    auto item = std::make_shared<ZKMenuItem>();
    item->_fields.isSeparator = true;
    return item;
}

std::shared_ptr<ZKMenuItem> ZKMenuItem::copy() const
{
    auto item = std::make_shared<ZKMenuItem>();
    // Takes in any field added later too. The image and attributed title are shared with the
    // original, and the target stays a weak reference.
    item->_fields = _fields;
    return item;
}

const KeyTable& ZKMenuItem::keyTable() const
{
    // Built once, at the first call, and chained to the base class's table.
    static const KeyTable table(&ZKBindable::keyTable(),
        {key("title", &ZKMenuItem::title, &ZKMenuItem::setTitle),
            key(ZKValueBinding, &ZKMenuItem::state, &ZKMenuItem::setState),
            key(ZKEnabledBinding, &ZKMenuItem::isEnabled, &ZKMenuItem::setEnabled)});
    return table;
}

void ZKMenuItem::encodeWithCoder(ZKCoder& coder) const
{
    coder.encode(_fields.title, "title");
    coder.encode(_fields.keyEquivalent, "keyEquivalent");
    coder.encode(_fields.modifiers, "modifiers");
    coder.encode(_fields.attributedTitle, "attributedTitle");
    coder.encode(_fields.image, "image");
    coder.encode(_fields.tag, "tag");
    coder.encode(_fields.state, "state");
    // Stores the flag itself, as isEnabled() would answer false for a separator whatever the flag
    // is.
    coder.encode(_fields.isEnabled, "enabled");
    coder.encode(_fields.isSeparator, "separator");
    _fields.message.encode(coder);
}

std::shared_ptr<ZKMenuItem> ZKMenuItem::initWithCoder(ZKDecoder& coder)
{
    // The keys below must stay the same as those in encodeWithCoder; a new field has to be added
    // to both.
    auto item = std::make_shared<ZKMenuItem>();
    Fields& fields = item->_fields;
    decodeField(coder, fields.title, "title");
    decodeField(coder, fields.keyEquivalent, "keyEquivalent");
    decodeField(coder, fields.modifiers, "modifiers");
    decodeField(coder, fields.attributedTitle, "attributedTitle",
        {ArchivedClass::of<ZKAttributedString>("ZKAttributedString")});
    decodeField(coder, fields.image, "image", {ArchivedClass::of<ZKImage>("ZKImage")});
    decodeField(coder, fields.tag, "tag");
    decodeField(coder, fields.state, "state");
    decodeField(coder, fields.isEnabled, "enabled");
    decodeField(coder, fields.isSeparator, "separator");
    fields.message.decode(coder);
    return item;
}

} // namespace lumavex
