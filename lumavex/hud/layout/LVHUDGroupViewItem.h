#pragma once

#include <lumavex/platform/ui/Decoding.h>
#include <lumavex/platform/ui/ZKView.h>

#include <limits>

namespace lumavex {

class LVHUDGroupView;

/// One view of a group, with the least and the most room that it takes. A hidden item takes none. Its keys "view",
/// "minSize", "maxSize" and "hidden" are observable, and announced only when they change.
class LVHUDGroupViewItem final : public ZKObject {
public:
    static constexpr double unlimited = std::numeric_limits<double>::infinity();

    [[nodiscard]] const std::shared_ptr<ZKView>& view() const { return _view; }
    void setView(std::shared_ptr<ZKView> view);
    [[nodiscard]] LVHUDGroupView* groupView() const { return _groupView; }
    /// The group sets this; it isn't kept alive.
    void setGroupView(LVHUDGroupView* group);
    [[nodiscard]] DWSize minSize() const { return _minSize; }
    void setMinSize(DWSize size);
    [[nodiscard]] DWSize maxSize() const { return _maxSize; }
    void setMaxSize(DWSize size);
    [[nodiscard]] bool isHidden() const { return _isHidden; }
    void setHidden(bool isHidden);

    [[nodiscard]] std::string description() const override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    void encodeWithCoder(ZKCoder& coder) const override;
    /// Null for a damaged archive.
    [[nodiscard]] static std::shared_ptr<LVHUDGroupViewItem> initWithCoder(ZKDecoder& coder);

private:
    std::shared_ptr<ZKView> _view;
    LVHUDGroupView* _groupView = nullptr;
    DWSize _minSize;
    DWSize _maxSize {unlimited, unlimited};
    bool _isHidden = false;
};

} // namespace lumavex
