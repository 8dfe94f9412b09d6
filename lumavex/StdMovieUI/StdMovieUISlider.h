#pragma once

#include <lumavex/StdMovieUI/StdMovieUISliderCell.h>
#include <lumavex/platform/ui/ZKSlider.h>

namespace lumavex {

/// The time slider of the controller bar. It pauses the movie while the user holds it and plays it again after,
/// and keeps the controller's playhead timer off it meanwhile. Its superview is the bar.
class StdMovieUISlider final : public ZKSlider {
public:
    /// The origin goes to whole points.
    explicit StdMovieUISlider(const DWRect& frame = {});

    [[nodiscard]] StdMovieUISliderCell& sliderCell() const { return cellAs<StdMovieUISliderCell>(); }
    [[nodiscard]] bool isInView() const { return superview() != nullptr; }
    [[nodiscard]] double minValue() const override { return 0; }

    // These are the cell's.
    void setEditable(bool isEditable) { sliderCell().setEditable(isEditable); }
    void deselect() { sliderCell().deselect(); }
    bool acknowledgeSelectionChange() { return sliderCell().acknowledgeSelectionChange(); }
    void setLoadedPercentage(double fraction) { sliderCell().setLoadedPercentage(fraction); }
    [[nodiscard]] double loadedPercentage() const { return sliderCell().loadedPercentage(); }
    bool gotoNext() { return sliderCell().gotoNext(); }
    bool gotoPrevious() { return sliderCell().gotoPrevious(); }
    void setSelectionStart(double start, double duration) { sliderCell().setSelectionStart(start, start + duration); }
    /// Start and duration.
    [[nodiscard]] std::pair<double, double> getSelectionStart() const;

    void mouseDown(const ZKEvent& event) override;
    void scrollWheel(const ZKEvent& event) override;
};

} // namespace lumavex
