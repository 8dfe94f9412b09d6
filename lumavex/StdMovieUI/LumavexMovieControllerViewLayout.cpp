/*
 * Decides which controls fit a given width and where each one stands. The thresholds from
 * computeMinimumWidths rise from one control to the next, and layoutControls compares the width
 * with them to place and add what fits. It removes nothing, so whatever no longer fits must leave
 * the bar first: setFrameSize sees to that through _adjustForShrinkage and _adjustForGrowth,
 * relayoutControls by taking controls out before it starts over. Whether a control shows is read
 * from its superview through isInBar; no flag records it.
 */
#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>

#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUICustomMenuButton.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>

// The bar lays itself out from the left (volume, play or pause) and from the right (grow box, custom menu, chapter
// pop-up, step buttons); the middle control takes what is left. Each control shows only from a width at which it
// leaves the middle 27 points, and only origins are set: every button keeps its own size.

namespace lumavex {
namespace {

/// What the middle control needs, and what the chapter pop-up leaves beside it.
constexpr double middleRoom = 27;

double widthOf(const std::shared_ptr<ZKView>& view) { return view ? view->frame().width() : 0; }

void AdjustOriginBy(const std::shared_ptr<ZKView>& view, double delta)
{
    if (view && delta != 0)
        view->setFrameOrigin({view->frame().minX() + delta, view->frame().minY()});
}

void AdjustWidthBy(const std::shared_ptr<ZKView>& view, double delta)
{
    if (view && delta != 0)
        view->setFrameSize({view->frame().width() + delta, view->frame().height()});
}

} // namespace

bool LumavexMovieControllerView::isInBar(const std::shared_ptr<ZKView>& control) const
{
    // False for null too, so code that goes on to use a control after a negative answer must test
    // for null itself.
    return control && control->superview() == this;
}

void LumavexMovieControllerView::addToBar(const std::shared_ptr<ZKView>& control)
{
    if (control && !isInBar(control))
        addSubview(control);
}

void LumavexMovieControllerView::removeFromBar(const std::shared_ptr<ZKView>& control)
{
    // Takes the control out of whatever view holds it, not just this bar. The redraw is left to
    // the setNeedsDisplay at the end of layoutControls.
    if (control && control->superview())
        control->removeFromSuperviewWithoutNeedingDisplay();
}

// Each threshold builds on the one before and an unwanted control adds 0, so they never fall from
// the first to the last; the nested tests in the adjust methods rest on that order. With
// play/pause, volume and both step buttons 20 wide each, a pop-up of 60 and no custom menu or grow
// box, they come to 20, 40, 67, 107 and 194.
void LumavexMovieControllerView::computeMinimumWidths()
{
    _minWidthForUI = widthOf(_playOrPauseButton) + (_customDesired ? widthOf(_customMenuButton) : 0)
        + (_growDesired ? widthOf(_growButton) : 0);
    _minWidthForVolumeButton = _minWidthForUI + (_volumeDesired ? widthOf(_volumeButton) : 0);
    _minWidthForSlider = _minWidthForVolumeButton + middleRoom;
    _minWidthForFwdRevButtons
        = _minWidthForSlider + (_steppersDesired ? widthOf(_reverseButton) + widthOf(_forwardButton) : 0);
    // The second middleRoom means that at this width the middle still has 54 points, not 27.
    _minWidthForChapter
        = _minWidthForFwdRevButtons + middleRoom + (_chapterDesired && _chapterPopup ? widthOf(_chapterPopup) : 0);
}

void LumavexMovieControllerView::layoutControls()
{
    computeMinimumWidths();
    const DWRect bounds = this->bounds();
    const double width = bounds.width();
    const double y = bounds.minY();
    auto place = [&](const std::shared_ptr<ZKView>& control, double x) {
        control->setFrameOrigin({x, y});
        addToBar(control);
    };

    double x = bounds.minX();
    if (_volumeDesired && width >= _minWidthForVolumeButton) {
        place(_volumeButton, x);
        x += widthOf(_volumeButton);
    }
    place(_playOrPauseButton, x);
    const double left = x + widthOf(_playOrPauseButton);

    double right = bounds.maxX();
    // Subtracting before placing makes the new right edge the control's own origin: in a bar 300
    // wide, a grow box of 15 goes to 285, and the next control ends there.
    if (_growDesired)
        place(_growButton, right -= widthOf(_growButton));
    if (_customDesired)
        place(_customMenuButton, right -= widthOf(_customMenuButton));
    if (_chapterDesired && _chapterPopup && width >= _minWidthForChapter)
        place(_chapterPopup, right -= widthOf(_chapterPopup));
    if (_steppersDesired && width >= _minWidthForFwdRevButtons) {
        place(_forwardButton, right -= widthOf(_forwardButton));
        place(_reverseButton, right -= widthOf(_reverseButton));
    }

    const auto& middle = width >= _minWidthForSlider ? _barWidget : std::static_pointer_cast<ZKView>(_fillerImage);
    middle->setFrame({left, y, right - left, defaultHeight()});
    addToBar(middle);

    // Comes after the middle has its frame, because the slider's width decides how many points a
    // second takes.
    updateResolution();
    setNeedsDisplay();
}

void LumavexMovieControllerView::relayoutControls()
{
    removeFromBar(_playOrPauseButton);
    if (isInBar(_chapterPopup))
        removeFromBar(_chapterPopup);
    // The forward button stands for the pair: both step buttons are added and removed together, so
    // one test answers for both.
    if (isInBar(_forwardButton)) {
        removeFromBar(_reverseButton);
        removeFromBar(_forwardButton);
    }
    if (isInBar(_barWidget))
        removeFromBar(_movieSlider);
    for (const std::shared_ptr<ZKView>& control :
        {std::static_pointer_cast<ZKView>(_volumeButton), std::static_pointer_cast<ZKView>(_fillerImage),
            std::static_pointer_cast<ZKView>(_growButton), std::static_pointer_cast<ZKView>(_customMenuButton)}) {
        if (isInBar(control))
            removeFromBar(control);
    }
    layoutControls();
}

// The adjust methods run before the size changes and compare with the thresholds of the last
// layout. The frames they set are provisional, as layoutControls places every shown control again.
// An unchanged width skips them but still lays the bar out.
void LumavexMovieControllerView::setFrameSize(DWSize size)
{
    const double old = frame().width();
    if (size.width < old)
        _adjustForShrinkage(size.width);
    else if (size.width > old)
        _adjustForGrowth(size.width);
    ZKView::setFrameSize({std::max(_minWidthForUI, size.width), size.height});
    layoutControls();
}

void LumavexMovieControllerView::_adjustForShrinkage(double width)
{
    bool removedChapter = false;
    bool removedSteppers = false;
    if (width < _minWidthForChapter) {
        if (isInBar(_chapterPopup)) {
            removeFromBar(_chapterPopup);
            removedChapter = true;
        }
        if (width < _minWidthForFwdRevButtons) {
            if (isInBar(_forwardButton)) {
                removeFromBar(_forwardButton);
                removeFromBar(_reverseButton);
                removedSteppers = true;
            }
            if (width < _minWidthForSlider) {
                if (isInBar(_barWidget)) {
                    removeFromBar(_barWidget);
                    _fillerImage->setFrame(_barWidget->frame());
                    addToBar(_fillerImage);
                }
                if (width < _minWidthForVolumeButton && isInBar(_volumeButton)) {
                    removeFromBar(_volumeButton);
                    // Play/pause moves to the left end and the filler grows into the gap with its
                    // right edge unmoved: with both buttons 20 wide, a filler at 40 that is 25
                    // wide becomes one at 20 that is 45 wide, ending at 65 either way.
                    _playOrPauseButton->setFrameOrigin({0, _playOrPauseButton->frame().minY()});
                    if (isInBar(_fillerImage)) {
                        _fillerImage->setFrameOrigin({widthOf(_playOrPauseButton), _fillerImage->frame().minY()});
                        AdjustWidthBy(_fillerImage, widthOf(_volumeButton));
                    }
                }
            }
        }
    }
    // The middle widens over the room the dropped controls held. If only the pop-up went, the step
    // buttons slide right by its width.
    if (isInBar(_barWidget)) {
        const double delta = (removedSteppers ? widthOf(_forwardButton) + widthOf(_reverseButton) : 0)
            + (removedChapter ? widthOf(_chapterPopup) : 0);
        if (removedChapter && isInBar(_forwardButton)) {
            AdjustOriginBy(_forwardButton, widthOf(_chapterPopup));
            AdjustOriginBy(_reverseButton, widthOf(_chapterPopup));
        }
        AdjustWidthBy(_barWidget, delta);
    }
    updateResolution();
}

void LumavexMovieControllerView::_adjustForGrowth(double width)
{
    // Below this threshold no control can come back.
    if (width < _minWidthForVolumeButton)
        return;
    if (_volumeDesired && !isInBar(_volumeButton)) {
        addToBar(_volumeButton);
        _playOrPauseButton->setFrameOrigin({widthOf(_volumeButton), _playOrPauseButton->frame().minY()});
        if (isInBar(_fillerImage)) {
            _fillerImage->setFrameOrigin(
                {widthOf(_volumeButton) + widthOf(_playOrPauseButton), _fillerImage->frame().minY()});
            AdjustWidthBy(_fillerImage, -widthOf(_volumeButton));
        }
    }
    if (width >= _minWidthForSlider) {
        if (!isInBar(_barWidget)) {
            removeFromBar(_fillerImage);
            const DWPoint play = _playOrPauseButton->frame().origin;
            const double left = play.x + widthOf(_playOrPauseButton);
            // Step buttons and pop-up are not subtracted here; each takes its room from the middle
            // further down, when it is added.
            _barWidget->setFrame({left, play.y,
                width - left - (_growDesired ? widthOf(_growButton) : 0)
                    - (_customDesired ? widthOf(_customMenuButton) : 0),
                defaultHeight()});
            addToBar(_barWidget);
        }
        if (width >= _minWidthForFwdRevButtons) {
            if (_steppersDesired && !isInBar(_forwardButton)) {
                AdjustWidthBy(_barWidget, -(widthOf(_forwardButton) + widthOf(_reverseButton)));
                const DWRect middle = _barWidget->frame();
                _reverseButton->setFrameOrigin({middle.maxX(), middle.minY()});
                _forwardButton->setFrameOrigin({middle.maxX() + widthOf(_reverseButton), middle.minY()});
                addToBar(_forwardButton);
                addToBar(_reverseButton);
            }
            if (width >= _minWidthForChapter && _chapterDesired && _chapterPopup && !isInBar(_chapterPopup)) {
                // Narrowing the middle and moving the step buttons left by the same width keeps
                // them touching and opens the gap for the pop-up, which follows the middle
                // directly when there are no step buttons.
                AdjustWidthBy(_barWidget, -widthOf(_chapterPopup));
                AdjustOriginBy(_forwardButton, -widthOf(_chapterPopup));
                AdjustOriginBy(_reverseButton, -widthOf(_chapterPopup));
                const DWRect after = isInBar(_forwardButton) ? _forwardButton->frame() : _barWidget->frame();
                _chapterPopup->setFrameOrigin({after.maxX(), after.minY()});
                addToBar(_chapterPopup);
            }
        }
    }
    updateResolution();
}

} // namespace lumavex
