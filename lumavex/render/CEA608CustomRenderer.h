#pragma once

#include <lumavex/render/CEA608Renderer.h>

#include <bitset>

namespace lumavex {

// The entries of a caption message.

/// "c608".
inline constexpr std::string_view kLVClosedCaptionFormatKey = "format";
/// "cells".
inline constexpr std::string_view kLVClosedCaptionUnitsKey = "units";
/// The whole grid: a dictionary of the four numbers below.
inline constexpr std::string_view kLVClosedCaptionBoundsKey = "bounds";
inline constexpr std::string_view kLVClosedCaptionBounds_TopKey = "top";
inline constexpr std::string_view kLVClosedCaptionBounds_LeftKey = "left";
inline constexpr std::string_view kLVClosedCaptionBounds_HeightKey = "height";
inline constexpr std::string_view kLVClosedCaptionBounds_WidthKey = "width";
/// A dictionary of the column and the row, which count from 1.
inline constexpr std::string_view kLVClosedCaptionLocationKey = "location";
inline constexpr std::string_view kLVClosedCaptionLocation_XKey = "x";
inline constexpr std::string_view kLVClosedCaptionLocation_YKey = "y";
/// A ZKAttributedString with the attributes below: two DWColors, and booleans.
inline constexpr std::string_view kLVClosedCaptionStringKey = "string";

inline constexpr std::string_view kLVClosedCaptionAttributeTextColorKey
    = "KestraneClosedCaptionStringAttributeTextColor";
inline constexpr std::string_view kLVClosedCaptionAttributeBackgroundColorKey
    = "KestraneClosedCaptionStringAttributeBackgroundColor";
inline constexpr std::string_view kLVClosedCaptionAttributeDisplayableKey
    = "KestraneClosedCaptionStringAttributeDisplayable";
inline constexpr std::string_view kLVClosedCaptionAttributeItalicKey = "KestraneClosedCaptionStringAttributeItalic";
inline constexpr std::string_view kLVClosedCaptionAttributeUnderlineKey
    = "KestraneClosedCaptionStringAttributeUnderline";
inline constexpr std::string_view kLVClosedCaptionAttributeFlashKey = "KestraneClosedCaptionStringAttributeFlash";

/// Tells a callback of the rows of the captions that have changed, for it to draw.
class CEA608CustomRenderer final : public CEA608Renderer {
public:
    /// A render is Begin; for each changed row EraseRow if it was drawn, then DrawString for each of its spans; End.
    enum class Message : std::int32_t { Begin, End, EraseRow, DrawString };
    /// The dictionary of End is empty.
    using Callback = TextRenderCallback<Message, const Dictionary&>;

    [[nodiscard]] static std::unique_ptr<TextRendererBase> CreateRenderer();

    /// Refuses a render callback that isn't a `Callback` with `errInvalidArgument`.
    Errstat SetProperty(std::string_view key, const Value& value) override;
    /// Without a callback the changes are kept for when there is one.
    Errstat Render(DWContext& context, const DWRect& rect, const DWRect* secondRect) override;
    /// Has the callback erase the row, if it has drawn it.
    void EraseRow(std::uint8_t row);

private:
    void send(Message message, const Dictionary& entries) const;
    void drawRow(std::uint8_t row);

    std::shared_ptr<Callback> _callback;
    /// By row number.
    std::bitset<CaptionMemory::rowCount + 1> _drawnRows;
};

} // namespace lumavex
