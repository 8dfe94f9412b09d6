#pragma once

#include <lumavex/hud/LVHUDButtonCell.h>
#include <lumavex/platform/ui/ZKButton.h>

namespace lumavex {

/// The push button of a heads-up panel.
class LVHUDButton : public ZKButton {
public:
    explicit LVHUDButton(const DWRect& frame = {})
        : ZKButton(frame, std::make_shared<LVHUDButtonCell>())
    {
    }

    [[nodiscard]] static std::shared_ptr<LVHUDButton> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<LVHUDButton>(coder);
    }

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override
    {
        return decodeCellOf<LVHUDButtonCell>(coder, "LVHUDButtonCell");
    }
};

} // namespace lumavex
