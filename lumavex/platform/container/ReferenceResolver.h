#pragma once

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/OpenMovie.h>

#include <map>
#include <set>

namespace lumavex {

/// Opens what a movie file refers to, each thing once, and only as the caller's policy allows. A
/// file that isn't where it was is also looked for beside the movie.
class ReferenceResolver {
public:
    ReferenceResolver(std::shared_ptr<const ByteSource> movie, const OpenOptions& options);

    /// For an entry of a track's data references. What can't be opened gives an unavailable source.
    [[nodiscard]] std::shared_ptr<const ByteSource> sourceFor(const Box& reference);
    [[nodiscard]] std::shared_ptr<const ByteSource> sourceAt(std::string_view location);
    /// The same for a source of samples, which is refused unless it is a movie or media file.
    [[nodiscard]] std::shared_ptr<const ByteSource> mediaSourceAt(std::string_view location);
    /// One stream of a file that isn't a movie file. If it can't be had, media whose cursors fail.
    [[nodiscard]] MediaRef demuxedMedia(std::string_view location, int stream, Tetrakind type);

    [[nodiscard]] const std::vector<std::shared_ptr<const ByteSource>>& unresolved() const { return _unresolved; }
    /// The size of all that has been opened, and of the movie.
    [[nodiscard]] std::uint64_t byteCount() const { return _byteCount; }

private:
    [[nodiscard]] std::shared_ptr<const ByteSource> giveUpOn(const ZKURL& url, const std::shared_ptr<ZKError>& reason);
    [[nodiscard]] std::shared_ptr<const ByteSource> open(const ZKURL& url, std::shared_ptr<ZKError>* error) const;

    std::shared_ptr<const ByteSource> _movie;
    const OpenOptions& _options;
    std::map<std::string, std::shared_ptr<const ByteSource>, std::less<>> _sources;
    std::map<const ByteSource*, std::vector<MediaRef>> _demuxedMedia;
    std::vector<std::shared_ptr<const ByteSource>> _unresolved;
    /// The sources that were found to hold media.
    std::set<const ByteSource*> _media;
    std::uint64_t _byteCount;
};

/// Opens a URL that was found inside a movie, if the policy allows it.
[[nodiscard]] std::shared_ptr<const ByteSource> openReference(
    const ZKURL& url, const OpenOptions& options, std::shared_ptr<ZKError>* error);

} // namespace lumavex
