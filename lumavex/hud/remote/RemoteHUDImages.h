#pragma once

#include <lumavex/platform/base/Geometry.h>

#include <optional>
#include <string_view>

namespace lumavex {

class DWContext;

/// The images of the remote indicator, drawn as vectors: "RemoteHUD-Play", "RemoteHUD-Pause", "RemoteHUD-FF-1" to
/// "-3", "RemoteHUD-RW-1" to "-3", and the backdrops "RemoteHUD-FF-BG" and "RemoteHUD-RW-BG". The size in which each
/// is designed, whose shape it keeps; nothing for an unknown name.
[[nodiscard]] std::optional<DWSize> remoteHUDImageSize(std::string_view name);
/// Draws the image to fill the rectangle. Nothing for an unknown name.
void drawRemoteHUDImage(DWContext& context, std::string_view name, const DWRect& rect);

/// A closed pill whose round ends follow the rectangle's height.
void add_pillbox_path(DWContext& context, const DWRect& rect);
/// The largest rectangle of the size's shape centred in the rectangle, grown to whole device pixels.
[[nodiscard]] DWRect integral_rect_with_aspect_ratio_for_rect(
    const DWContext& context, DWSize size, const DWRect& rect);

} // namespace lumavex
