/*
 * Feeds caption commands to a renderer and asks for display when its picture has changed. Each
 * command first brings the renderer's time up to date, then is carried out, then triggers a
 * refresh. While rows are rolling up, a one-shot timer repeats the time update and the refresh.
 */
#include <lumavex/render/OxilCaptionLayer.h>

#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex {
namespace {

constexpr double glideFrameInterval = 1.0 / 30;

} // namespace

OxilCaptionLayer::OxilCaptionLayer(std::shared_ptr<const HostClock> clock)
    : _clock(std::move(clock))
{
    setNeedsDisplayOnBoundsChange(true);
}

OxilCaptionLayer::~OxilCaptionLayer()
{
    if (_glideTimer)
        _glideTimer->invalidate();
}

void OxilCaptionLayer::processCaptionCommand(std::uint32_t command, const Data& data)
{
    updateTime();
    _renderer.carryOut(OxilCaptionCommand(command), OxilCaptionCommandData::fromBytes(data.bytes()));
    refresh();
}

void OxilCaptionLayer::drawInContext(DWContext& context)
{
    const DWContext::SavedState saved(context);
    if (!contentsAreFlipped())
        context.flipCTM(bounds());
    // Drawing has nobody to tell: captions that can't be drawn are simply not seen.
    std::ignore = _renderer.Render(context, bounds(), nullptr);
}

void OxilCaptionLayer::updateTime()
{
    _renderer.SetCurrentTime(std::int64_t(secondsFromHostTicks(_clock->now()) * CEA608Renderer::timeScale));
}

void OxilCaptionLayer::refresh()
{
    if (_renderer.IsDisplayDirty())
        setNeedsDisplay();
    // A pending timer will refresh anyway, so a second is not started.
    if (_renderer.RollUpCompletedPercentage() == 1 || _glideTimer)
        return;
    _glideTimer = ZKTimer::timerWithTimeInterval(glideFrameInterval, false, weakly(this, [](OxilCaptionLayer& layer) {
        // Cleared before refresh(), which would otherwise take the fired timer for a pending one
        // and stop the glide halfway.
        layer._glideTimer = nullptr;
        layer.updateTime();
        layer.refresh();
    }));
    ZKRunLoop::currentRunLoop()->add(_glideTimer, ZKRunLoopCommonModes);
}

} // namespace lumavex
