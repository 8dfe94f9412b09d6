/*
 * Converts between seconds since 1970 and calendar fields. Parsing eats the text from left to
 * right, field by field, then checks the fields together and passes them to `withComponents`.
 */
#include <lumavex/platform/base/ZKDate.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/Text.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <fmt/format.h>

namespace lumavex {

ZKDate ZKDate::now()
{
    return {std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()};
}

ZKDate ZKDate::withComponents(int year, int month, int day, int hour, int minute, double second, int zoneSeconds)
{
    // `tm` counts months from 0 and years from 1900. `timegm` carries excess over, so hour 24
    // becomes midnight of the next day.
    std::tm fields {.tm_min = minute, .tm_hour = hour, .tm_mday = day, .tm_mon = month - 1, .tm_year = year - 1900};
    return {double(timegm(&fields)) + second - zoneSeconds};
}

std::optional<ZKDate> ZKDate::fromString(std::string_view text)
{
    text = trimmed(text);
    // A fixed number of digits after one of some separators, or else `absent`.
    auto field = [&text](std::string_view separators, std::size_t length, int absent) {
        auto rest = text.substr(!text.empty() && separators.find(text[0]) != text.npos);
        unsigned number = 0;
        // A field that doesn't match leaves the text untouched, separator included, so malformed
        // input is still there for the final check for leftovers.
        if (rest.size() < length
            || std::from_chars(rest.begin(), rest.begin() + length, number).ptr != rest.begin() + length)
            return absent;
        text = rest.substr(length);
        return int(number);
    };
    int year = field("", 4, -1);
    int month = field("-", 2, 1);
    int day = field("-", 2, 1);
    int hour = field("T ", 2, 0);
    int minute = field(":", 2, 0);
    double second = field(":", 2, 0);
    if (double fraction = 0; text.starts_with('.')) {
        text.remove_prefix(
            std::from_chars(text.data(), text.data() + text.size(), fraction, std::chars_format::fixed).ptr
            - text.data());
        second += fraction;
    }
    text = trimmed(text, " Z");
    // Read before `field` drops the sign, and applied to the minutes as well: "-03:30" gives
    // -(10800 + 1800) = -12600 seconds.
    int zoneSign = text.starts_with('-') ? -1 : 1;
    int zoneHours = field("+-", 2, 0);
    int zoneSeconds = zoneSign * (zoneHours * 3600 + field(":", 2, 0) * 60);
    bool isRealDay = (std::chrono::year(year) / month / day).ok();
    // Seconds may reach 60, for a leap second.
    if (year < 0 || !text.empty() || !isRealDay || hour > 24 || minute > 59 || second >= 61)
        return std::nullopt;
    return withComponents(year, month, day, hour, minute, second, zoneSeconds);
}

std::string ZKDate::iso8601() const
{
    // Rounds down before 1970 too: -0.5 gives 23:59:59 on the last day of 1969, where a plain cast
    // would give 1970.
    auto seconds = saturatingCast<std::time_t>(std::floor(secondsSince1970));
    std::tm fields {};
    gmtime_r(&seconds, &fields);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", fields.tm_year + 1900L, fields.tm_mon + 1,
        fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

} // namespace lumavex
