#pragma once

#include <lumavex/platform/media/TLFormatDescription.h>

#include <span>

namespace lumavex {

// An MPEG-4 sound entry that holds another codec, such as MP3 or DTS, has no set-up of the codec's
// own, and its channel and rate fields are whatever the writer put there: usually two channels, so
// a mono MP3 would be taken for stereo. Only the stream knows, so its first packets decide.

/// Whether the format's channels and rate are to be taken from its stream rather than its entry.
[[nodiscard]] bool soundFieldsComeFromStream(const TLFormatDescription& format);

/// Sets the channel count, rate and layout to those that the first of `packets` to decode has.
/// Where none decodes, the format keeps what its entry said.
void takeSoundFieldsFromStream(TLFormatDescription& format, std::span<const Data> packets);

} // namespace lumavex
