/*
 * Passes subtitles to a callback held as a property, and remembers whether the last call handed it
 * a string. That memory lets it ask once for an erase when the subtitle goes away.
 */
#include <lumavex/render/SubtitleTx3gCustomRenderer.h>

namespace lumavex {

std::unique_ptr<TextRendererBase> SubtitleTx3gCustomRenderer::CreateRenderer()
{
    return std::make_unique<SubtitleTx3gCustomRenderer>();
}

void SubtitleTx3gCustomRenderer::SetAttributedString(ZKAttributedStringRef string)
{
    Tx3gRenderer::SetAttributedString(std::move(string));
    if (!shouldShowString())
        setDirty(false);
}

Errstat SubtitleTx3gCustomRenderer::SetProperty(std::string_view key, const Value& value)
{
    if (key != kTextRendererPropertyKey_RenderCallback)
        return Tx3gRenderer::SetProperty(key, value);
    auto callback = value.object<Callback>();
    // A refused value leaves the present callback in place.
    if (!callback)
        return errInvalidArgument;
    _callback = std::move(callback);
    setDirty(true);
    return noErr;
}

Errstat SubtitleTx3gCustomRenderer::Render(DWContext& context, const DWRect& rect, const DWRect* secondRect)
{
    setDirty(false);
    // A copy, for the callback may replace itself.
    const auto callback = _callback;
    if (!callback || !callback->value)
        return noErr;
    const bool shows = shouldShowString();
    // The exchange stands first so that it runs even when nothing is shown. For shown, hidden,
    // hidden the callback gets the string, then null, then no call.
    if (std::exchange(_hasDrawn, shows) || shows)
        callback->value(shows ? string() : nullptr, context, rect, secondRect);
    return noErr;
}

} // namespace lumavex
