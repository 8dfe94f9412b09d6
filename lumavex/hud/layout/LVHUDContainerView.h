#pragma once

#include <lumavex/platform/ui/Decoding.h>
#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// Kept only so that applications and archives that use it still load: it holds a style and two rounded edges,
/// draws nothing, and says each time that one is made that it is going away.
class LVHUDContainerView final : public ZKView {
public:
    explicit LVHUDContainerView(const DWRect& frame = {});

    /// 0 or 1.
    [[nodiscard]] std::uint64_t style() const { return _style; }
    /// Takes the lowest bit.
    void setStyle(std::uint64_t style) { _style = style & 1; }
    [[nodiscard]] bool isLeftEdgeRounded() const { return _isLeftEdgeRounded; }
    void setLeftEdgeRounded(bool flag) { _isLeftEdgeRounded = flag; }
    [[nodiscard]] bool isRightEdgeRounded() const { return _isRightEdgeRounded; }
    void setRightEdgeRounded(bool flag) { _isRightEdgeRounded = flag; }

    [[nodiscard]] static std::shared_ptr<LVHUDContainerView> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<LVHUDContainerView>(coder);
    }
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

private:
    bool _isLeftEdgeRounded = true;
    bool _isRightEdgeRounded = true;
    std::uint64_t _style = 0;
};

} // namespace lumavex
