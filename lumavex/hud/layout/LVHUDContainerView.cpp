/*
 * Logs a warning on construction, and carries a style bit and two edge flags into and out of an
 * archive on top of what the base view stores.
 */
#include <lumavex/hud/layout/LVHUDContainerView.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {
namespace {

// The keys carry the group item's prefix, as archives always had them.
constexpr std::string_view styleKey = "LVHUDGroupViewItemStyleKey";
constexpr std::string_view leftEdgeRoundedKey = "LVHUDGroupViewItemLeftEdgeRoundedKey";
constexpr std::string_view rightEdgeRoundedKey = "LVHUDGroupViewItemRightEdgeRoundedKey";

void warnOfDeprecation()
{
    logLine("LVHUDContainerView is deprecated. In the future trying to instantiate one will throw an exception.");
}

} // namespace

LVHUDContainerView::LVHUDContainerView(const DWRect& frame)
    : ZKView(frame)
{
    warnOfDeprecation();
}

void LVHUDContainerView::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.encode(_style, styleKey);
    coder.encode(_isLeftEdgeRounded, leftEdgeRoundedKey);
    coder.encode(_isRightEdgeRounded, rightEdgeRoundedKey);
}

bool LVHUDContainerView::decodeWithCoder(ZKDecoder& coder)
{
    // When the base view fails to decode, the fields here stay as they were.
    if (!ZKView::decodeWithCoder(coder))
        return false;
    // Reduced as in setStyle, since this assignment goes round the setter: an archived 3 becomes
    // 1, and a 2 becomes 0.
    _style = coder.decode(styleKey).unsignedValue() & 1;
    _isLeftEdgeRounded = coder.decode(leftEdgeRoundedKey).boolValue();
    _isRightEdgeRounded = coder.decode(rightEdgeRoundedKey).boolValue();
    return true;
}

} // namespace lumavex
