#pragma once

#include <lumavex/platform/base/FourCharCode.h>

namespace lumavex {

inline constexpr std::string_view LVMediaTypeVideo = "vide";
inline constexpr std::string_view LVMediaTypeSound = "soun";
inline constexpr std::string_view LVMediaTypeText = "text";
inline constexpr std::string_view LVMediaTypeBase = "gnrc";
inline constexpr std::string_view LVMediaTypeMPEG = "MPEG";
inline constexpr std::string_view LVMediaTypeMusic = "musi";
inline constexpr std::string_view LVMediaTypeTimeCode = "tmcd";
inline constexpr std::string_view LVMediaTypeSprite = "sprt";
inline constexpr std::string_view LVMediaTypeFlash = "flsh";
inline constexpr std::string_view LVMediaTypeMovie = "moov";
inline constexpr std::string_view LVMediaTypeTween = "twen";
inline constexpr std::string_view LVMediaType3D = "qd3d";
inline constexpr std::string_view LVMediaTypeSkin = "skin";
inline constexpr std::string_view LVMediaTypeLVVR = "lvvr";
inline constexpr std::string_view LVMediaTypeHint = "hint";
inline constexpr std::string_view LVMediaTypeStream = "strm";
inline constexpr std::string_view LVMediaTypeMuxed = "muxx";
inline constexpr std::string_view LVMediaTypeUnknown = "unkw";
inline constexpr std::string_view LVMediaTypeMorivaComposer = "mrz ";
inline constexpr std::string_view LVMediaTypeSubtitle = "sbtl";
inline constexpr std::string_view LVMediaTypeClosedCaption = "clcp";

/// The code's characters, without leading zero bytes and up to the next zero byte; a code with a control
/// character among them is its number in hexadecimal, such as "0x01027A7A", as messages show it.
[[nodiscard]] std::string LVStringForTetrakind(Tetrakind code);
/// The code of up to four characters, or the one that a hexadecimal "0x…" of eight digits gives. A character
/// that the 8-bit Roman encoding lacks becomes zero, as do those after it.
[[nodiscard]] Tetrakind LVTetrakindForString(std::string_view text);
/// The `LVMediaType…` constant that covers a media handler's code, or else the code's own text.
[[nodiscard]] std::string LVMediaTypeStringForTetrakind(Tetrakind code);

} // namespace lumavex
