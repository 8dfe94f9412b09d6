#pragma once

#include <lumavex/platform/ui/ZKButtonCell.h>
#include <lumavex/platform/ui/ZKControl.h>

namespace lumavex {

/// Shows an image, dimmed while it is disabled. Clicks go to the view behind it.
class ZKImageView : public ZKControl {
public:
    explicit ZKImageView(const DWRect& frame = {});

    [[nodiscard]] const std::shared_ptr<ZKImage>& image() const { return cellAs<ZKButtonCell>().image(); }
    void setImage(const std::shared_ptr<ZKImage>& image) { cellAs<ZKButtonCell>().setImage(image); }
    void setImageScaling(ZKImageScaling scaling) { cellAs<ZKButtonCell>().setImageScaling(scaling); }

    [[nodiscard]] bool acceptsFirstResponder() const override { return false; }
    /// Passes the click on, as a view does, rather than tracking it as a control.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    void mouseDown(const ZKEvent& event) override { ZKView::mouseDown(event); }

    [[nodiscard]] static std::shared_ptr<ZKImageView> initWithCoder(ZKDecoder& coder);

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex
