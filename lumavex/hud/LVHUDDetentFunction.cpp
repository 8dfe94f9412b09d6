/*
 * Maps pointer travel to an output that pauses at detents, and back. Each detent passed uses up
 * one magnitude of input, so the ranges of later detents start that much further on.
 */
#include <lumavex/hud/LVHUDDetentFunction.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

LVHUDDetentFunction::LVHUDDetentFunction(std::vector<double> detents, double detentMagnitude)
    : _sortedDetents(std::move(detents))
    , _detentMagnitude(detentMagnitude)
{
    // Sorting needs a consistent order, which NaN would break.
    std::erase_if(_sortedDetents, [](double detent) { return std::isnan(detent); });
    std::ranges::sort(_sortedDetents);
}

double LVHUDDetentFunction::outputValueAtInputValue(double input, bool* isInDetent, std::size_t* indexOfDetent) const
{
    std::size_t index = 0;
    bool sticks = false;
    for (std::size_t i = 0; i < _sortedDetents.size() && !sticks; ++i) {
        // With detents 10 and 20 and a magnitude of 5, inputs from 10 to just under 15 give 10, 17
        // gives 12, and 25 to just under 30 give 20.
        const double travel = input - (_sortedDetents[i] + double(i) * _detentMagnitude);
        sticks = travel >= 0 && travel < _detentMagnitude;
        if (travel >= 0)
            index = sticks ? i : index + 1;
    }
    if (isInDetent)
        *isInDetent = sticks;
    if (indexOfDetent)
        *indexOfDetent = index;
    return sticks ? _sortedDetents[index] : input - double(index) * _detentMagnitude;
}

double LVHUDDetentFunction::inputValueAtOutputValue(double output) const
{
    // A detent counts itself as passed, so in that example 10 maps back to 15.
    const auto passed = std::ranges::count_if(_sortedDetents, [&](double detent) { return output >= detent; });
    return output + double(passed) * _detentMagnitude;
}

} // namespace lumavex
