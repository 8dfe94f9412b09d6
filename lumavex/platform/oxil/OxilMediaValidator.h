#pragma once

#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>

namespace lumavex {

/// Says whether the engine takes a movie: whether it opens, in a container and with codecs that are
/// modern, and with all that it refers to in reach.
struct OxilMediaValidator {
    struct Verdict {
        Errstat status = noErr;
        /// Why the movie couldn't be opened at all, when that was the trouble.
        std::shared_ptr<ZKError> openingError;
        bool containsStreamingSource = false;
        bool containsProtectedMedia = false;
        /// The movie as it was opened to be judged, when a player may take it as it is: it and all that it refers
        /// to are on this machine. Null otherwise.
        std::shared_ptr<const OpenedMovie> movie;
    };

    SecurityPolicy securityPolicy;
    /// A container is allowed if one of its extensions or MIME types is listed, or both lists are empty.
    /// The container is told by the movie's contents, never by its name.
    std::vector<std::string> allowedFileTypes;
    std::vector<std::string> allowedMIMETypes;

    /// Waits for a server, as long as that keeps answering.
    [[nodiscard]] Verdict validate(const ZKURL& url) const;
};

[[nodiscard]] std::vector<std::string> OxilCopySetOfFormatReaderSupportedFileExtensions();
[[nodiscard]] std::vector<std::string> OxilCopySetOfFormatReaderSupportedMIMETypes();
[[nodiscard]] bool OxilIsFormatDescriptionProtected(const TLFormatDescription& format);
/// Whether the engine opens this container, as the opened movie names it. Only movie files can be
/// modernized into; the others that it opens need no modernizing.
[[nodiscard]] bool OxilIsContainerModern(std::string_view container);
/// Whether the engine plays pictures or sound of this format. Old codecs that a decoder happens to
/// know are not modern: H.263, Cinepak, companded sound and MP3 in the old sound header go to the
/// legacy engine, and the modernizer converts them; the two answer alike because both ask here.
[[nodiscard]] bool OxilIsFormatDescriptionModern(const TLFormatDescription& format);

} // namespace lumavex
