/*
 * Keeps the tree of views consistent and archives it. Inserting, replacing and removing all end in
 * `moveTo`, which changes the superview, window and layers between the notices sent before and
 * after. Hiding has its own path, but both report a change in effective visibility through
 * `tellOfHiding`. Decoding rebuilds a view through the ordinary setters and `addSubview`, so it
 * keeps the same rules.
 */
#include <lumavex/platform/ui/ZKView.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/ui/ZKButton.h>
#include <lumavex/platform/ui/ZKClipView.h>
#include <lumavex/platform/ui/ZKImageView.h>
#include <lumavex/platform/ui/ZKPopUpButton.h>
#include <lumavex/platform/ui/ZKSlider.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

ZKView::ZKView(const DWRect& frame)
    : _frame(frame)
{
}

ZKView::~ZKView()
{
    for (const auto& subview : _subviews) {
        // Someone else may still hold the subview, so its raw pointer to this view is cleared
        // before it dangles.
        subview->_superview = nullptr;
        subview->forEachView([](ZKView& view) { view.placeLayer(); });
    }
}

const KeyTable& ZKView::keyTable() const
{
    static const KeyTable table(&ZKResponder::keyTable(),
        {key(ZKHiddenBinding, &ZKView::isHidden, &ZKView::setHidden), key("frame", &ZKView::frame, &ZKView::setFrame),
            key("bounds", &ZKView::bounds)});
    return table;
}

bool ZKView::isDescendantOf(const ZKView* view) const
{
    return this == view || (_superview && _superview->isDescendantOf(view));
}

