/*
 * Turns status codes and the library's own error codes into ZKError objects with localized texts.
 * A status is looked up in captureStatuses, and if a range holds it, it becomes an own code with
 * the status kept as the underlying error. lv_localizedErrorWithDomain then finds that code in
 * errorTexts, whose row names the string-table keys and the function that takes the format
 * arguments from userInfo. The caller's entries are merged in after the texts are made. A status
 * outside the ranges stays a plain error in the status domain.
 */
#include <lumavex/core/LVError.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/TimeOfDay.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>

#include <algorithm>
#include <filesystem>

namespace lumavex {
namespace {

/// The format arguments of an error's two texts.
struct Details {
    // The order of the elements must match the order of the placeholders in the localized text.
    Array description;
    Array suggestion;
};

Value displayName(const Value& device)
{
    constexpr std::string_view nameKey = "localizedDisplayName";
    auto object = device.objectValue();
    // The key is looked up first, so an object without it isn't asked for a value. Such an object,
    // or a value that isn't an object, is returned unchanged.
    return object && object->keyTable().findKey(nameKey) ? object->valueForKey(nameKey) : device;
}

std::string durationText(LVTime time)
{
    // A time without a positive scale has no length in seconds, and an indefinite one has no parts
    // to show.
    if (time.timeScale <= 0 || LVTimeIsIndefinite(time))
        return "0:00";
    TimeOfDay parts(time);
    // The largest nonzero unit sets the form, and the units after it get two digits: 65 seconds
    // read 1:05, 3725 seconds 1:02:05, and a day more 1:01:02:05. Hundredths appear only when
    // there are some, so 65.5 seconds read 1:05.50.
    std::string text = formatString("%lld:%02lld", parts.minutes, parts.seconds);
    if (parts.days > 0)
        text = formatString("%lld:%02lld:%02lld:%02lld", parts.days, parts.hours, parts.minutes, parts.seconds);
    else if (parts.hours > 0)
        text = formatString("%lld:%02lld:%02lld", parts.hours, parts.minutes, parts.seconds);
    return parts.hundredths == 0 ? text : text + formatString(".%02lld", parts.hundredths);
}

Details noDetails(const Dictionary&) { return {}; }
Details underlyingError(const Dictionary& userInfo) { return {{}, {userInfo[ZKUnderlyingErrorKey]}}; }

Details device(const Dictionary& userInfo)
{
    Value name = displayName(userInfo[LVErrorDeviceKey]);
    return {{name}, {name}};
}

Details bothDevices(const Dictionary& userInfo)
{
    Value excluding = displayName(userInfo[LVErrorExcludingDeviceKey]);
    // The description takes both names, the affected device first; the suggestion takes only the
    // device that excludes it.
    return {{displayName(userInfo[LVErrorDeviceKey]), excluding}, {excluding}};
}

Details fileAndVolume(const Dictionary& userInfo)
{
    auto url = userInfo[ZKURLErrorKey].as<ZKURL>();
    // The URL goes before the plain path entry, which is read only when there is no URL.
    std::string path = url ? url->path() : userInfo[ZKFilePathErrorKey].stringValue();
    Value volume = volumeNameForPath(path);
    return {{std::filesystem::path(path).filename().string(), volume}, {volume}};
}

Details duration(const Dictionary& userInfo)
{
    Value text = durationText(LVTimeValue(userInfo[LVErrorTimeKey]));
    return {{text}, {text}};
}

Details fileSize(const Dictionary& userInfo)
{
    std::uint64_t size = userInfo[LVErrorFileSizeKey].unsignedValue();
    return {{localizedDataSizeString(size, false)}, {localizedDataSizeString(size, true)}};
}

/// Where the texts of one code are in the string table, and what fills them in.
struct ErrorTexts {
    LVErrorCode code;
    std::string_view name;
    // The suffix of the second text's key. Whether it is the reason or the suggestion, the text is
    // stored as the recovery suggestion.
    std::string_view secondSuffix;
    Details (*details)(const Dictionary& userInfo) = noDetails;
};

constexpr std::string_view reason = "_FailureReason";
constexpr std::string_view suggestion = "_RecoverySuggestion";

// Both incompatible codes borrow the texts of LVErrorInvalidInputsOrOutputs. Rows without a
// function use noDetails, so their texts get no arguments.
constexpr ErrorTexts errorTexts[] = {
    {LVErrorUnknown, "LVErrorUnknown", reason, underlyingError},
    {LVErrorIncompatibleInput, "LVErrorInvalidInputsOrOutputs", reason},
    {LVErrorIncompatibleOutput, "LVErrorInvalidInputsOrOutputs", reason},
    {LVErrorInvalidInputsOrOutputs, "LVErrorInvalidInputsOrOutputs", reason},
    {LVErrorDeviceAlreadyUsedbyAnotherSession, "LVErrorDeviceAlreadyUsedbyAnotherSession", suggestion, device},
    {LVErrorNoDataCaptured, "LVErrorNoDataCaptured", suggestion},
    {LVErrorSessionConfigurationChanged, "LVErrorSessionConfigurationChanged", suggestion},
    {LVErrorDiskFull, "LVErrorDiskFull", suggestion, fileAndVolume},
    {LVErrorDeviceWasDisconnected, "LVErrorDeviceWasDisconnected", suggestion, device},
    {LVErrorMediaChanged, "LVErrorMediaChanged", reason},
    {LVErrorMaximumDurationReached, "LVErrorMaximumDurationReached", reason, duration},
    {LVErrorMaximumFileSizeReached, "LVErrorMaximumFileSizeReached", reason, fileSize},
    {LVErrorMediaDiscontinuity, "LVErrorMediaDiscontinuity", suggestion},
    {LVErrorMaximumNumberOfSamplesForFileFormatReached, "LVErrorMaximumNumberOfSamplesForFileFormatReached",
        suggestion},
    {LVErrorDeviceNotConnected, "LVErrorDeviceNotConnected", suggestion, device},
    {LVErrorDeviceInUseByAnotherApplication, "LVErrorDeviceInUseByAnotherApplication", suggestion, device},
    {LVErrorDeviceExcludedByAnotherDevice, "LVErrorDeviceExcludedByAnotherDevice", suggestion, bothDevices},
    {LVErrorNoDisplayConnected, "LVErrorNoDisplayConnected", suggestion},
};

// Both ends are included. The status −67420 meets its own row and becomes a discontinuity, while
// −67440 fits only the wide last row and becomes LVErrorInvalidInputsOrOutputs. A new exception
// within that wide range has to stand before it.
struct CaptureStatuses {
    Errstat first;
    Errstat last;
    LVErrorCode code;
};

/// The first range that holds a status decides; the last one takes what the others leave of it.
constexpr CaptureStatuses captureStatuses[] = {
    {-67451, -67451, LVErrorMediaDiscontinuity},
    {-67430, -67430, LVErrorMediaDiscontinuity},
    {-67422, -67422, LVErrorMediaDiscontinuity},
    {-67420, -67420, LVErrorMediaDiscontinuity},
    {-67406, -67406, LVErrorMediaDiscontinuity},
    {-67450, -67447, LVErrorUnknown},
    {-67415, -67415, LVErrorUnknown},
    {-67411, -67411, LVErrorUnknown},
    {-67431, -67431, LVErrorNoDataCaptured},
    {-67421, -67421, LVErrorNoDataCaptured},
    {-67405, -67405, LVErrorNoDataCaptured},
    {-67419, -67418, LVErrorDeviceNotConnected},
    {-536870185, -536870185, LVErrorDeviceNotConnected},
    {-67410, -67410, LVErrorDiskFull},
    {-67395, -67395, LVErrorNoDisplayConnected},
    {-67456, -67407, LVErrorInvalidInputsOrOutputs},
};

Dictionary textsOfOwnCode(std::int64_t code, const Dictionary& userInfo)
{
    const auto* texts = std::ranges::find(errorTexts, code, &ErrorTexts::code);
    // An unlisted code gets no texts, so its error carries only the caller's entries.
    if (texts == std::end(errorTexts))
        return {};
    // Without a device there is no name to fill in, so separate texts are used, with keys that end
    // like LVErrorDeviceNotConnected_UnknownDevice_Description. This happens when a status maps to
    // that code and the caller gave no device.
    bool lacksDevice = code == LVErrorDeviceNotConnected && !userInfo.contains(LVErrorDeviceKey);
    auto text = [&](std::string_view suffix, const Array& arguments) {
        auto key
            = formatString("%@_%@%@%@", LumavexErrorDomain, texts->name, lacksDevice ? "_UnknownDevice" : "", suffix);
        return formatValues(LVLocalizedStringFromKey(key), arguments);
    };
    Details details = texts->details(userInfo);
    return {{ZKLocalizedDescriptionKey, text("_Description", details.description)},
        {ZKLocalizedRecoverySuggestionErrorKey, text(texts->secondSuffix, details.suggestion)}};
}

Dictionary textsOfStatus(std::int64_t status)
{
    auto text = LVLocalizedStringFromErrorCode(status);
    if (!text)
        return {};
    // The description is the general one for an unknown error, and the status's own text takes the
    // place of the suggestion.
    return {{ZKLocalizedDescriptionKey, LVLocalizedStringFromKey("LumavexErrorDomain_LVErrorUnknown_Description")},
        {ZKLocalizedRecoverySuggestionErrorKey, *text}};
}

} // namespace

std::string LVDescriptionOfErrstat(Errstat status)
{
    std::string text = LVLocalizedStringFromErrorCode(status).value_or("Something went wrong.");
    // The full stop moves behind the status, as in "Something went wrong (status −50)."
    if (text.ends_with('.'))
        text.pop_back();
    return formatString("%s (status %d).", text, std::int32_t(status));
}

std::shared_ptr<ZKError> LVErrorFromErrstat(Errstat status)
{
    if (status == noErr)
        return nullptr;
    return ZKError::errorWithDomain(
        ZKErrstatErrorDomain, status, {{ZKLocalizedDescriptionKey, LVLocalizedStringFromErrorCode(status)}});
}

std::shared_ptr<ZKError> lv_localizedErrorWithDomain(
    std::string_view domain, std::int64_t code, const Dictionary& userInfo)
{
    // Stays empty for a domain other than these two, so such errors get no texts here.
    Dictionary entries;
    if (domain == LumavexErrorDomain)
        entries = textsOfOwnCode(code, userInfo);
    else if (domain == ZKErrstatErrorDomain)
        entries = textsOfStatus(code);
    entries.merge(userInfo);
    return ZKError::errorWithDomain(domain, code, std::move(entries));
}

std::shared_ptr<ZKError> lv_localizedErrorWithUnderlyingErrstat(Errstat status, Dictionary userInfo)
{
    const auto* mapped = std::ranges::find_if(
        captureStatuses, [status](const auto& range) { return range.first <= status && status <= range.last; });
    // No range holds noErr, so it ends up here too and gives null.
    if (mapped == std::end(captureStatuses))
        return LVErrorFromErrstat(status);
    // An underlying error from the caller is kept. The entry must be set before the texts are
    // made, because the suggestion for LVErrorUnknown is filled in from it.
    if (!userInfo.contains(ZKUnderlyingErrorKey))
        userInfo.set(ZKUnderlyingErrorKey, ZKError::errorWithDomain(ZKErrstatErrorDomain, status));
    return lv_localizedErrorWithDomain(LumavexErrorDomain, mapped->code, userInfo);
}

std::shared_ptr<ZKError> lv_localizedUnknownErrorWithUnderlyingErrstat(Errstat status)
{
    return lv_localizedErrorWithUnderlyingErrstat(status, {});
}

// Leaves the given error as it is and makes a new one with the same domain and code. Existing
// texts aren't formatted again, so adding a device here doesn't put its name into them.
std::shared_ptr<ZKError> lv_errorByAddingUserInfoEntriesFromDictionary(const ZKError& error, const Dictionary& entries)
{
    Dictionary userInfo = error.userInfo();
    userInfo.merge(entries);
    return ZKError::errorWithDomain(error.domain(), error.code(), std::move(userInfo));
}

} // namespace lumavex
