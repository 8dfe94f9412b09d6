#pragma once

#include <lumavex/movie/MovieTypes.h>

namespace lumavex {

inline constexpr std::string_view LVDataReferenceTypeFile = "alis";
inline constexpr std::string_view LVDataReferenceTypeURL = "url ";

/// Where a movie's data lives: a file, a URL or memory. The legacy engine makes and keeps these, so
/// the functions that make one answer null when it can't be reached.
class LVDataReference : public ZKObject {
public:
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToFile(const std::string& path);
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToURL(const ZKURL& url);
    /// The name and the MIME type are hints at the data's format.
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToData(
        const Data& data, std::string_view name = {}, std::string_view MIMEType = {});

    /// One of the `LVDataReferenceType…` values.
    [[nodiscard]] virtual std::optional<std::string> dataRefType() const = 0;
    [[nodiscard]] virtual std::optional<std::string> referenceFile() const = 0;
    [[nodiscard]] virtual std::optional<ZKURL> referenceURL() const = 0;
};

} // namespace lumavex
