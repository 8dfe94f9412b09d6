/*
 * Draws into small bitmaps through DWContext and compares single pixels, summed alpha or raw bytes
 * with values worked out by hand. The fixture makes a new 40 by 40 bitmap for each test, and tests
 * that run through cases or need another scale replace it, because clip, alpha and blend mode
 * would otherwise carry over. Shapes go in through fill() or the context itself and come back
 * through at() and coveredArea(). User space and at() both count y upwards from the bottom, while
 * the pixel buffer's bytes begin with the top row.
 */
#include <lumavex/platform/graphics/DWLayer.h>
#include <lumavex/platform/graphics/DWPDFPage.h>
#include <tests/support/Pixels.h>

#include <atomic>
#include <numbers>
#include <thread>

namespace lumavex::test {
namespace {

using enum DWBlendMode;
using std::numbers::pi;

class Drawing : public testing::Test {
protected:
    // Leaves the fill colour set in the context; nothing here saves or restores state.
    void fill(const DWRect& rect, DWColor color)
    {
        context->setFillColor(color);
        context->fillRect(rect);
    }
    // Counts in pixels, not user units: in a bitmap of scale 2, user point (10, 5) is pixel (20,
    // 10).
    DWColor at(int x, int y) const { return pixelAt(*context, x, y); }
    // Sums alpha, so a half covered pixel adds 0.5. This equals an area only for opaque colours,
    // and the loop is tied to a bitmap of 40 by 40.
    double coveredArea() const
    {
        double area = 0;
        for (int i = 0; i < 40 * 40; ++i)
            area += at(i % 40, i / 40).alpha;
        return area;
    }

