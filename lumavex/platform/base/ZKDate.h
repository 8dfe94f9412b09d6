#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

/// A moment in time, apart from any calendar or zone.
struct ZKDate {
    static constexpr std::string_view recordName = "ZKDate";
    double secondsSince1970 = 0;

    [[nodiscard]] static ZKDate now();
    /// From the Gregorian calendar, in a zone that is `zoneSeconds` east of Greenwich.
    [[nodiscard]] static ZKDate withComponents(
        int year, int month, int day, int hour = 0, int minute = 0, double second = 0, int zoneSeconds = 0);
    /// Reads ISO 8601, from a bare year up to "2024-02-29T13:05:09.5+01:00". No zone means Greenwich.
    [[nodiscard]] static std::optional<ZKDate> fromString(std::string_view text);

    /// Such as "2024-02-29T12:05:09Z".
    [[nodiscard]] std::string iso8601() const;

    auto operator<=>(const ZKDate&) const = default;
};

} // namespace lumavex
