/*
 * Judges the "sbtl"/"tx3g" text renderer mostly by the pixels it leaves. A test makes a renderer
 * and hands it strings through draw(), which paints each one on a new bitmap and returns the boxes
 * of the band and of the text. The renderer lives on between draws, so settings made on it carry
 * over to later ones. The first test looks up renderers by their codes, and the last one follows
 * calls to a callback instead of pixels.
 */
#include <lumavex/core/LVSubtitleAttributes.h>
#include <lumavex/render/SubtitleTx3gCustomRenderer.h>
#include <lumavex/render/TextRenderer.h>

#include <tests/support/Pixels.h>

namespace lumavex::test {
namespace {

ZKAttributedStringRef subtitle(std::string_view text, Dictionary attributes = {})
{
    // draw() tells the text from its band by strong red, so this is set last, over any colour from
    // the caller.
    attributes.set(kLVSubtitleAttributeTextColorKey,
        Dictionary {{"color-red", -1}, {"color-green", 0}, {"color-blue", 0}, {"color-alpha", 255}});
    return std::make_shared<ZKAttributedString>(text, attributes);
}

TextRendererRef subtitleRenderer(Tetrakind kind = 0, const Dictionary& properties = {})
{
    return TextRendererCreate(fourCC("sbtl"), fourCC("tx3g"), kind, properties);
}

struct Drawn {
    DWRect band;
    DWRect text;
};

Drawn draw(TextRendererBase& renderer, ZKAttributedStringRef string, const DWRect& rect = {0, 0, 300, 60})
{
    const auto context = DWContext::createBitmap(320, 200);
    context->flipCTM({{}, rect.size});
    // Taken after the flip, so the check below shows that the renderer puts back the transform it
    // was given.
    const DWAffineTransform transform = context->CTM();
    TextRendererSetAttributedString(renderer, std::move(string));
    EXPECT_EQ(TextRendererDoRender(renderer, *context, rect), noErr);
    EXPECT_EQ(context->CTM(), transform);
    EXPECT_FALSE(TextRendererIsDisplayDirty(renderer));
    // The band is found by alpha alone, so text that ran outside it would widen its box.
    return {boundsOfPixels(*context, [](DWColor color) { return color.alpha > 0.3; }),
        boundsOfPixels(*context, [](DWColor color) { return color.red > 0.9; })};
}

TEST(TextRenderers, AreFoundByAllThreeCodes)
{
    EXPECT_FALSE(TextRendererCreate(fourCC("sbtl"), fourCC("c608"), 0));
    EXPECT_FALSE(subtitleRenderer(fourCC("mine")));
    TextRendererBase::RegisterRendererFactory(
        fourCC("sbtl"), fourCC("tx3g"), fourCC("ours"), SubtitleTx3gCustomRenderer::CreateRenderer);
    EXPECT_TRUE(subtitleRenderer(fourCC("ours")));

    const auto captions = TextRendererCreate(fourCC("clcp"), fourCC("c708"), 0);
    TextRendererSetAttributedString(*captions, subtitle("ignored"));
    std::uint32_t timeScale = 0;
    EXPECT_EQ(TextRendererGetCurrentTime(*captions, &timeScale), 0);
    EXPECT_EQ(timeScale, 30000u);
}

TEST(SubtitleRenderer, CentresAtMostTwoLinesOnABand)
{
    const auto renderer = subtitleRenderer();
    // The final newline must not count as a second line, which would make the band about 52 high.
    const Drawn one = draw(*renderer, subtitle("HHH\n"));
    EXPECT_EQ(one.band.origin, DWPoint());
    EXPECT_EQ(one.band.width(), 300);
    EXPECT_NEAR(one.band.height(), 30, 3);
    EXPECT_NEAR(one.text.midX(), 150, 1.5);
    EXPECT_NEAR(one.text.midY(), one.band.midY(), 3);

    const Drawn two = draw(*renderer, subtitle("H\nHHH"));
    EXPECT_NEAR(two.band.height(), 52, 5);
    // The third line is the widest, so an equal text box means that it was dropped.
    EXPECT_EQ(draw(*renderer, subtitle("H\nHHH\nHHHHHHHH")).text, two.text);
    EXPECT_EQ(draw(*renderer, subtitle(std::string(99, 'H'))).band, two.band);

    const Drawn moved = draw(*renderer, subtitle("HHH"), {10, 20, 300, 60});
    EXPECT_EQ(moved.band, one.band.offsetBy(10, 20));
    EXPECT_EQ(moved.text, one.text.offsetBy(10, 20));
}

TEST(SubtitleRenderer, ObeysATextBoxUnlessItIsNearTheBottom)
{
    const auto renderer = subtitleRenderer();
    auto drawAt = [&](int top) {
        return draw(*renderer, subtitle("HHH", {{"obey", true}, {"text-box", Dictionary {{"box-top", top}}}}),
            {0, 0, 300, 200});
    };
    EXPECT_EQ(drawAt(100).band.minY(), 0) << "The track's height is unknown.";
    TextRendererSetTrackDimensions(*renderer, 600, 400);
    // A box top at 360 of 400 is a tenth from the bottom, so the band falls back to the bottom
    // edge.
    EXPECT_EQ(drawAt(360).band.minY(), 0);
    const Drawn high = drawAt(100);
    // Heights count from the bottom here. A box top at 100 of 400 lies a quarter of the way down,
    // so the band's top is at 200 - 50 = 150.
    EXPECT_EQ(high.band.maxY(), 150);
    EXPECT_NEAR(high.band.height(), 15, 2);
    EXPECT_TRUE(high.band.contains(high.text));
}

TEST(SubtitleRenderer, ShowsOnlyForcedTextWhileTheDisplayIsOff)
{
    const auto renderer = subtitleRenderer(0, {{kTextRendererPropertyKey_DoDisplay, false}});
    EXPECT_TRUE(draw(*renderer, subtitle("H")).band.isEmpty());
    EXPECT_TRUE(draw(*renderer, subtitle("", {{"forced", true}})).band.isEmpty());
    EXPECT_FALSE(draw(*renderer, subtitle("H", {{"forced", true}})).text.isEmpty());
    EXPECT_EQ(TextRendererSetProperty(*renderer, "unknown", 1), -2195);
    // draw() left the renderer clean, so even a refused property marks it dirty.
    EXPECT_TRUE(TextRendererIsDisplayDirty(*renderer));
}

TEST(SubtitleRenderer, AsksItsCallbackOnceToErase)
{
    std::vector<std::string> calls;
    const auto callback = std::make_shared<SubtitleTx3gCustomRenderer::Callback>(
        [&](const ZKAttributedStringRef& string, auto&&...) { calls.push_back(string ? string->string() : "erase"); });
    const auto renderer
        = subtitleRenderer(kTextRendererKind_Custom, {{kTextRendererPropertyKey_RenderCallback, callback}});
    EXPECT_EQ(TextRendererSetProperty(*renderer, kTextRendererPropertyKey_RenderCallback, "no function"), -50);

    draw(*renderer, subtitle("one"));
    EXPECT_EQ(TextRendererSetProperty(*renderer, kTextRendererPropertyKey_DoDisplay, false), noErr);
    draw(*renderer, subtitle("two"));
    // "two" already caused the erase, as the display is off. Nothing is left to erase, so the
    // empty string adds no call.
    draw(*renderer, subtitle(""));
    draw(*renderer, subtitle("forced", {{"forced", true}}));
    EXPECT_THAT(calls, testing::ElementsAre("one", "erase", "forced"));
}

} // namespace
} // namespace lumavex::test
