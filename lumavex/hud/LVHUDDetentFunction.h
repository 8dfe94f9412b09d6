#pragma once

#include <cstddef>
#include <vector>

namespace lumavex {

/// Maps the pointer's position to that of something dragged, which sticks at each detent while the pointer travels
/// on by the detent magnitude. Immutable.
class LVHUDDetentFunction {
public:
    /// The detents may be in any order. NaNs among them are left out.
    explicit LVHUDDetentFunction(std::vector<double> detents = {}, double detentMagnitude = 0);

    /// In ascending order.
    [[nodiscard]] const std::vector<double>& detents() const { return _sortedDetents; }
    [[nodiscard]] double detentMagnitude() const { return _detentMagnitude; }

    /// The index is that of the detent that holds the output, or else of the next one.
    double outputValueAtInputValue(
        double input, bool* isInDetent = nullptr, std::size_t* indexOfDetent = nullptr) const;
    /// For a detent, the input at which it lets go.
    [[nodiscard]] double inputValueAtOutputValue(double output) const;

private:
    std::vector<double> _sortedDetents;
    double _detentMagnitude;
};

} // namespace lumavex
