/*
 * Checks how an image turns into a bitmap layer measured in device pixels, and how a cell's number
 * of seconds converts to and from the two time types.
 */
#include <lumavex/hud/CellSupport.h>

#include <tests/support/Pixels.h>

#include <numbers>

namespace lumavex::test {
namespace {

TEST(CellSupport, ImagesBecomeLayersOfWholeDevicePixels)
{
    const auto image = ZKImage::imageByDrawing({20, 10}, [](const ZKGraphicsContext& context) {
        context.graphicsPort().setFillColor(red);
        context.graphicsPort().fillRect({0, 0, 20, 10});
    });
    const auto port = DWContext::createBitmap(100, 100, 2);
    const ZKGraphicsContext context(*port);
    // A missing layer becomes an empty optional, so a refusal can be compared like a size.
    auto sizeOf = [&](const std::optional<DWRect>& proposed) {
        const auto layer = LVHUD_DWLayerForProposedRect(*image, proposed, &context);
        return layer ? std::optional(layer->size()) : std::nullopt;
    };

    EXPECT_EQ(sizeOf({}), DWSize(40, 20));
    // At scale 2 the rectangle spans 0.5 to 20.5 pixels across, which touches 21 whole ones; its
    // height is exactly 10.
    EXPECT_EQ(sizeOf(DWRect(0.25, 0, 10, 5)), DWSize(21, 10)) << "It grows to whole pixels.";
    const auto layer = LVHUD_DWLayerForProposedRect(*image, {}, &context);
    EXPECT_THAT(pixelAt(layer->context(), 39, 19), isColor(red));
    EXPECT_EQ(LVHUD_DWLayerForProposedRect(*image, {}, nullptr), nullptr);

    port->rotateCTM(std::numbers::pi / 2);
    EXPECT_EQ(sizeOf({}), DWSize(20, 40));
    // Rotations add up, so the context now stands at 135 degrees; the quarter turn before merely
    // swapped width and height.
    port->rotateCTM(std::numbers::pi / 4);
    EXPECT_EQ(sizeOf({}), std::nullopt) << "No upright pixels fit a turned image.";
}

TEST(CellSupport, CellsHoldTimesAsSeconds)
{
    ZKCell cell;
    cell.setDoubleValue(1.5);
    EXPECT_EQ(LVTimeValue(cell), LVMakeTime(1'500'000, 1'000'000));
    cell.setDoubleValue(2);
    EXPECT_EQ(TLTimeValue(cell).value, 180000);
    EXPECT_EQ(TLTimeValue(cell).timescale, 90000);
    // An indefinite time has no number of seconds, so the cell holds NaN.
    setLVTimeValue(cell, LVIndefiniteTime);
    EXPECT_TRUE(std::isnan(cell.doubleValue()));
}

} // namespace
} // namespace lumavex::test
