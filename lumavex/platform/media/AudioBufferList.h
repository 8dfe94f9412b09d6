#pragma once

#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

/// The interleaved samples of some channels.
struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    Data mData;
};

/// A run of sound: one buffer, or one for each channel when it isn't interleaved.
struct AudioBufferList {
    static constexpr std::size_t vectorAlignment = 16;

    std::vector<AudioBuffer> mBuffers;

    /// Shares the sample's bytes, unless they are scattered or don't start on a multiple of
    /// `alignment`. Nothing for a sample without sound.
    [[nodiscard]] static std::optional<AudioBufferList> of(const TLSampleBuffer& sample, std::size_t alignment = 1);
};

} // namespace lumavex
