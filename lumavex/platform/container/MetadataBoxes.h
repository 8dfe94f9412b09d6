#pragma once

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/Metadata.h>

namespace lumavex {

/// From the user data and metadata boxes among the children of a movie's or a track's box.
[[nodiscard]] Metadata readMetadata(const Box& parent);
void writeMetadata(BoxWriter& writer, const Metadata& metadata);

} // namespace lumavex
