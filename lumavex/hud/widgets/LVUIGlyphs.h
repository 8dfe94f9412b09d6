#pragma once

#include <lumavex/platform/graphics/DWLayer.h>

namespace lumavex {

/// One of the glyphs of LVUIKeys.h, in black and sharp at any size. It is loaded once, and shared by all threads.
/// Null for an unknown name, or when its resource can't be read.
[[nodiscard]] std::shared_ptr<const DWLayer> LVUICopyImageWithName(std::string_view name);

} // namespace lumavex
