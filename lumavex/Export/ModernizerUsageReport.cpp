#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerUsageReport.h>

#include <lumavex/platform/base/Diagrelay.h>

#include <algorithm>

namespace lumavex {

std::int64_t durationForUsageReport(std::int64_t seconds)
{
    // Kept in integers: the place of the second digit is 10 to the power of ceil(log10 seconds) - 2,
    // and ceil(log10 seconds) is the count of the digits of seconds - 1.
    if (seconds <= 100)
        return std::max<std::int64_t>(seconds, 0);
    std::int64_t place = 1;
    for (std::int64_t rest = (seconds - 1) / 100; rest > 0; rest /= 10)
        place *= 10;
    return (seconds + place / 2) / place * place;
}

void br_log_lvmodernizer_modernization(const std::shared_ptr<ZKError>& error, std::int64_t durationInSeconds,
    bool succeeded, const std::optional<std::string>& videoCodec)
{
    std::string errorCode;
    if (!succeeded)
        errorCode
            = (error ? error : LVMovieModernizerLocalizedError(LVMovieModernizerErrorUnknown))->localizedDescription();
    constexpr int reportLevel = 5;
    diagrelayLogKeysSkippingNulls(LVModernizerUsageReportDomain, reportLevel,
        {{"error_code", errorCode}, {"movie_duration", std::to_string(durationForUsageReport(durationInSeconds))},
            {"result", succeeded ? "pass" : "fail"}, {"video_codec", videoCodec.value_or("NONE")}});
}

} // namespace lumavex
