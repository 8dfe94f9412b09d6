#pragma once

#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

/// The domain of the modernizer's usage reports.
inline constexpr std::string_view LVModernizerUsageReportDomain = "org.lumavex.lvmodernizer.modernization";

/// `seconds` to two significant digits, halves away from zero: 1234 gives 1200, 98765 gives 99000.
[[nodiscard]] std::int64_t durationForUsageReport(std::int64_t seconds);

/// Tells the system's diagnostic log how one run went: its error (or the unknown error when a failed
/// run has none), the source's duration, pass or fail, and the source's video codec.
void br_log_lvmodernizer_modernization(const std::shared_ptr<ZKError>& error, std::int64_t durationInSeconds,
    bool succeeded, const std::optional<std::string>& videoCodec);

} // namespace lumavex
