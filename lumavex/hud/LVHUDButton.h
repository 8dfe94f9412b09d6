#pragma once

#include <lumavex/hud/LVHUDButtonCell.h>
#include <lumavex/platform/ui/ZKButton.h>

namespace lumavex {

/// The push button of a heads-up panel.
class LVHUDButton : public ZKButton {
public:
    explicit LVHUDButton(const DWRect& frame = {});

    [[nodiscard]] static std::shared_ptr<LVHUDButton> initWithCoder(ZKDecoder& coder);

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex
