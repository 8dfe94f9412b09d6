#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/container/Track.h>

namespace lumavex {

/// Where a reader output's buffers come from. One thread at a time.
class SRTrackSampleSource {
public:
    /// What the output's settings ask for: the stored samples, decoded pictures or linear PCM.
    /// Null, with an error, for settings that don't suit the track or a codec we can't decode.
    [[nodiscard]] static std::unique_ptr<SRTrackSampleSource> make(const Track& track, TLTimeRange range,
        const std::optional<Dictionary>& settings, std::shared_ptr<ZKError>* error);
    virtual ~SRTrackSampleSource() = default;

    /// Nothing at the end, or on a failure, which `error` then tells.
    [[nodiscard]] virtual std::optional<TLSampleBuffer> next() = 0;
    [[nodiscard]] const std::shared_ptr<ZKError>& error() const { return _error; }

protected:
    std::shared_ptr<ZKError> _error;
};

} // namespace lumavex
