#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/graphics/DWColor.h>

namespace lumavex {

/// Colours along a line that runs from location 0 to location 1. Immutable.
class DWGradient final : public ZKObject {
public:
    struct Stop {
        double location = 0;
        DWColor color;
        bool operator==(const Stop&) const = default;
    };

    /// Without a location for each colour, they are evenly spaced.
    explicit DWGradient(const std::vector<DWColor>& colors, const std::vector<double>& locations = {});

    [[nodiscard]] const std::vector<Stop>& stops() const { return _stops; }

private:
    std::vector<Stop> _stops;
};

} // namespace lumavex
