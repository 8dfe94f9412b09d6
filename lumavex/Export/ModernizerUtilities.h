#pragma once

#include <lumavex/platform/authoring/OxilFormatReader.h>
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/base/ZKProgress.h>
#include <lumavex/platform/base/ZKURL.h>

namespace lumavex {

/// The library's own identifier, as its information property list gives it.
inline constexpr std::string_view LVLibraryBundleIdentifier = "org.lumavex.lumavex";

/// Removes the file at `url`, if a file (not a folder) is there. A failure is only logged.
void deleteFileAtURL(const ZKURL* url);

/// The processor architecture that the modern file's encoded-by item names.
[[nodiscard]] std::string SRMGetProcessArchitecture();

/// The system's product name followed by " v?": the version is never told.
[[nodiscard]] std::string SRMGetOSNameAndVersion();

/// The version of the loaded library with that identifier; nothing for any other.
[[nodiscard]] std::optional<std::string> frameworkBundleVersionString(std::string_view bundleIdentifier);

/// The engine's own reader of the movie file in `stream`, with exact times; -50 without a place for
/// it, and the reader's status when the file is of a container that the engine doesn't read.
[[nodiscard]] Errstat oxilFormatUtilsCreateFormatReader(
    std::shared_ptr<const ByteSource> stream, std::unique_ptr<OxilFormatReader>* formatReader);

/// Opens a file that the run made for its own use and takes its name away at once: the asset holds
/// it open and reads it to its end, and nothing of it stays however the process ends. Null when it
/// can't be opened, and then the name stays for the run's end to remove.
[[nodiscard]] std::shared_ptr<SRURLAsset> openTakingTheNameAway(const ZKURL& url, const Dictionary& options = {});

/// Sets the count from the main queue, so that observers see the change on the main thread. Returns
/// at once; the progress lives until the count is set.
void callSetCompleteUnitCountOnMainThread(const std::shared_ptr<ZKProgress>& progress, std::int64_t count);

} // namespace lumavex