    std::unique_ptr<DWContext> context = DWContext::createBitmap(40, 40);
};

TEST_F(Drawing, UserSpaceGrowsUpwardsAndMemoryStartsAtTheTop)
{
    // Of 40 rows counted upwards, y = 39 is the top one, so this pixel has to be the first four
    // bytes: blue 0, green 0, red 255, alpha 255.
    fill({0, 39, 1, 1}, red);
    EXPECT_THAT(std::vector(context->pixelBuffer()->baseAddress(), context->pixelBuffer()->baseAddress() + 4),
        testing::ElementsAre(0, 0, 255, 255));
    context->drawImage({10, 10, 20, 20}, *flagImage());
    EXPECT_TRUE(showsFlag(context->pixelBuffer(), {10, 10, 20, 20}));
}

TEST_F(Drawing, BlendModesStayInsideTheShape)
{
    const DWColor half = red.withAlpha(0.5), none = DWColor::clear();
    // Each row gives the result over opaque blue, then over nothing. SourceOut keeps the source
    // where the destination is absent: 0.5 * (1 - 1) = 0 over blue, and the half red unchanged
    // over nothing.
    const std::tuple<DWBlendMode, DWColor, DWColor> cases[] {
        {Normal, {0.5, 0, 0.5}, half},
        {Copy, half, half},
        {Clear, none, none},
        {SourceIn, half, none},
        {SourceOut, none, half},
        {SourceAtop, {0.5, 0, 0.5}, none},
        {DestinationOver, blue, half},
        {DestinationIn, blue.withAlpha(0.5), none},
        {DestinationOut, blue.withAlpha(0.5), none},
    };
    for (const auto& [mode, overBlue, overNothing] : cases) {
        // Half transparency may come from the fill colour or from the state's alpha, and both have
        // to give the same result.
        for (const bool usesStateAlpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(mode) << " " << usesStateAlpha);
            context = DWContext::createBitmap(40, 40);
            fill({0, 0, 20, 40}, blue);
            context->setBlendMode(mode);
            context->setAlpha(usesStateAlpha ? 0.5 : 1);
            context->setFillColor(usesStateAlpha ? red : half);
            context->fill(DWPath::withEllipseInRect({10, 10, 20, 20}));
            // Blue ends at x = 20 and the circle has radius 10 around (20, 20). So (15, 20) is
            // inside over blue and (25, 20) inside over nothing. The corner (10, 10) lies in the
            // circle's box but about 13 from its centre, where Copy or SourceIn would wipe out the
            // blue if they reached past the shape.
            EXPECT_THAT(at(15, 20), isColor(overBlue));
            EXPECT_THAT(at(25, 20), isColor(overNothing));
            EXPECT_THAT(at(10, 10), isColor(blue));
            EXPECT_THAT(at(2, 2), isColor(blue));
        }
    }
}

TEST_F(Drawing, ShadowsAreInBaseSpaceAndFallFromOutsideTheClip)
{
    context = DWContext::createBitmap(40, 40, 2);
    context->clipToRect({0, 0, 20, 10});
    context->scaleCTM(5, -5);
    context->setShadow(DWShadow {{0, -100}, 2, red});
    // In points the shape lands at x 5 to 15 and y 100 to 110, far above the clip, so only its
    // shadow can show. The offset of -100 ignores the flipped, fivefold scale and puts the shadow
    // at y 0 to 10, which is pixels 10 to 30 across and 0 to 20 up.
    fill({1, -22, 2, 2}, blue);
    EXPECT_THAT(at(20, 10), isColor(red));
    // The shadow's edge is at x = 10, and the centres 9.5 and 10.5 lie equally far on either side,
    // so their alphas add up to 1.
    EXPECT_NEAR(at(9, 10).alpha + at(10, 10).alpha, 1, 0.02);
    EXPECT_NEAR(at(7, 10).alpha, 0.106, 0.02) << "a deviation of 2 pixels, 2.5 pixels from the edge";
    // The clip ends at pixel row 20, so the blur must not spill into this pixel just above it.
    EXPECT_THAT(at(20, 20), isColor(DWColor::clear()));
}

TEST_F(Drawing, ATransparencyLayerIsOneShapeWithOneShadow)
{
    context->clipToRect({0, 0, 40, 20});
    context->setAlpha(0.5);
    context->setShadow(DWShadow {{0, -30}, 0, green});
    context->beginTransparencyLayer();
    fill({0, 10, 20, 100}, red);
    // This save is left open on purpose to be unwound by the end of the layer.
    context->saveGState();
    fill({10, 10, 20, 100}, blue);
    context->endTransparencyLayer();
    // This shadow comes from y = 35, above the clip at 20, so the layer has to keep what is drawn
    // beyond the clip. Its alpha of 0.5 is applied once, though two fills overlap here.
    EXPECT_THAT(at(15, 5), isColor(green.withAlpha(0.5)));
    // Blue at 0.5 lies over the green shadow at 0.5: alpha is 0.5 + 0.5 * 0.5 = 0.75, blue 0.5 /
    // 0.75 = 2/3 and green 0.25 / 0.75 = 1/3. Red must not shine through.
    EXPECT_THAT(at(15, 15), isColor({0, 1.0 / 3, 2.0 / 3, 0.75}));
    EXPECT_THAT(at(15, 25), isColor(DWColor::clear()));
}

TEST_F(Drawing, MasksScaleWhatIsDrawn)
{
    auto mask = DWContext::createBitmap(2, 20);
    mask->setFillColor(DWColor::gray(1, 0.5));
    mask->fillRect({0, 10, 2, 10});
    fill({0, 0, 40, 40}, blue);
    // The mask is stretched over x 0 to 20 and y 0 to 40, so its half opaque upper part covers y
    // 20 to 40 and its empty lower part lets nothing through.
    context->clipToMask({0, 0, 20, 40}, *mask->createImage());
    fill({0, 0, 10, 40}, red);
    // Clearing obeys the mask too: it takes away half of the blue at (15, 30) and nothing at (30,
    // 30), which is outside the mask's rectangle.
    context->clearRect({10, 0, 30, 40});
    EXPECT_THAT(at(5, 30), isColor({0.5, 0, 0.5}));
    EXPECT_THAT(at(15, 30), isColor(blue.withAlpha(0.5)));
    for (const auto& [x, y] : {std::pair(5, 5), {15, 5}, {30, 30}})
        EXPECT_THAT(at(x, y), isColor(blue));
}

TEST_F(Drawing, GradientsStopAtTheirEndsUnlessExtended)
{
    context->drawLinearGradient(DWGradient({red, blue}), {0, 10}, {0, 30}, {.afterEnd = true});
    EXPECT_THAT(at(5, 9), isColor(DWColor::clear()));
    // The pixel's centre is at 10.5, which is 0.5 / 20 = 0.025 of the way to blue, hence the
    // tolerance.
    EXPECT_THAT(at(39, 10), isColor(red, 0.04));
    EXPECT_THAT(at(5, 20), isColor({0.5, 0, 0.5}, 0.04));
    EXPECT_THAT(at(0, 39), isColor(blue));
}

TEST_F(Drawing, StrokesAndArcsCoverTheirTrueArea)
{
    const DWPath line = DWPath().moveTo({10, 20}).lineTo({30, 20});
    // Areas follow from the geometry. A width of 8 around a square of 20 reaches from 12 to 28,
    // and the round joins replace four corner squares of 16 / 4 * 4 = 16 each by quarter circles
    // that add up to 16 pi. The arc from 0 to pi / 2 runs clockwise, the long way round, so it is
    // three quarters of a ring of area 40 pi.
    const std::tuple<DWPath, DWStrokeStyle, double> cases[] {
        {DWPath::withRect({10, 10, 20, 20}), {4}, 24 * 24 - 16 * 16},
        {DWPath::withRect({10, 10, 20, 20}), {8, {}, DWLineJoin::Round}, 28 * 28 - 12 * 12 - 64 + 16 * pi},
        {DWPath::withEllipseInRect({10, 10, 20, 20}), {2}, 40 * pi},
        {line, {6}, 120},
        {line, {6, DWLineCap::Round}, 120 + 9 * pi},
        {DWPath().addArc({20, 20}, 10, 0, pi / 2, true), {2}, 30 * pi},
        {DWPath().addArc({20, 20}, 10, pi, -pi, true), {2}, 40 * pi},
    };
    for (const auto& [path, style, area] : cases) {
        context = DWContext::createBitmap(40, 40);
        context->setStrokeStyle(style);
        context->addPath(path);
        // The outline becomes the path, then the clip, so the big fill shows exactly what a stroke
        // would cover.
        context->replacePathWithStrokedPath();
        context->clipToPath();
        fill({0, 0, 40, 40}, red);
        EXPECT_NEAR(coveredArea(), area, area * 0.015);
    }
}

TEST_F(Drawing, AFocusRingSurroundsTheShapeWithoutDrawingIt)
{
    context->setDrawsFocusRings(true);
    fill({10, 10, 20, 20}, red);
    EXPECT_THAT(at(10, 20), isColor(DWColor::clear()));
    // The ring hugs the edge at x = 10 and has faded out by pixel 5.
    EXPECT_GT(at(9, 20).alpha, 0.7);
    EXPECT_GT(at(20, 31).blue, 0.9);
    EXPECT_THAT(at(5, 20), isColor(DWColor::clear()));
}

TEST_F(Drawing, PDFPagesRoundTripAndStaySharpInARecordedLayer)
{
    const auto page = DWPDFPage::createWithData(DWContext::PDFDataByDrawing({4, 2}, [](DWContext& paper) {
        paper.setFillColor(red);
        paper.fillRect({0, 1, 1.5, 1});
    }));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), (DWSize {4, 2}));
    const auto layer = DWLayer::create(nullptr, page->size());
    page->draw(layer->context(), {{}, page->size()});
    // The layer is stretched 10 times across and 20 times up, so the page's edge at 1.5 falls on
    // pixel 15. A layer kept as 4 by 2 pixels would smear that edge and change the area of 300.
    context->drawLayer({0, 0, 40, 40}, *layer);
    EXPECT_THAT(at(14, 20), isColor(red));
    EXPECT_NEAR(coveredArea(), 15 * 20, 1);
    EXPECT_FALSE(DWPDFPage::createWithData(Data::copying("%PDF-1.4 and no more")));
}

