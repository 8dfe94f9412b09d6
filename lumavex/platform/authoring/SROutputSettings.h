#pragma once

#include <lumavex/platform/base/FourCharCode.h>

#include <string_view>

namespace lumavex {

// Settings of reader outputs and writer inputs. They are a Dictionary; a reader output or writer
// input without settings passes the stored samples through as they are.

// Sound.
/// The format as a four-character code, in an unsigned number: "lpcm" or "aac ".
inline constexpr std::string_view SRFormatIDKey = "SRFormatIDKey";
/// A real number, in hertz. Unset, a reader keeps the source's rate and a writer the input's.
inline constexpr std::string_view SRSampleRateKey = "SRSampleRateKey";
inline constexpr std::string_view SRNumberOfChannelsKey = "SRNumberOfChannelsKey";
/// Data: a channel-layout record (tag, bitmap, count of descriptions, then the descriptions, each
/// field 32 bits in the machine's order).
inline constexpr std::string_view SRChannelLayoutKey = "SRChannelLayoutKey";
/// Bits per second of compressed sound.
inline constexpr std::string_view SREncoderBitRateKey = "SREncoderBitRateKey";
/// Of linear PCM: 16, 24 or 32 bits; floats or integers; which byte order. Unset, a reader gives
/// 32-bit floats in the machine's order and a writer stores 16-bit little-endian integers.
inline constexpr std::string_view SRLinearPCMBitDepthKey = "SRLinearPCMBitDepthKey";
inline constexpr std::string_view SRLinearPCMIsFloatKey = "SRLinearPCMIsFloatKey";
inline constexpr std::string_view SRLinearPCMIsBigEndianKey = "SRLinearPCMIsBigEndianKey";

inline constexpr Tetrakind SRAudioFormatLinearPCM = fourCC("lpcm");
inline constexpr Tetrakind SRAudioFormatAAC = fourCC("aac ");

// Pictures.
/// A string, one of the codecs below.
inline constexpr std::string_view SRVideoCodecKey = "SRVideoCodecKey";
inline constexpr std::string_view SRVideoCodecH264 = "avc1";
/// The intra-frame editing codec, 10-bit 4:2:2.
inline constexpr std::string_view SRVideoCodecOrvaneMastrel422 = "apch";
/// The same codec at 4:4:4 with an alpha channel, which it keeps.
inline constexpr std::string_view SRVideoCodecOrvaneMastrel4444 = "ap4h";
inline constexpr std::string_view SRVideoCodecJPEG = "jpeg";
/// Integers. Unset, a writer input takes the size of the first picture.
inline constexpr std::string_view SRVideoWidthKey = "SRVideoWidthKey";
inline constexpr std::string_view SRVideoHeightKey = "SRVideoHeightKey";
/// A Dictionary of the encoder's compression properties (`kCXCompressionPropertyKey_...`).
inline constexpr std::string_view SRVideoCompressionPropertiesKey = "SRVideoCompressionPropertiesKey";
/// A Dictionary of the three keys below, whose values are the strings that follow them.
inline constexpr std::string_view SRVideoColorPropertiesKey = "SRVideoColorPropertiesKey";
inline constexpr std::string_view SRVideoColorPrimariesKey = "SRVideoColorPrimariesKey";
inline constexpr std::string_view SRVideoTransferFunctionKey = "SRVideoTransferFunctionKey";
inline constexpr std::string_view SRVideoYCbCrMatrixKey = "SRVideoYCbCrMatrixKey";
inline constexpr std::string_view SRVideoColorPrimaries_ITU_R_709_2 = "ITU_R_709_2";
inline constexpr std::string_view SRVideoColorPrimaries_SMPTE_C = "SMPTE_C";
inline constexpr std::string_view SRVideoTransferFunction_ITU_R_709_2 = "ITU_R_709_2";
inline constexpr std::string_view SRVideoTransferFunction_UseGamma = "UseGamma";
inline constexpr std::string_view SRVideoYCbCrMatrix_ITU_R_709_2 = "ITU_R_709_2";
inline constexpr std::string_view SRVideoYCbCrMatrix_ITU_R_601_4 = "ITU_R_601_4";
/// Of a reader output for pictures: the pixel format, a four-character code in an unsigned
/// number. Unset, pictures come in a format of the decoder's choosing.
inline constexpr std::string_view SRPixelBufferPixelFormatTypeKey = "SRPixelBufferPixelFormatTypeKey";

} // namespace lumavex
