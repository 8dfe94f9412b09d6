/*
 * Small helpers for a modernizing run: they remove files, describe the system and the library, and
 * open movies for reading. They share no state, and failures come back as a null, an empty
 * optional or a status, or are just logged.
 */
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerUtilities.h>

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKBundle.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lumavex {
namespace {

/// A value of the system's os-release file, unquoted.
std::optional<std::string> osReleaseValue(std::string_view key)
{
    // The second path is tried whenever the first can't be read or lacks the key. A file that
    // doesn't open simply yields no lines.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            // The length is checked before the character after the key is read. Requiring "="
            // there keeps NAME from matching a longer key that begins the same way.
            if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=')
                continue;
            std::string value = line.substr(key.size() + 1);
            // NAME="Some OS" gives Some OS. The length check keeps a lone quote from counting as
            // both ends; escapes inside the quotes stay as they are.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

void deleteFileAtURL(const ZKURL* url)
{
    if (!url)
        return;
    std::error_code error;
    const std::string path = url->path();
    // symlink_status doesn't follow links, so a symbolic link is left alone, as is a path with
    // nothing there.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return;
    // A file that vanished since the check makes remove return false without an error, which isn't
    // logged.
    if (!std::filesystem::remove(path, error) && error)
        modernizerTracef(kModernizerTraceAlways, __func__, "Error deleting file %@", path);
}

std::string SRMGetProcessArchitecture() { return "x86_64"; }

std::string SRMGetOSNameAndVersion()
{
    // The version part stays "?", whatever the system says.
    return formatString("%@ v%@", osReleaseValue("NAME").value_or("?"), "?");
}

std::optional<std::string> frameworkBundleVersionString(std::string_view bundleIdentifier)
{
    // Read once, at the first call, and kept for the life of the process.
    static const Dictionary information = ZKBundle::libraryBundle().propertyListNamed("Info");
    if (information["BundleIdentifier"].stringValue() != bundleIdentifier)
        return std::nullopt;
    const Value& version = information["BundleVersion"];
    return version.isString() ? std::optional(version.stringValue()) : std::nullopt;
}

Errstat oxilFormatUtilsCreateFormatReader(
    std::shared_ptr<const ByteSource> stream, std::unique_ptr<OxilFormatReader>* formatReader)
{
    if (!formatReader)
        return errInvalidArgument;
    std::shared_ptr<ZKError> error;
    auto made = OxilFormatReader::create(std::move(stream),
        {{OxilFormatReaderPreferPreciseDurationAndTimingKey, true}, {OxilFormatReaderSupportAliasRecordsKey, true}},
        &error);
    if (!made) {
        // An error that is absent or has code 0 becomes errUnsupported, so a failure can't be
        // returned as success. The caller's pointer is written only when a reader was made.
        Errstat status = error && error->code() != 0 ? Errstat(error->code()) : errUnsupported;
        modernizerTracef(kModernizerTraceAlways, __func__, "Error %d from oxilFormatUtilsCreateFormatReader", status);
        return status;
    }
    *formatReader = std::move(made);
    return noErr;
}

void callSetCompleteUnitCountOnMainThread(const std::shared_ptr<ZKProgress>& progress, std::int64_t count)
{
    if (!progress)
        return;
    DispatchQueue::main()->async([progress, count] { progress->setCompletedUnitCount(count); });
}

std::shared_ptr<SRURLAsset> openTakingTheNameAway(const ZKURL& url, const Dictionary& options)
{
    auto asset = SRURLAsset::URLAssetWithURL(url, options);
    // unlink removes only the name; the data lasts while the file is held open, so opening has to
    // come first.
    if (asset && !asset->error())
        unlink(url.path().c_str());
    return asset;
}

} // namespace lumavex
