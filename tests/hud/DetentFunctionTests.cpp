/*
 * Checks a function that holds its output at each detent for a fixed stretch of input, 5 here, and
 * afterwards lags by the stretches already passed.
 */
#include <lumavex/hud/LVHUDDetentFunction.h>

#include <cmath>
#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

TEST(DetentFunction, SticksAtEachDetentForItsMagnitude)
{
    // Unsorted and with a NaN, the detents still act as 10 and 20: 24 has passed one of them, so
    // it gives 24 - 5 = 19.
    const LVHUDDetentFunction function({20, NAN, 10}, 5);
    const struct {
        double input, output;
        std::size_t index;
        bool sticks;
    } cases[] = {{9, 9, 0, false}, {10, 10, 0, true}, {14.9, 10, 0, true}, {15, 10, 1, false}, {24, 19, 1, false},
        {25, 20, 1, true}, {29.9, 20, 1, true}, {30, 20, 2, false}, {31, 21, 2, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.input);
        bool sticks = !row.sticks;
        std::size_t index = 9;
        EXPECT_EQ(function.outputValueAtInputValue(row.input, &sticks, &index), row.output);
        EXPECT_EQ(std::pair(sticks, index), std::pair(row.sticks, row.index));
    }
    // A detent's output maps back to the end of its stretch, so 10 gives 15.
    for (auto [output, input] : {std::pair(9, 9), {10, 15}, {12, 17}, {20, 30}, {21, 31}})
        EXPECT_EQ(function.inputValueAtOutputValue(output), input);

    EXPECT_TRUE(std::isnan(function.outputValueAtInputValue(NAN)));
    // Equal detents add up: 10 holds for 5 + 5, up to 20.
    EXPECT_EQ(LVHUDDetentFunction({10, 10}, 5).outputValueAtInputValue(19.9), 10);
    EXPECT_EQ(LVHUDDetentFunction({10}, 0).outputValueAtInputValue(12), 12);
}

} // namespace
} // namespace lumavex::test
