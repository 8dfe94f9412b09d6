#pragma once

#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

inline constexpr std::string_view LumavexErrorDomain = "LumavexErrorDomain";

/// The codes of `LumavexErrorDomain`.
enum LVErrorCode : std::int64_t {
    LVErrorUnknown = -1,
    LVErrorIncompatibleInput = 1002,
    LVErrorIncompatibleOutput = 1003,
    LVErrorInvalidInputsOrOutputs = 1100,
    LVErrorDeviceAlreadyUsedbyAnotherSession = 1101,
    LVErrorNoDataCaptured = 1200,
    LVErrorSessionConfigurationChanged = 1201,
    LVErrorDiskFull = 1202,
    LVErrorDeviceWasDisconnected = 1203,
    LVErrorMediaChanged = 1204,
    LVErrorMaximumDurationReached = 1205,
    LVErrorMaximumFileSizeReached = 1206,
    LVErrorMediaDiscontinuity = 1207,
    LVErrorMaximumNumberOfSamplesForFileFormatReached = 1208,
    LVErrorDeviceNotConnected = 1300,
    LVErrorDeviceInUseByAnotherApplication = 1301,
    LVErrorDeviceExcludedByAnotherDevice = 1302,
    LVErrorNoDisplayConnected = 1400,
    LVErrorInvalidDestinationFileTypeForExport = 1501,
    LVErrorInvalidSourceForExport = 1502,
    LVErrorExportExecutionFailed = 1503,
    LVErrorExportInsufficientSpace = 1504,
    LVErrorExportNoSuchDirectory = 1505,
    LVErrorExportIOError = 1506,
};

// Keys of an error's user information.

/// The capture device concerned. Texts name it by its key "localizedDisplayName", or else by its description.
inline constexpr std::string_view LVErrorDeviceKey = "LVErrorDeviceKey";
/// The device that keeps it from being opened.
inline constexpr std::string_view LVErrorExcludingDeviceKey = "LVErrorExcludingDeviceKey";
/// An LVTime.
inline constexpr std::string_view LVErrorTimeKey = "LVErrorTimeKey";
/// In bytes.
inline constexpr std::string_view LVErrorFileSizeKey = "LVErrorFileSizeKey";
inline constexpr std::string_view LVErrorCaptureInputKey = "LVErrorCaptureInputKey";
inline constexpr std::string_view LVErrorCaptureOutputKey = "LVErrorCaptureOutputKey";
/// True when the recording was finished in spite of the error, and can be used.
inline constexpr std::string_view LVErrorRecordingSuccesfullyFinishedKey = "LVErrorRecordingSuccesfullyFinishedKey";
inline constexpr std::string_view LVErrorRecordingSuccessfullyFinishedKey = LVErrorRecordingSuccesfullyFinishedKey;
inline constexpr std::string_view LVErrorDiscontinuityFlagsKey = "LVErrorDiscontinuityFlagsKey";

/// A status in words, for a log or a message: its sentence, with the number after it.
[[nodiscard]] std::string LVDescriptionOfErrstat(Errstat status);

/// An error of the status domain, described if the status has a text. Null for 0.
[[nodiscard]] std::shared_ptr<ZKError> LVErrorFromErrstat(Errstat status);

/// An error with the description and recovery suggestion of its code, which take their details from
/// `userInfo`. The entries of `userInfo` go over those texts.
[[nodiscard]] std::shared_ptr<ZKError> lv_localizedErrorWithDomain(
    std::string_view domain, std::int64_t code, const Dictionary& userInfo = {});
/// The error of our own domain that a capture status stands for, with the status as its underlying
/// error. Any other status gives `LVErrorFromErrstat`.
[[nodiscard]] std::shared_ptr<ZKError> lv_localizedErrorWithUnderlyingErrstat(Errstat status, Dictionary userInfo);
[[nodiscard]] std::shared_ptr<ZKError> lv_localizedUnknownErrorWithUnderlyingErrstat(Errstat status);
/// A copy, in which `entries` go over the error's own.
[[nodiscard]] std::shared_ptr<ZKError> lv_errorByAddingUserInfoEntriesFromDictionary(
    const ZKError& error, const Dictionary& entries);

} // namespace lumavex
