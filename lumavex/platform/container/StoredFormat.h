#pragma once

#include <lumavex/platform/container/MovieFileType.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// How a format, and the samples that have it, are put in a movie file. One that came from a movie
/// file stays byte for byte; for any other, a description is made.
class StoredFormat {
public:
    /// Some codecs state their set-up only in their samples. Without any, `firstSample` is empty.
    StoredFormat(const TLFormatDescription& format, const Data& firstSample, MovieFileType type);

    /// The entry for the sample table.
    [[nodiscard]] const Data& description() const { return _description; }
    /// The sample without a broadcast stream's framing. The coded data is untouched.
    [[nodiscard]] Data stored(const Data& sample) const;

private:
    enum class Framing { None, StartCodes, SoundHeaders };

    Data _description;
    Framing _framing = Framing::None;
};

} // namespace lumavex
