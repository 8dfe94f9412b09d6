#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/media/TLBlockBuffer.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

class PXImageBuffer;

/// One sample of any medium, or a run of sound: coded bytes or a decoded picture, with its times.
/// A value; copies share the bytes.
struct TLSampleBuffer {
    TLFormatDescriptionRef format;
    TLBlockBuffer data;
    std::shared_ptr<PXImageBuffer> imageBuffer;

    TLTime presentationTime;
    TLTime decodeTime;
    /// Of all the samples together.
    TLTime duration;
    /// Frames for uncompressed sound, packets for other sound.
    std::size_t sampleCount = 1;
    /// Whether decoding can start here.
    bool isSync = true;
    /// For sound whose packets vary in size.
    std::vector<AudioStreamPacketDescription> packetDescriptions;
    Dictionary attachments;
};

} // namespace lumavex
