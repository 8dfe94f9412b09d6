/*
 * Redraws the view when its renderer announces a new image: the notification only marks the view
 * as needing display, and the drawing follows in drawRect. The observer needs the renderer as its
 * sender, so _renderer must stay declared before _observation.
 */
#include <lumavex/RenderingViews/LVDWContextRendererView.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex {

LVDWContextRendererView::LVDWContextRendererView(const DWRect& frame)
    : ZKView(frame)
    , _observation(
          ZKNotificationCenter::defaultCenter().addObserver(LVDWContextRendererNewImageDidBecomeAvailableNotification,
              _renderer, [this](const ZKNotification&) { setNeedsDisplay(); }))
{
    _renderer->scheduleInRunLoop(ZKRunLoop::mainRunLoop(), ZKRunLoopCommonModes);
}

} // namespace lumavex
