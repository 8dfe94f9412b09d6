#pragma once

#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

// What capture devices attach to their samples.

/// Data: the bytes of a time code.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_SMPTETime = "SMPTETime";
/// A number: when the sample was captured.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_HostTime = "HostTime";
/// Data: an HDV camera's notes on the frame, in its two formats.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_HDV1_PackData = "HDV1PackData";
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_HDV2_VAUX = "HDV2VAUX";
/// A number: the ways in which the sample doesn't follow on from the one before.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_DiscontinuityFlags = "DiscontinuityFlags";

inline constexpr std::uint32_t kTLIOSampleBufferDiscontinuityFlag_TimeStamp = 2;

[[nodiscard]] inline std::uint32_t TLIOSampleBufferGetDiscontinuityFlags(const TLSampleBuffer& sample)
{
    return sample.attachments[kTLIOSampleBufferAttachmentKey_DiscontinuityFlags].to<std::uint32_t>();
}

} // namespace lumavex
