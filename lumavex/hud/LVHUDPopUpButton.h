#pragma once

#include <lumavex/hud/LVHUDPopUpButtonCell.h>
#include <lumavex/platform/ui/ZKPopUpButton.h>

namespace lumavex {

/// The pop-up button of a heads-up panel.
class LVHUDPopUpButton : public ZKPopUpButton {
public:
    explicit LVHUDPopUpButton(const DWRect& frame = {});

    [[nodiscard]] static std::shared_ptr<LVHUDPopUpButton> initWithCoder(ZKDecoder& coder);

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex
