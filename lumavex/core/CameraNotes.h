#pragma once

#include <lumavex/core/SMPTETime.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

// What a tape camera noted about a frame: in the attachments of HDV, or inside the frame for DV.
// Notes that are cut short count as absent.

[[nodiscard]] std::optional<SMPTETime> timeCodeOf(const TLSampleBuffer& sample);
/// To the frame, if the sample's time code tells the frame rate.
[[nodiscard]] std::optional<ZKDate> dateRecordedOf(const TLSampleBuffer& sample);
/// Whether the camera began recording here.
[[nodiscard]] bool startsTake(const TLSampleBuffer& sample);

} // namespace lumavex
