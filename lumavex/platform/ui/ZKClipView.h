#pragma once

#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// Shows a part of a larger view, its document, which the wheel scrolls.
class ZKClipView : public ZKView {
public:
    /// It has a layer, so that it also cuts off the layers of its document.
    explicit ZKClipView(const DWRect& frame = {});

    [[nodiscard]] std::shared_ptr<ZKView> documentView() const
    {
        return subviews().empty() ? nullptr : subviews().front();
    }
    void setDocumentView(std::shared_ptr<ZKView> view);
    /// Brings that point to the view's origin, or as near as the document reaches.
    void scrollToPoint(DWPoint point);

    void scrollWheel(const ZKEvent& event) override;
    void viewWillDraw() override;

    [[nodiscard]] static std::shared_ptr<ZKClipView> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<ZKClipView>(coder);
    }
};

} // namespace lumavex
