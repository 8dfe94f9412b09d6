#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/container/OpenMovie.h>

namespace lumavex {

/// Option of `OxilFormatReader::create`, boolean: times exact even where that takes a scan.
inline constexpr std::string_view OxilFormatReaderPreferPreciseDurationAndTimingKey
    = "OxilFormatReaderPreferPreciseDurationAndTimingKey";

/// Option of `OxilFormatReader::create`, boolean: references by alias record are followed, as far as
/// the security policy allows. Unset, their tracks are unresolved.
inline constexpr std::string_view OxilFormatReaderSupportAliasRecordsKey = "LVMovie_SupportAliasRecords";

/// The modern engine's own reader of movie files. It exists only for the containers that the
/// engine reads sample by sample, the ISO base media family, and refuses the others (AVI, MPEG,
/// Matroska and the like), which have to be converted another way. References to other files are
/// followed only as the default security policy allows.
class OxilFormatReader {
public:
    /// Null, with an error, for a file that is missing, of another container, or that can't be parsed.
    [[nodiscard]] static std::unique_ptr<OxilFormatReader> create(std::shared_ptr<const ByteSource> stream,
        const Dictionary& options = {}, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::unique_ptr<OxilFormatReader> createForURL(
        const ZKURL& url, const Dictionary& options = {}, std::shared_ptr<ZKError>* error = nullptr);

    [[nodiscard]] const std::shared_ptr<const ByteSource>& stream() const { return _movie.source; }
    [[nodiscard]] const OpenedMovie& movie() const { return _movie; }
    [[nodiscard]] std::size_t trackCount() const { return _movie.composition.tracks.size(); }

    explicit OxilFormatReader(OpenedMovie movie);

private:
    OpenedMovie _movie;
};

} // namespace lumavex
