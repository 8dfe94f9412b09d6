#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

// How buffers of uncompressed media look as they travel through a graph: a picture is a sample
// with an image buffer and no bytes, described by its pixel format as subtype; sound is interleaved
// 32-bit floats.

[[nodiscard]] TLFormatDescriptionRef pictureFormat(int width, int height, PixelFormat format);
[[nodiscard]] TLSampleBuffer pictureBuffer(PXPixelBufferRef pixels, TLTime time, TLTime duration);
/// A picture's pixels, laid over a sample's bytes when the sample is uncompressed and they fit.
[[nodiscard]] PXPixelBufferRef picturePixels(const TLSampleBuffer& sample);

[[nodiscard]] TLFormatDescriptionRef floatSoundFormat(double sampleRate, std::uint32_t channels);
[[nodiscard]] TLSampleBuffer soundBuffer(const AudioFrames& frames);
/// The frames of uncompressed sound, whatever its layout of integers or floats; nothing for other samples.
[[nodiscard]] std::optional<AudioFrames> soundFrames(const TLSampleBuffer& sample);

/// Seconds on the host clock as a presentation time.
[[nodiscard]] TLTime hostTimeAsMediaTime(HostTime hostTime);

} // namespace lumavex
