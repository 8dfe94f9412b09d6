/*
 * Cuts each axis of a frame into margin, length and margin, and shares the container's change
 * among those that the mask makes flexible. Both axes use one helper, the vertical one with its
 * mask bits shifted down.
 */
#include <lumavex/platform/compositor/Autoresizing.h>

#include <algorithm>
#include <array>
#include <bit>

namespace lumavex {
namespace {

/// The low three bits of `mask` stand for the margin before, the length and the margin after.
void resize(double& origin, double& length, unsigned mask, double oldTotal, double newTotal)
{
    const std::array lengths {origin, length, oldTotal - origin - length};
    std::array<double, 3> weights {};
    for (int i = 0; i < 3; ++i)
        weights[i] = mask >> i & 1 ? std::max(0.0, lengths[i]) : 0;
    // For origin 10, length 30, a total going from 100 to 190 and mask 6, the weights are 0, 30
    // and 60. The length gains 90 * 30 / 90 = 30, and the margin after gets the other 60
    // implicitly.
    const double sum = weights[0] + weights[1] + weights[2];
    auto change = [&](int i) {
        return mask >> i & 1 ? (newTotal - oldTotal) * (sum > 0 ? weights[i] / sum : 1.0 / std::popcount(mask & 7)) : 0;
    };
    origin += change(0);
    length += change(1);
}

} // namespace

DWRect autoresizedFrame(const DWRect& frame, unsigned mask, DWSize oldContainer, DWSize newContainer)
{
    DWRect result = frame;
    resize(result.origin.x, result.size.width, mask, oldContainer.width, newContainer.width);
    resize(result.origin.y, result.size.height, mask >> 3, oldContainer.height, newContainer.height);
    return result;
}

} // namespace lumavex
