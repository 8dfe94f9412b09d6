/*
 * Tells a surface renderer where its view lies in the window and whether it is to be seen.
 * Entering a window registers the observers and sends a first geometry. Window moves and resizes,
 * display changes and renewed graphics states then lead back to _updateGeometry. Leaving drops the
 * observers and the window number before the next window is joined, so observers of two windows
 * never mix.
 */
#include <lumavex/RenderingViews/LVSurfaceRendererView.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/render/LVDisplayList.h>

namespace lumavex {

LVSurfaceRendererView::LVSurfaceRendererView(const DWRect& frame)
    : ZKView(frame)
{
    _renderer->setConnectionID(ZKApp().contextID());
    _renderer->setVisible(true);
}

void LVSurfaceRendererView::viewWillMoveToWindow(ZKWindow*)
{
    _observations.clear();
    _renderer->setWindowID(0);
}

void LVSurfaceRendererView::viewDidMoveToWindow()
{
    if (!window())
        return;
    auto observe = [this](std::string_view name, const ZKObject* sender, auto handle) {
        _observations.push_back(ZKNotificationCenter::defaultCenter().addObserver(name, sender, weakly(this, handle)));
    };
    observe(ZKWindowDidMoveNotification, window(), &LVSurfaceRendererView::windowChangedFrame);
    observe(ZKWindowDidResizeNotification, window(), &LVSurfaceRendererView::windowChangedFrame);
    observe(ZKWindowDidChangeWindowNumber, window(), &LVSurfaceRendererView::_updateGeometry);
    observe(LVSurfaceRendererWillRelocateSurfacesNotification, _renderer.get(),
        &LVSurfaceRendererView::rendererWillRelocateSurfaces);

    // Any number of display changes lead to one update.
    const auto update = std::make_shared<SignalledSource>(weakly(this, &LVSurfaceRendererView::_updateGeometry));
    ZKRunLoop::mainRunLoop()->add(update, ZKRunLoopCommonModes);
    // Kept among the subscriptions so that clearing them invalidates the source too.
    _observations.emplace_back([update] { update->invalidate(); });
    _observations.push_back(ZKNotificationCenter::defaultCenter().addObserver(
        LVDisplayConfigurationChangedNotification, nullptr, [update](const ZKNotification&) { update->signal(); }));

    _renderer->setVisible(!isHiddenOrHasHiddenAncestor());
    _updateGeometry();
}

void LVSurfaceRendererView::viewDidUnhide()
{
    // In a window that is off screen this changes nothing; windowWillOrderOnScreen shows the
    // picture later.
    if (!window() || window()->isVisible())
        _renderer->setVisible(true);
}

void LVSurfaceRendererView::renewGState()
{
    // Up only during this update, so that rendererWillRelocateSurfaces holds back the screen for
    // relocations that happen within it and no others.
    _inRenewGState = true;
    _updateGeometry();
    _inRenewGState = false;
}

void LVSurfaceRendererView::rendererWillRelocateSurfaces()
{
    if (_inRenewGState)
        window()->disableScreenUpdatesUntilFlush();
}

void LVSurfaceRendererView::windowChangedFrame()
{
    // Updates skipped during a live resize are made up for by viewDidEndLiveResize.
    if (!inLiveResize())
        _updateGeometry();
}

void LVSurfaceRendererView::_updateGeometry()
{
    if (!window())
        return;
    auto fromTopLeft = [this](const DWRect& rect) {
        // Window coordinates run upwards. In a window 600 high, a rectangle from y 100 to y 300
        // gets the top 600 - 300 = 300.
        const DWRect inWindow = convertToView(rect, nullptr);
        return DWRect({inWindow.minX(), window()->frame().height() - inWindow.maxY()}, inWindow.size);
    };
    _renderer->beginConfiguration();
    _renderer->setWindowID(window()->windowNumber());
    _renderer->setContentRect(fromTopLeft(bounds()));
    _renderer->setVisibleRect(fromTopLeft(visibleRect()));
    _renderer->setWindowCoverage(ZKScreen::flipped(window()->frame()));
    _renderer->commitConfiguration();
}

} // namespace lumavex
