#pragma once

#include <lumavex/platform/container/OpenMovie.h>

namespace lumavex {

/// Whether a source that starts with these bytes, at least 8 of them, is of the ISO base media family.
[[nodiscard]] bool beginsMovieFile(Bytes start);
[[nodiscard]] std::optional<OpenedMovie> readMovieFile(
    const std::shared_ptr<const ByteSource>& source, const OpenOptions& options, std::shared_ptr<ZKError>* error);

} // namespace lumavex
