/*
 * Places sublayers by solving their constraints over and over until no frame changes. The passes
 * work on a list of frames that runs parallel to the sublayers, and solved() reads siblings from
 * that list rather than from the layers. The layers themselves are changed only at the end, in a
 * single transaction.
 */
#include <lumavex/platform/compositor/RZConstraintLayoutManager.h>

#include <lumavex/platform/compositor/RZLayer.h>

#include <algorithm>

namespace lumavex {
namespace {

using Attribute = RZConstraint::Attribute;

double valueOf(const DWRect& r, Attribute attribute)
{
    // The entries must keep the order of RZConstraint::Attribute, as must the two groups of four
    // in solved().
    return std::array {
        r.minX(), r.midX(), r.maxX(), r.width(), r.minY(), r.midY(), r.maxY(), r.height()}[int(attribute)];
}

/// What the constraints say about one axis, in the order of the attributes.
struct Axis {
    std::optional<double> min, mid, max, size;

    void solve(double& origin, double& length) const
    {
        // A given size beats the edges, and min beats mid, which beats max. With min 10 and mid 30
        // the length is 2 * 20 = 40; with min 50 and max 20 it would be -30 and becomes 0.
        if (size)
            length = *size;
        else if (min && max)
            length = *max - *min;
        else if (mid && (min || max))
            length = 2 * (min ? *mid - *min : *max - *mid);
        length = std::max(0.0, length);
        if (min || mid || max)
            origin = min ? *min : mid ? *mid - length / 2 : *max - length;
    }
};

DWRect solved(const RZLayer& layer, const RZLayer& parent, const std::vector<DWRect>& frames)
{
    std::array<std::optional<double>, 8> values;
    const auto& siblings = parent.sublayers();
    for (const RZConstraint& constraint : layer.constraints()) {
        const auto sibling = std::ranges::find(siblings, constraint.sourceName, &RZLayer::name);
        const bool isOnParent = constraint.sourceName == RZConstraint::superlayer;
        if (!isOnParent && sibling == siblings.end())
            continue;
        const DWRect source = isOnParent ? parent.bounds() : frames[sibling - siblings.begin()];
        // A later constraint on the same attribute replaces an earlier one.
        values[int(constraint.attribute)]
            = valueOf(source, constraint.sourceAttribute) * constraint.scale + constraint.offset;
    }
    DWRect frame(layer.frame().origin, layer.preferredFrameSize());
    Axis {values[0], values[1], values[2], values[3]}.solve(frame.origin.x, frame.size.width);
    Axis {values[4], values[5], values[6], values[7]}.solve(frame.origin.y, frame.size.height);
    return frame;
}

} // namespace

std::shared_ptr<const RZConstraintLayoutManager> RZConstraintLayoutManager::layoutManager()
{
    return std::make_shared<RZConstraintLayoutManager>();
}

void RZConstraintLayoutManager::layoutSublayersOfLayer(RZLayer& layer) const
{
    const auto& sublayers = layer.sublayers();
    std::vector<DWRect> frames(sublayers.size());
    std::ranges::transform(sublayers, frames.begin(), &RZLayer::frame);

    // Each pass settles at least one more layer, unless the constraints go round in a circle.
    bool isSettled = false;
    // std::exchange reads the last pass's verdict and resets it for the next. If C hangs on B and
    // B on A, and they are listed C, B, A, the three passes settle A, B and C in turn; the limit
    // also ends a circle.
    for (std::size_t pass = 0; pass < sublayers.size() && !std::exchange(isSettled, true); ++pass) {
        for (std::size_t i = 0; i < sublayers.size(); ++i) {
            const DWRect frame = sublayers[i]->constraints().empty() ? frames[i] : solved(*sublayers[i], layer, frames);
            isSettled &= std::exchange(frames[i], frame) == frame;
        }
    }

    const RZTransaction transaction(RZTransaction::withoutActions);
    for (std::size_t i = 0; i < sublayers.size(); ++i) {
        if (!sublayers[i]->constraints().empty())
            sublayers[i]->setFrame(frames[i]);
    }
}

} // namespace lumavex
