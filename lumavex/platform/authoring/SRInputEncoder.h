#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

/// Sound that breaks for less than this plays on, as movie files have it.
inline const TLTime shortestBreakInSound = TLTimeMake(1, 10);

/// Encodes what a writer input with settings is given: pictures with an encoder of pictures, sound of
/// any kind, decoded first, with an encoder of sound. One thread at a time.
class SRInputEncoder {
public:
    /// Throws `ZKException` for settings that no encoder of ours takes.
    [[nodiscard]] static std::unique_ptr<SRInputEncoder> make(std::string_view mediaType, const Dictionary& settings);
    virtual ~SRInputEncoder() = default;

    /// Appends to `encoded` what the encoder gives, in decode order.
    virtual bool encode(const TLSampleBuffer& buffer, std::int32_t timescale, std::vector<TLSampleBuffer>& encoded,
        std::shared_ptr<ZKError>* error)
        = 0;
    virtual bool finish(std::vector<TLSampleBuffer>& encoded, std::shared_ptr<ZKError>* error) = 0;
};

} // namespace lumavex
