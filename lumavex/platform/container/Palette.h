#pragma once

#include <lumavex/platform/base/ByteReader.h>

namespace lumavex {

/// Reads a video description's colour table, from its identifier on, as 0xAARRGGBB entries. It is the
/// standard one for the depth unless the description has its own, and empty for direct colour.
[[nodiscard]] std::vector<std::uint32_t> readPalette(int depth, ByteReader& fields);

} // namespace lumavex
