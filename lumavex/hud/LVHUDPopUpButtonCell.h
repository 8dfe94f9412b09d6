#pragma once

#include <lumavex/platform/ui/ZKPopUpButtonCell.h>

namespace lumavex {

/// A pop-up button cell that looks like a heads-up button with a drop-down arrow.
class LVHUDPopUpButtonCell : public ZKPopUpButtonCell {
public:
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    void drawWithFrame(const DWRect& frame, ZKView* view) override;

    [[nodiscard]] static std::shared_ptr<LVHUDPopUpButtonCell> initWithCoder(ZKDecoder& coder);
};

} // namespace lumavex