TEST_F(Drawing, ALayerOfFractionalSizeFillsItsRectangle)
{
    const auto layer = DWLayer::create(context.get(), {9.5, 9.5});
    layer->context().drawImage({0, 0, 10, 10}, *flagImage());
    context->drawLayer({10, 10, 19, 19}, *layer);
    EXPECT_TRUE(showsFlag(context->pixelBuffer(), {10, 10, 19, 19}));
    EXPECT_NEAR(coveredArea(), 19 * 19, 1);
}

TEST_F(Drawing, ThreadsDrawOneImageAtOnceEachIntoContextsOfTheirOwn)
{
    // As a view on the main thread and the compositor do: they share the image and nothing else. The clip's
    // edges lie between pixels, so that it stays with every mark.
    const DWImageRef flag = flagImage();
    const auto draw = [&] {
        auto canvas = DWContext::createBitmap(40, 40);
        canvas->clipToRect({10.5, 10.5, 19, 19});
        canvas->drawImage({10, 10, 20, 20}, *flag);
        return canvas;
    };
    const auto bytesOf = [](const DWContext& canvas) {
        const PXPixelBuffer& pixels = *canvas.pixelBuffer();
        return std::vector(pixels.baseAddress(), pixels.baseAddress() + pixels.bytesPerRow() * pixels.height());
    };
    context = draw();
    EXPECT_TRUE(showsFlag(context->pixelBuffer(), {10, 10, 20, 20}));
    // The clip begins at 10.5, so pixel 10 is half covered.
    EXPECT_NEAR(at(10, 20).alpha, 0.5, 0.1);
    const auto expected = bytesOf(*context);
    std::atomic<int> wrong = 0;
    const auto drawMany = [&] {
        for (int i = 0; i < 300; ++i)
            wrong += bytesOf(*draw()) != expected;
    };
    std::jthread other(drawMany);
    drawMany();
    // Joined by hand because wrong is read on the next line, before the destructor would wait.
    other.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(Drawing, AbsurdNumbersDoNoLastingHarm)
{
    const auto layer = DWLayer::create(nullptr, {4, 4});
    layer->context().fillRect({0, 0, 2, 2});
    for (const double x : {0.0, -5.0, 1e-12, 1e7, 1e30, -1e300, double(INFINITY), double(NAN)}) {
        for (const bool transforms : {false, true}) {
            // Without this, a scale of NaN or the focus ring setting would outlast its round and
            // spoil the last fill.
            const DWContext::SavedState saved(*context);
            context->setShadow(DWShadow {{x, 1}, x});
            context->setLineWidth(x);
            if (transforms)
                context->scaleCTM(x, x);
            context->stroke(DWPath::withRoundedRect({0, 0, x, 9}, x).addArc({x, 0}, x, 0, x, true));
            context->drawImage({0, 0, x, 9}, *flagImage());
            context->drawLayer({0, 0, x, 9}, *layer);
            context->drawLinearGradient(DWGradient({red, blue}), {}, {x, x});
            context->beginTransparencyLayer(DWRect(x, 0, x, x));
            context->clipToMask({0, 0, x, x}, *flagImage());
            context->setDrawsFocusRings(true);
            fill({0, 0, x, x}, {x, x, x, x});
            context->endTransparencyLayer();
        }
    }
    // Neither call has a matching begin or save, and both must leave the context usable.
    context->endTransparencyLayer();
    context->restoreGState();
    fill({-1e20, -1e20, 2e20, 2e20}, green);
    EXPECT_THAT(at(20, 20), isColor(green));
}

} // namespace

} // namespace lumavex::test
