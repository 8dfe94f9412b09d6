/*
 * Draws a movie's frames on request through a context renderer, whose new image notification is
 * passed on under this class's own name.
 */
#include <lumavex/RenderingViews/LVVideoRendererNetloomOnly.h>

#include <lumavex/platform/graphics/ZKGraphicsContext.h>
#include <lumavex/render/LVDWContextRenderer.h>

namespace lumavex {

LVVideoRendererNetloomOnly::LVVideoRendererNetloomOnly()
    : MovieConsumerLink(std::make_shared<LVDWContextRenderer>(),
          LVDWContextRendererNewImageDidBecomeAvailableNotification,
          LVVideoRendererNetloomOnlyNewImageAvailableNotification)
{
    // The run loop is that of the constructing thread, so the choice of thread is made by whoever
    // creates the object.
    consumer<LVDWContextRenderer>().scheduleInRunLoop(ZKRunLoop::currentRunLoop(), ZKRunLoopCommonModes);
}

void LVVideoRendererNetloomOnly::drawInRect(const DWRect& rect)
{
    if (const ZKGraphicsContext* context = ZKGraphicsContext::currentContext())
        consumer<LVDWContextRenderer>().renderWithFrame(rect, context->graphicsPort());
}

void LVVideoRendererNetloomOnly::consumerDidLeaveMovie() { consumer<LVDWContextRenderer>().clear(); }

} // namespace lumavex