void ZKView::forEachView(const std::function<void(ZKView&)>& visit)
{
    visit(*this);
    // Walks a copy, so `visit` may add or remove subviews. One removed meanwhile is still alive
    // and still visited.
    for (const auto& subview : std::vector(_subviews))
        subview->forEachView(visit);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy keeps the view while its window lets it go
void ZKView::insertSubview(std::shared_ptr<ZKView> view, std::size_t index)
{
    if (!view)
        return;
    // Tested before anything changes, so a refused view stays where it was. A cycle would make the
    // recursive walks endless.
    if (isDescendantOf(view.get()))
        throw ZKException(ZKInvalidArgumentException, "A view can't be a subview of itself.");
    // A view with a window but no superview is the window's content view, so the window has to
    // give it up first.
    if (view->_window && !view->_superview)
        view->_window->setContentView(nullptr);
    // Marks the place it leaves, while the old superview is still known; `moveTo` marks the new
    // one.
    view->invalidatePlaceInSuperview();
    view->moveTo(this, _window, index);
}

void ZKView::replaceSubview(const std::shared_ptr<ZKView>& oldView, const std::shared_ptr<ZKView>& newView)
{
    const auto place = std::ranges::find(_subviews, oldView);
    if (place == _subviews.end() || oldView == newView)
        return;
    // Inserting the new view may let go of the caller's pointer to the old one.
    const auto replaced = oldView; // NOLINT(performance-unnecessary-copy-initialization)
    // Inserting first keeps the place: replacing B with D in A B C gives A D B C, then A D C. If
    // the insertion throws, the old view stays. A null new view just removes the old one.
    insertSubview(newView, place - _subviews.begin());
    replaced->removeFromSuperview();
}

void ZKView::removeFromSuperview()
{
    invalidatePlaceInSuperview();
    removeFromSuperviewWithoutNeedingDisplay();
}

void ZKView::removeFromSuperviewWithoutNeedingDisplay()
{
    // A content view has no superview, so this leaves it in its window.
    if (_superview)
        moveTo(nullptr, nullptr, 0);
}

void ZKView::moveTo(ZKView* superview, ZKWindow* window, std::size_t index)
{
    // Erasing the view from its superview may drop the last other reference to it.
    const auto self = shared(this);
    const bool changesSuperview = superview != _superview;
    const bool changesWindow = window != _window;
    // Has to be read while the old links stand, for the comparison at the end.
    const bool wasHidden = isHiddenOrHasHiddenAncestor();
    if (changesSuperview)
        viewWillMoveToSuperview(superview);
    if (changesWindow)
        forEachView([window](ZKView& view) { view.viewWillMoveToWindow(window); });
    if (changesWindow && _window)
        _window->viewWillLeave(*this);

    // Erased before it is inserted, so the index counts the remaining siblings: moving A to 1 in A
    // B C gives B A C.
    if (_superview)
        std::erase(_superview->_subviews, self);
    _superview = superview;
    if (superview)
        superview->_subviews.insert(
            superview->_subviews.begin() + std::ptrdiff_t(std::min(index, superview->_subviews.size())), self);
    forEachView([window](ZKView& view) {
        view._window = window;
        if (view._layer)
            view._layer->removeFromSuperlayer();
    });
    updateLayerBacking();
    invalidatePlaceInSuperview();

    // These notices wait until the whole subtree has its new links. A move within one window sends
    // `renewGState` instead of the window notice.
    if (changesSuperview)
        viewDidMoveToSuperview();
    if (changesWindow)
        forEachView(&ZKView::viewDidMoveToWindow);
    else if (window)
        forEachView(&ZKView::renewGState);
    if (window)
        forEachView(&ZKView::updateTrackingAreas);
    // Leaving a hidden superview for a visible one tells of unhiding, unless the view is hidden
    // itself, as then nothing has changed.
    if (wasHidden != isHiddenOrHasHiddenAncestor())
        tellOfHiding(!wasHidden);
}

bool ZKView::isHiddenOrHasHiddenAncestor() const
{
    return _isHidden || (_superview && _superview->isHiddenOrHasHiddenAncestor());
}

void ZKView::setHidden(bool isHidden)
{
    if (isHidden == _isHidden)
        return;
    const ChangingKey changing(*this, ZKHiddenBinding);
    _isHidden = isHidden;
    if (isHidden && _window)
        _window->viewWillLeave(*this);
    invalidatePlaceInSuperview();
    forEachView(&ZKView::placeLayer);
    // Under a hidden ancestor the view was out of sight already and stays so, and no notice is
    // due.
    if (!_superview || !_superview->isHiddenOrHasHiddenAncestor())
        tellOfHiding(isHidden);
}

void ZKView::tellOfHiding(bool isHidden)
{
    isHidden ? viewDidHide() : viewDidUnhide();
    for (const auto& subview : std::vector(_subviews)) {
        // A subview with its own flag set is hidden either way, and so is all below it.
        if (!subview->_isHidden)
            subview->tellOfHiding(isHidden);
    }
}

void ZKView::encodeWithCoder(ZKCoder& coder) const
{
    coder.encode(_frame, "frame");
    coder.encode(bounds(), "bounds");
    coder.encode(_frameRotation, "frameRotation");
    coder.encode(_autoresizingMask, "autoresizingMask");
    coder.encode(_focusRingType, "focusRingType");
    coder.encode(_isHidden, "hidden");
    coder.encode(_wantsLayer, "wantsLayer");
    auto archived = _subviews;
    std::erase_if(archived, [this](const auto& subview) { return !archivesSubview(*subview); });
    coder.encode(archived, "subviews");
}

bool ZKView::decodeWithCoder(ZKDecoder& coder)
{
    const auto frame = coder.decode("frame").as<DWRect>();
    const auto bounds = coder.decode("bounds").as<DWRect>();
    const double rotation = coder.decode("frameRotation").doubleValue();
    // One sum tests all four numbers, since an infinity or NaN in any of them carries through, and
    // opposite infinities add up to NaN.
    auto isFinite = [](const DWRect& rect) { return std::isfinite(rect.maxX() + rect.maxY()); };
    if (!frame || !bounds || !isFinite(*frame) || !isFinite(*bounds) || !std::isfinite(rotation))
        return false;
    // The frame goes first because the bounds size is kept as a scale against it: a width of 50 in
    // a frame of 100 is 0.5.
    setFrame(*frame);
    setBoundsOrigin(bounds->origin);
    setBoundsSize(bounds->size);
    setFrameRotation(rotation);
    decodeField(coder, _autoresizingMask, "autoresizingMask");
    decodeField(coder, _focusRingType, "focusRingType");
    setHidden(coder.decode("hidden").boolValue());
    // A view that already wants a layer, say from its constructor, keeps it whatever the archive
    // says.
    setWantsLayer(coder.decode("wantsLayer").boolValue() || _wantsLayer);

    const Value subviews = coder.decode("subviews",
        {ArchivedClass::of<ZKView>("ZKView"), ArchivedClass::of<ZKButton>("ZKButton"),
            ArchivedClass::of<ZKClipView>("ZKClipView"), ArchivedClass::of<ZKImageView>("ZKImageView"),
            ArchivedClass::of<ZKPopUpButton>("ZKPopUpButton"), ArchivedClass::of<ZKSlider>("ZKSlider")});
    for (const auto& subview : subviews.to<std::vector<std::shared_ptr<ZKView>>>()) {
        // An archive can refer back to this view or one that holds it. That fails the decoding
        // here, where `addSubview` would throw; subviews added before it remain. A null entry
        // passes, and `addSubview` ignores it.
        if (isDescendantOf(subview.get()))
            return false;
        addSubview(subview);
    }
    return true;
}

std::shared_ptr<ZKView> ZKView::initWithCoder(ZKDecoder& coder) { return decodeNew<ZKView>(coder); }

} // namespace lumavex
