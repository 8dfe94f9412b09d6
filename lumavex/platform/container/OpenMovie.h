#pragma once

#include <lumavex/platform/container/Composition.h>

namespace lumavex {

struct OpenOptions {
    /// Asked before anything that the movie refers to is opened: the files of a reference movie, the
    /// parts of a playlist. It is kept, and may be called on any thread. Unset, it allows nothing.
    std::function<bool(const ZKURL& reference)> allowsReference;
    NetworkOptions network;
    /// Whether a movie file's references by alias record, as older files make them, are followed
    /// (as `allowsReference` allows). When not, their tracks are unresolved.
    bool followsAliasRecords = true;
};

struct OpenedMovie {
    /// What `container` is for the ISO base media family.
    static constexpr std::string_view movieFile = "mov";

    Composition composition;
    std::shared_ptr<const ByteSource> source;
    /// A short name, such as "mov", "matroska" (WebM too), "avi", "mpeg", "mpegts", "ogg", "mp3", "wav" or "hls".
    std::string container;
    /// A movie file's major brand; 0 when it declares none.
    Tetrakind brand = 0;
    /// A stream with no known end. Its tracks have a nominal duration of a week.
    bool isLive = false;
    /// Sources that the movie refers to but that are missing or not allowed. Their tracks are there,
    /// but their samples can't be read.
    std::vector<std::shared_ptr<const ByteSource>> unresolved;
};

/// Opens any container, which it tells by its contents. Of a movie file it reads only the index; of
/// other containers, only enough to know the streams. A file that is cut short gives the samples
/// that it has.
[[nodiscard]] std::optional<OpenedMovie> openMovie(std::shared_ptr<const ByteSource> source,
    const OpenOptions& options = {}, std::shared_ptr<ZKError>* error = nullptr);
[[nodiscard]] std::optional<OpenedMovie> openMovie(
    const ZKURL& url, const OpenOptions& options = {}, std::shared_ptr<ZKError>* error = nullptr);

} // namespace lumavex
