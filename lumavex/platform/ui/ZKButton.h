/*
 * Puts a button cell into a control. The control declares no data of its own: title, images, state
 * and key equivalent live in the cell, and the accessors pass straight through to it. Focus,
 * keyboard input and decoding are what it handles itself.
 */
#pragma once

#include <lumavex/platform/ui/ZKButtonCell.h>
#include <lumavex/platform/ui/ZKControl.h>

namespace lumavex {

/// A push button. A click doesn't take the focus from where it is; Tab brings it here, and then the space bar presses
/// it.
class ZKButton : public ZKControl {
public:
    // The default argument is evaluated on each call, so two buttons built without a cell don't
    // share one.
    explicit ZKButton(const DWRect& frame = {}, std::shared_ptr<ZKButtonCell> cell = std::make_shared<ZKButtonCell>());

    [[nodiscard]] ZKButtonCell& buttonCell() const { return cellAs<ZKButtonCell>(); }

    // These are the cell's.
    [[nodiscard]] std::string title() const { return buttonCell().title(); }
    void setTitle(const std::string& title) { buttonCell().setTitle(title); }
    [[nodiscard]] const std::shared_ptr<ZKImage>& image() const { return buttonCell().image(); }
    // This can also change the image position: from NoImage it becomes ImageOnly if the title is
    // empty, else ImageLeft. Set the title first, because under ImageOnly a title given later
    // stays hidden.
    void setImage(const std::shared_ptr<ZKImage>& image) { buttonCell().setImage(image); }
    [[nodiscard]] const std::shared_ptr<ZKImage>& alternateImage() const { return buttonCell().alternateImage(); }
    void setAlternateImage(const std::shared_ptr<ZKImage>& image) { buttonCell().setAlternateImage(image); }
    [[nodiscard]] bool state() const { return cell()->state(); }
    void setState(bool isOn) { cell()->setState(isOn); }
    void setBordered(bool isBordered) { cell()->setBordered(isBordered); }
    void setButtonType(ZKButtonType type) { buttonCell().setButtonType(type); }
    [[nodiscard]] const std::string& keyEquivalent() const { return buttonCell().keyEquivalent(); }
    void setKeyEquivalent(std::string_view key) { buttonCell().setKeyEquivalent(key); }

    [[nodiscard]] bool takesFocusWhenClicked() const override { return false; }
    void keyDown(const ZKEvent& event) override;
    bool performKeyEquivalent(const ZKEvent& event) override;

    [[nodiscard]] static std::shared_ptr<ZKButton> initWithCoder(ZKDecoder& coder);
    [[nodiscard]] const KeyTable& keyTable() const override;

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex
