#pragma once

#include <lumavex/render/Tx3gRenderer.h>

namespace lumavex {

/// Hands subtitles to a callback, which draws them.
class SubtitleTx3gCustomRenderer final : public Tx3gRenderer {
public:
    /// Gets the string, and the arguments of `Render`. A null string asks it to erase what it drew.
    using Callback = TextRenderCallback<const ZKAttributedStringRef&, DWContext&, const DWRect&, const DWRect*>;

    [[nodiscard]] static std::unique_ptr<TextRendererBase> CreateRenderer();

    void SetAttributedString(ZKAttributedStringRef string) override;
    /// Refuses a render callback that isn't a `Callback` with `errInvalidArgument`.
    Errstat SetProperty(std::string_view key, const Value& value) override;
    Errstat Render(DWContext& context, const DWRect& rect, const DWRect* secondRect) override;

private:
    std::shared_ptr<Callback> _callback;
    bool _hasDrawn = false;
};

} // namespace lumavex
