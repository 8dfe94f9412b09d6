/*
 * Checks attributed strings and the layout made from them. Positions in a string are byte offsets,
 * and attributes are kept in runs that must begin at whole characters. TextLayout turns the runs
 * into lines, tested by their numbers with a font of fixed width, and draws them, tested by the
 * pixels of each colour.
 */
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <tests/support/Pixels.h>

namespace lumavex::test {
namespace {

/// The bounds of the pixels that are mostly of that colour, in device space.
DWRect inkOf(const DWContext& context, DWColor color)
{
    // Grows by one pixel at a time, with y counted upwards, so minY() is the bottom of a glyph. If
    // no pixel matches, the rectangle stays as it was made.
    DWRect ink;
    for (int y = 0; y < context.pixelBuffer()->height(); ++y) {
        for (int x = 0; x < context.pixelBuffer()->width(); ++x) {
            if (testing::Value(pixelAt(context, x, y), isColor(color, 0.4)))
                ink = ink.unionWith({double(x), double(y), 1, 1});
        }
    }
    return ink;
}

TEST(ZKAttributedString, SplitsAndJoinsRunsAtWholeCharacters)
{
    const auto text = std::make_shared<ZKAttributedString>(
        "aéb", Dictionary {{ZKFontAttributeName, ZKFont::boldSystemFontOfSize(9)}});
    // The é takes bytes 1 and 2, so a range from 2 to 3 begins inside it and is widened to start
    // at 1. That leaves the runs a, é and b, with b at byte 3.
    text->addAttributes({{"marked", true}}, 2, 3);
    ASSERT_EQ(text->runs().size(), 3u);
    EXPECT_EQ(text->runs()[1].start, 1u);
    EXPECT_FALSE(text->attributesAtIndex(3).contains("marked"));

    const Data archive = ZKArchiver::archivedDataWithRootObject(text);
    EXPECT_EQ(ZKUnarchiver::unarchiveObjectWithData(
                  archive.bytes(), {ArchivedClass::of<ZKAttributedString>("ZKAttributedString")}),
        Value(text));
    // Without a range the whole string is marked, so the three runs become equal and have to
    // merge.
    text->addAttributes({{"marked", true}});
    EXPECT_EQ(text->runs().size(), 1u);
}

TEST(TextLayout, WrapsTruncatesAndAligns)
{
    const ZKFontRef font = ZKFont::monospacedSystemFontOfSize(10);
    const double cell = font->metrics().advance;
    auto linesOf = [&](ZKParagraphStyle style) {
        return TextLayout(
            ZKAttributedString("one two three", {{ZKFontAttributeName, font}, {ZKParagraphStyleAttributeName, style}}),
            9 * cell)
            .lines();
    };
    // Nine cells hold "one two" but not "three", which begins at byte 8. Centred, 7 cells leave (9
    // - 7) / 2 = 1 and 5 cells leave 2; the space at the break isn't counted.
    const auto wrapped = linesOf({ZKTextAlignment::Center});
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[1].start, 8u);
    EXPECT_NEAR(wrapped[0].origin.x, cell, 0.1);
    EXPECT_NEAR(wrapped[1].origin.x, 2 * cell, 0.1);
    // The first baseline is one ascent down, the next a line height of ascent plus descent below
    // it.
    EXPECT_NEAR(wrapped[1].origin.y, 2 * font->metrics().ascent + font->metrics().descent, 0.1);

    const auto truncated = linesOf({ZKTextAlignment::Left, ZKLineBreakMode::TruncatingTail});
    ASSERT_EQ(truncated.size(), 1u);
    EXPECT_LE(truncated[0].width, 9 * cell + 0.1);
    // The unbroken line has 13 cells, so aligned right in 9 it begins at 9 - 13 = -4.
    EXPECT_NEAR(linesOf({ZKTextAlignment::Right, ZKLineBreakMode::Clipping})[0].origin.x, -4 * cell, 0.1);
}

TEST(TextLayout, DrawsUprightInEitherOrientationInTheColoursOfItsRuns)
{
    const ZKFontRef font = ZKFont::boldSystemFontOfSize(20);
    ZKAttributedString text("H", {{ZKFontAttributeName, font}, {ZKForegroundColorAttributeName, red}});
    text.append("x", {{ZKFontAttributeName, font}, {ZKForegroundColorAttributeName, blue}});
    for (const bool isFlipped : {false, true}) {
        const auto context = DWContext::createBitmap(80, 60, 2);
        if (isFlipped)
            context->flipCTM({0, 0, 40, 30});
        TextLayout(text).drawInRect(ZKGraphicsContext(*context, isFlipped), {0, 0, 40, 30});
        const DWRect capital = inkOf(*context, red), small = inkOf(*context, blue);
        // With 2 pixels per point the baseline is twice the ascent below the top at 60, whichever
        // way the context is turned. Both letters stand on it, and one drawn upside down would
        // hang below.
        EXPECT_NEAR(capital.minY(), 60 - 2 * font->metrics().ascent, 1);
        EXPECT_NEAR(small.minY(), capital.minY(), 1);
        EXPECT_NEAR(small.height(), 2 * font->metrics().xHeight, 1.5);
        EXPECT_GT(small.minX(), capital.maxX());
    }
}

} // namespace

} // namespace lumavex::test
