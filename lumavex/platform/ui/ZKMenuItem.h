#pragma once

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/ui/TargetAction.h>
#include <lumavex/platform/ui/ZKBindable.h>
#include <lumavex/platform/ui/ZKEvent.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>

namespace lumavex {

class ZKImage;

/// One line of a menu.
class ZKMenuItem final : public ZKBindable, public ZKValidatedUserInterfaceItem {
public:
    /// A key equivalent in upper case also needs Shift.
    explicit ZKMenuItem(std::string title = {}, std::string action = {}, std::string keyEquivalent = {});
    [[nodiscard]] static std::shared_ptr<ZKMenuItem> separatorItem();
    [[nodiscard]] std::shared_ptr<ZKMenuItem> copy() const;

    [[nodiscard]] bool isSeparatorItem() const { return _fields.isSeparator; }
    [[nodiscard]] const std::string& title() const { return _fields.title; }
    void setTitle(std::string title) { _fields.title = std::move(title); }
    /// Shown in place of the title; null at first.
    [[nodiscard]] const ZKAttributedStringRef& attributedTitle() const { return _fields.attributedTitle; }
    void setAttributedTitle(ZKAttributedStringRef title) { _fields.attributedTitle = std::move(title); }
    [[nodiscard]] const std::shared_ptr<ZKImage>& image() const { return _fields.image; }
    void setImage(std::shared_ptr<ZKImage> image) { _fields.image = std::move(image); }
    /// An item that is on has a tick.
    [[nodiscard]] bool state() const { return _fields.state; }
    void setState(bool isOn) { _fields.state = isOn; }
    [[nodiscard]] bool isEnabled() const { return _fields.isEnabled && !_fields.isSeparator; }
    void setEnabled(bool isEnabled) { _fields.isEnabled = isEnabled; }
    [[nodiscard]] int tag() const override { return _fields.tag; }
    void setTag(int tag) { _fields.tag = tag; }

    [[nodiscard]] std::string action() const override { return _fields.message.action; }
    void setAction(std::string action) { _fields.message.action = std::move(action); }
    [[nodiscard]] std::shared_ptr<ZKObject> target() const { return _fields.message.target.lock(); }
    /// It isn't kept alive. Without one, the action goes along the responder chain.
    void setTarget(const std::shared_ptr<ZKObject>& target) { _fields.message.setTarget(target); }
    [[nodiscard]] const TargetAction& targetAction() const { return _fields.message; }

    [[nodiscard]] const std::string& keyEquivalent() const { return _fields.keyEquivalent; }
    /// The Command key at first.
    [[nodiscard]] std::uint32_t keyEquivalentModifierMask() const { return _fields.modifiers; }
    void setKeyEquivalentModifierMask(std::uint32_t modifiers) { _fields.modifiers = modifiers; }

    [[nodiscard]] static std::shared_ptr<ZKMenuItem> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    struct Fields {
        std::string title;
        std::string keyEquivalent;
        TargetAction message;
        std::uint32_t modifiers = ZKCommandKeyMask;
        ZKAttributedStringRef attributedTitle;
        std::shared_ptr<ZKImage> image;
        int tag = 0;
        bool state = false;
        bool isEnabled = true;
        bool isSeparator = false;
    } _fields;
};

/// Whether a key-down is that key with exactly those modifiers. Shift is implied by an upper-case letter.
[[nodiscard]] bool matchesKeyEquivalent(const ZKEvent& event, std::string_view key, std::uint32_t modifiers);

} // namespace lumavex
