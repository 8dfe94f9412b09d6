#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

/// A line of small text over the bar's background, 16 points high; the bar shows status texts in one.
class StdMovieUITextItem : public ZKView {
public:
    /// Any height becomes 16. A resizable item follows the width of its superview.
    StdMovieUITextItem(const DWRect& frame, bool isResizable, bool isCentered);
    StdMovieUITextItem(bool isResizable, bool isCentered)
        : StdMovieUITextItem({0, 0, 64, 16}, isResizable, isCentered)
    {
    }

    void setTitleString(const std::string& title);
    [[nodiscard]] std::string titleString() const;
    void setFrameSize(DWSize size) override;
    void drawRect(const DWRect& dirtyRect) override;

protected:
    [[nodiscard]] const Dictionary& titleAttributes() const { return _titleAttributes; }

private:
    Dictionary _titleAttributes;
    ZKAttributedStringRef _titleAttributedString;
    std::shared_ptr<ZKImage> _backgroundImage;
};

} // namespace lumavex
