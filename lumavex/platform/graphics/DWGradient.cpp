/*
 * Pairs each colour with its given location, or spreads them evenly when the counts differ: three
 * colours land at 0, 0.5 and 1.
 */
#include <lumavex/platform/graphics/DWGradient.h>

namespace lumavex {

DWGradient::DWGradient(const std::vector<DWColor>& colors, const std::vector<double>& locations)
{
    // A single colour gets spacing 0, which avoids a division by zero and puts it at location 0.
    const double spacing = colors.size() > 1 ? 1.0 / double(colors.size() - 1) : 0;
    for (std::size_t i = 0; i < colors.size(); ++i)
        _stops.push_back({locations.size() == colors.size() ? locations[i] : double(i) * spacing, colors[i]});
}

} // namespace lumavex
