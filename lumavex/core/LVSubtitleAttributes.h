#pragma once

#include <string_view>

namespace lumavex {

// The attributes of the styled text that a movie posts its subtitles in.

inline constexpr std::string_view kLVSubtitleAttributeHorizontalJustificationKey = "horizontal-justification";
inline constexpr std::string_view kLVSubtitleAttributeVerticalJustificationKey = "vertical-justification";
inline constexpr std::string_view kLVSubtitleAttributeFaceStyleBoldKey = "face-style-bold";
inline constexpr std::string_view kLVSubtitleAttributeFaceStyleItalicKey = "face-style-italic";
inline constexpr std::string_view kLVSubtitleAttributeFaceStyleUnderlineKey = "face-style-underline";
inline constexpr std::string_view kLVSubtitleAttributeFontSizeKey = "font-size";
/// An array of font names.
inline constexpr std::string_view kLVSubtitleAttributeFontListKey = "font-list";
inline constexpr std::string_view kLVSubtitleAttributeTextWrapKey = "text-wrap";
/// True of a subtitle that is shown also when subtitles are switched off.
inline constexpr std::string_view kLVSubtitleAttributeForcedKey = "forced";
inline constexpr std::string_view kLVSubtitleAttributeDisplayTextVerticallyKey = "display-text-vertically";
/// True of text that is to be placed by its text box.
inline constexpr std::string_view kLVSubtitleAttributeObeyFormattingKey = "obey";
/// A dictionary that holds the box's top edge, measured down from the top of the track.
inline constexpr std::string_view kLVSubtitleAttributeTextBoxKey = "text-box";
inline constexpr std::string_view kLVSubtitleAttributeBoxTopKey = "box-top";

/// A dictionary of the four components below, each from 0 to 255.
inline constexpr std::string_view kLVSubtitleAttributeTextColorKey = "text-color";
inline constexpr std::string_view kLVSubtitleAttributeColorRedComponentKey = "color-red";
inline constexpr std::string_view kLVSubtitleAttributeColorGreenComponentKey = "color-green";
inline constexpr std::string_view kLVSubtitleAttributeColorBlueComponentKey = "color-blue";
inline constexpr std::string_view kLVSubtitleAttributeColorAlphaComponentKey = "color-alpha";

} // namespace lumavex
