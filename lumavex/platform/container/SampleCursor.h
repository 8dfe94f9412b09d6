#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/container/Sample.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

namespace lumavex {

class Media;

/// Walks a media's samples in decode order, from the first. It belongs to one thread at a time, and
/// keeps its media alive.
class SampleCursor {
public:
    virtual ~SampleCursor() = default;

    [[nodiscard]] const Media& media() const { return *_media; }

    /// Goes to where decoding must start in order to present `mediaTime`: a sync sample presented at or
    /// before it, or else the first sample. In a movie file that is the last such sample; in other
    /// containers it may be an earlier one. It clears `error()`.
    virtual void seek(TLTime mediaTime) = 0;
    /// Nothing at the end, or after a failure.
    [[nodiscard]] virtual std::optional<Sample> next() = 0;
    /// The bytes of the sample that `next()` gave last.
    [[nodiscard]] virtual std::optional<Data> data() = 0;
    /// The next sample with its format and bytes, in media time.
    [[nodiscard]] std::optional<TLSampleBuffer> nextBuffer();

    /// Tells a failure from the end.
    [[nodiscard]] const std::shared_ptr<ZKError>& error() const { return _error; }

protected:
    explicit SampleCursor(std::shared_ptr<const Media> media)
        : _media(std::move(media))
    {
    }

    std::shared_ptr<const Media> _media;
    std::shared_ptr<ZKError> _error;
};

} // namespace lumavex
