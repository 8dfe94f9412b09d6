#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

class DWContext;

/// A boolean, true at first: whether text that isn't forced is shown.
inline constexpr std::string_view kTextRendererPropertyKey_DoDisplay = "DoDisplay";
/// Of the custom renderers: an object of the renderer's `Callback` class.
inline constexpr std::string_view kTextRendererPropertyKey_RenderCallback = "RenderCallback";

/// The kind of renderer that hands the drawing to a callback. Kind 0 draws by itself.
inline constexpr Tetrakind kTextRendererKind_Custom = fourCC("rcbk");

inline constexpr Errstat errUnknownProperty = -2195;

/// A function in a form that a property can hold.
template <class... Arguments>
using TextRenderCallback = Boxed<std::function<void(Arguments...)>>;

/// Draws timed text, subtitles or captions, into a graphics context. One thread at a time may use it.
class TextRendererBase {
public:
    using Factory = std::function<std::unique_ptr<TextRendererBase>()>;

    virtual ~TextRendererBase() = default;

    /// Replaces any factory that has the same three codes. Any thread may call this and the next.
    static void RegisterRendererFactory(Tetrakind mediaType, Tetrakind format, Tetrakind kind, Factory factory);
    /// Null when no factory has these codes.
    [[nodiscard]] static std::unique_ptr<TextRendererBase> CreateTextRenderer(
        Tetrakind mediaType, Tetrakind format, Tetrakind kind);

    [[nodiscard]] std::int64_t GetCurrentTime() const { return _currentTime; }
    void SetCurrentTime(std::int64_t time) { _currentTime = time; }
    /// 0 for a renderer that has no use for the time.
    [[nodiscard]] virtual std::uint32_t GetTimeScale() const { return 0; }

    /// Skips those that it refuses.
    void SetProperties(const Dictionary& properties);
    virtual Errstat SetProperty(std::string_view key, const Value& value);
    void SetTrackDimensions(float width, float height) { _trackSize = {width, height}; }

    /// Whether rendering now would give another picture than it last did.
    [[nodiscard]] virtual bool IsDisplayDirty() const = 0;
    /// The context's y grows downwards. Only callbacks are told of `secondRect`, which may be null.
    virtual Errstat Render(DWContext& context, const DWRect& rect, const DWRect* secondRect) = 0;

protected:
    [[nodiscard]] bool doesDisplay() const { return _doesDisplay; }
    [[nodiscard]] DWSize trackSize() const { return _trackSize; }

private:
    bool _doesDisplay = true;
    std::int64_t _currentTime = 0;
    DWSize _trackSize;
};

} // namespace lumavex
