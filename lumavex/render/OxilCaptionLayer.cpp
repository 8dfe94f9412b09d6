#include <lumavex/render/OxilCaptionLayer.h>

#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/oxil/OxilCaptionCommand.h>

namespace lumavex {
namespace {

constexpr double glideFrameInterval = 1.0 / 30;

CaptionStyle styleOf(const OxilCaptionCommandData& data)
{
    // By OxilCaptionCommandData::Color.
    constexpr std::optional<DWColor> colors[] = {std::nullopt, DWColor {1, 1, 1}, DWColor {0, 1, 0}, DWColor {0, 0, 1},
        DWColor {0, 1, 1}, DWColor {1, 0, 0}, DWColor {1, 1, 0}, DWColor {1, 0, 1}};
    return {.textColor = data.color < std::size(colors) ? colors[data.color] : std::nullopt,
        .underline = data.isUnderlined ? CaptionStyle::On : CaptionStyle::Off,
        .italic = data.isItalic ? CaptionStyle::On : CaptionStyle::Off,
        .flash = CaptionStyle::Off};
}

void carryOut(CEA608Renderer& renderer, OxilCaptionCommand command, const OxilCaptionCommandData& data)
{
    const CaptionStyle style = styleOf(data);
    switch (command) {
        using enum OxilCaptionCommand;
    case ResumeCaptionLoading:
        return renderer.ResumeCaptionLoading(data.channel);
    case RollUpCaptions:
        return renderer.RollUpCaptions(data.channel, data.count);
    case ResumeDirectCaptioning:
        return renderer.ResumeDirectCaptioning(data.channel);
    case EndOfCaption:
        return renderer.EndOfCaption(data.channel);
    case Character:
        return renderer.Character(data.channel, data.character, data.isTransparent);
    case Backspace:
        return renderer.Backspace(data.channel);
    case CarriageReturn:
        return renderer.CarriageReturn(data.channel);
    case DeleteToEndOfRow:
        return renderer.DeleteToEndOfRow(data.channel);
    case PreambleAddressCode:
        return renderer.PreambleAddressCode(data.channel, data.row, &style, data.count);
    case MidRowCode:
        return renderer.MidRowCode(data.channel, &style);
    case TabOffset:
        return renderer.TabOffset(data.channel, data.count);
    case FlashOn:
        return renderer.FlashOn(data.channel);
    case EraseDisplayedMemory:
        return renderer.EraseDisplayedMemory(data.channel);
    case EraseNonDisplayedMemory:
        return renderer.EraseNonDisplayedMemory(data.channel);
    case TextRestart:
        return renderer.TextRestart(data.channel);
    case TextDisplay:
        return renderer.TextDisplay(data.channel);
    case InvalidData:
        // Naming the channel makes the captions go even when the last command was for the other one.
        renderer.EraseDisplayedMemory(CEA608Renderer::selectedChannel);
        return renderer.InvalidData();
    }
}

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
    carryOut(_renderer, OxilCaptionCommand(command), OxilCaptionCommandData::fromBytes(data.bytes()));
    refresh();
}

void OxilCaptionLayer::drawInContext(DWContext& context)
{
    const DWContext::SavedState saved(context);
    if (!contentsAreFlipped())
        context.flipCTM(bounds());
    _renderer.Render(context, bounds(), nullptr);
}

void OxilCaptionLayer::updateTime()
{
    _renderer.SetCurrentTime(std::int64_t(secondsFromHostTicks(_clock->now()) * CEA608Renderer::timeScale));
}

void OxilCaptionLayer::refresh()
{
    if (_renderer.IsDisplayDirty())
        setNeedsDisplay();
    if (_renderer.RollUpCompletedPercentage() == 1 || _glideTimer)
        return;
    _glideTimer = ZKTimer::timerWithTimeInterval(glideFrameInterval, false, weakly(this, [](OxilCaptionLayer& layer) {
        layer._glideTimer = nullptr;
        layer.updateTime();
        layer.refresh();
    }));
    ZKRunLoop::currentRunLoop()->add(_glideTimer, ZKRunLoopCommonModes);
}

} // namespace lumavex
