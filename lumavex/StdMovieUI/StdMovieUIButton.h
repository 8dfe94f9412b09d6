#pragma once

#include <lumavex/platform/ui/ZKButton.h>

namespace lumavex {

/// A borderless image button of the controller bar. It takes the size of its image, shows its alternate image
/// while pressed and acts as the mouse goes down. Before it handles a press or a key it tells the bar whether
/// Shift is held, which decides whether the slider selects.
class StdMovieUIButton : public ZKButton {
public:
    explicit StdMovieUIButton(
        const DWRect& frame = {}, std::shared_ptr<ZKButtonCell> cell = std::make_shared<ZKButtonCell>());

    [[nodiscard]] bool isInView() const { return superview() != nullptr; }
    void mouseDown(const ZKEvent& event) override;
    void keyDown(const ZKEvent& event) override;

protected:
    void tellBarOfShift(const ZKEvent& event) const;
    /// Shows a pair of images, and takes the size of the first.
    void showImages(const std::shared_ptr<ZKImage>& image, const std::shared_ptr<ZKImage>& pressed);
};

/// The size of an image, or nothing for none.
[[nodiscard]] DWSize sizeOfImage(const std::shared_ptr<ZKImage>& image);
/// One of the bar's images, from the library's resources; null when it is missing.
[[nodiscard]] std::shared_ptr<ZKImage> barImage(std::string_view name);

} // namespace lumavex
