/*
 * Composites small layer trees into a 100 by 100 bitmap and reads single pixels back, covering
 * video and images, gravity, groups, masks, shadows, animation and partial redrawing. Tests build
 * their tree under the fixture's root, and each call of composite takes a snapshot of it for one
 * scale and moment. The compositor and its bitmap last for a whole test, so a later call draws
 * only over what has changed. Two tests hold the result against an independent one, either a
 * direct conversion or a compositor that starts from nothing.
 */
#include <lumavex/platform/compositor/Compositor.h>
#include <lumavex/platform/compositor/RZGradientLayer.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/compositor/RZTextLayer.h>
#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <tests/support/Frames.h>
#include <tests/support/Pixels.h>

#include <random>

namespace lumavex::test {
namespace {

using enum RZContentsGravity;
using testing::ElementsAre;
using testing::IsEmpty;

// In the default format a sample of chroma covers 2 by 2 pixels, so the flag's colours are a
// little soft where they meet.
PXPixelBufferRef flagFrame(PixelFormat format = kPXPixelFormatType_420YpCbCr8Planar)
{
    return PixelTransfer().converted(*drawFlag(64, 32)->pixelBuffer(), format);
}

class Compositing : public testing::Test {
protected:
    Compositing() { root->setFrame({0, 0, 100, 100}); }

    RZLayerRef add(const DWRect& frame, DWColor color = DWColor::clear(), const RZLayerRef& parent = nullptr)
    {
        const RZLayerRef layer = RZLayer::layer();
        layer->setFrame(frame);
        layer->setBackgroundColor(color);
        (parent ? parent : root)->addSublayer(layer);
        return layer;
    }
    // All layers made here show the fixture's one queue, so a picture inserted later replaces what
    // each of them shows. The first is due at time 0, the default of composite.
    RZLayerRef addVideo(const DWRect& frame, PXImageBufferRef picture)
    {
        const RZLayerRef layer = add(frame);
        layer->setContents(queue);
        queue->insertImage({std::move(picture), 0});
        return layer;
    }
    // The rectangles returned count from the top of the bitmap, while layers and at count from the
    // bottom. A layer at y 40 that is 48 high comes back at 100 - 40 - 48 = 12.
    std::vector<DWRect> composite(HostTime time = 0, double scale = 1)
    {
        return compositor.composite(root->createSnapshot(scale), scale, time, pixels);
    }
    DWColor at(int x, int y) const { return pixelAt(pixels, x, y); }

    const RZLayerRef root = RZLayer::layer();
    const std::shared_ptr<RZImageQueue> queue = std::make_shared<RZImageQueue>(200);
    const PXPixelBufferRef pixels = PXPixelBuffer::create(100, 100, kPXPixelFormatType_32BGRA);
    Compositor compositor;
};

TEST_F(Compositing, GravityPlacesImagesAndVideoAlikeAndUprightInFlippedLayers)
{
    // The layer is 80 by 80 at (11, 10) and the flag 64 by 32. Kept in proportion, the flag
    // becomes 80 by 40 and moves up by 20; centred at its own size, it's inset by 8 and 24. Top
    // left puts it at y 10 + 80 - 32 = 58.
    const std::pair<RZContentsGravity, DWRect> cases[] {
        {Resize, {11, 10, 80, 80}},
        {ResizeAspect, {11, 30, 80, 40}},
        {Center, {19, 34, 64, 32}},
        {TopLeft, {11, 58, 64, 32}},
        {BottomRight, {27, 10, 64, 32}},
    };
    const RZLayerRef layer = addVideo({11, 10, 80, 80}, flagFrame());
    for (const auto& contents : std::vector<std::shared_ptr<const ZKObject>> {queue, flagImage(64, 32)}) {
        for (const auto& [gravity, rect] : cases) {
            SCOPED_TRACE(int(gravity));
            layer->setContents(contents);
            layer->setContentsGravity(gravity);
            // Turns over in each round. As there are five cases, a gravity that meets one kind of
            // contents flipped meets the other unflipped, and neither may change the result.
            layer->setGeometryFlipped(!layer->isGeometryFlipped());
            composite();
            EXPECT_TRUE(showsFlag(pixels, rect));
            // Looks for errors of one pixel: the last column inside is opaque, while the pixels
            // just right of and just below the picture are clear. Alpha isn't negative, so a sum
            // of 0 needs both to be 0.
            EXPECT_EQ(at(int(rect.maxX()) - 1, int(rect.minY())).alpha, 1);
            EXPECT_EQ(
                at(int(rect.maxX()), int(rect.minY())).alpha + at(int(rect.minX()), int(rect.minY()) - 1).alpha, 0);
        }
    }
}

TEST_F(Compositing, VideoIsCroppedTurnedAndBlended)
{
    const PXPixelBufferRef frame = flagFrame();
    // Just the middle 32 by 32 pixels are to be shown, each twice as wide as high. The picture
    // thus has the shape 64 by 32 and fills 100 by 50 of the layer.
    frame->setTraits(
        {.color = frame->traits().color, .pixelAspectRatio = {2, 1}, .cleanAperture = DWRect(16, 0, 32, 32)});
    root->setBackgroundColor(DWColor::white());
    const RZLayerRef layer = addVideo({0, 0, 100, 100}, frame);
    layer->setContentsGravity(ResizeAspect);
    composite();
    EXPECT_TRUE(showsFlag(pixels, {0, 25, 100, 50}));
    EXPECT_THAT(at(50, 76), isColor(DWColor::white()));

    // The picture is now 200 by 100 and sticks out of the bitmap on several sides. Its middle
    // falls on (20, 20), so the three points lie in different quarters of the flag.
    layer->setFrame({-80, -80, 200, 200});
    composite();
    // Each sample of chroma spans 12 pixels here, so the edge between red and green is as soft.
    EXPECT_THAT(
        (std::array {at(10, 30), at(34, 30), at(30, 10)}), ElementsAre(isColor(red), isColor(green), isColor(blue)));

    layer->setFrame({0, 0, 100, 100});
    // A quarter turn to the left about the centre. Pixel (35, 20), which is 15 left of the centre
    // and 30 below it, shows what used to be 30 left and 15 above, in the red quarter. Half
    // opacity over white makes it (1, 0.5, 0.5).
    layer->setAffineTransform({0, 1, -1, 0, 0, 0});
    layer->setOpacity(0.5);
    composite();
    EXPECT_THAT(at(35, 20), isColor({1, 0.5, 0.5}));
    EXPECT_THAT(at(65, 80), isColor({0.5, 0.5, 1}));
}

TEST_F(Compositing, VideoIsConvertedWithTheCareThatItsQueueAsksFor)
{
    using enum PixelTransfer::Quality;
    const PXPixelBufferRef frame = flagFrame();
    const DWRect whole {0, 0, 100, 100};
    auto showsConversion = [&](PixelTransfer::Quality quality) {
        const PXPixelBufferRef expected = PXPixelBuffer::create(100, 100, kPXPixelFormatType_32BGRA);
        EXPECT_EQ(PixelTransfer(quality).transfer(*frame, frame->cleanRect(), *expected, whole), noErr);
        // Compares the 400 bytes of pixels in each row and leaves out any padding behind them,
        // which may differ.
        for (int y = 0; y < 100; ++y) {
            if (!std::equal(pixels->baseAddress() + y * pixels->bytesPerRow(),
                    pixels->baseAddress() + y * pixels->bytesPerRow() + 400,
                    expected->baseAddress() + y * expected->bytesPerRow()))
                return false;
        }
        return true;
    };
    const RZLayerRef layer = add(whole);
    // Going back to Best after Fast shows that the compositor follows the present queue and
    // doesn't hold on to an earlier quality.
    for (const auto quality : {Best, Fast, Best}) {
        const auto careful = std::make_shared<RZImageQueue>(2, quality);
        careful->insertImage({frame, 0});
        layer->setContents(careful);
        composite();
        EXPECT_TRUE(showsConversion(quality)) << int(quality);
        // The other quality has to give different pixels for this frame, or the check above
        // couldn't tell which one was used.
        EXPECT_FALSE(showsConversion(quality == Best ? Fast : Best)) << int(quality);
    }
}

TEST_F(Compositing, AFramesAlphaCountsUnlessItIsSaidToBeOpaque)
{
    root->setBackgroundColor(blue);
    const PXPixelBufferRef frame = PXPixelBuffer::create(1, 1, kPXPixelFormatType_32RGBA);
    // Full red with an alpha of 128, so the colour isn't multiplied by its alpha. Over blue that
    // makes half of each.
    std::ranges::copy(std::array {255, 0, 0, 128}, frame->baseAddress());
    addVideo({0, 0, 1, 1}, frame);
    composite();
    EXPECT_THAT(at(0, 0), isColor({0.5, 0, 0.5}));
    // The same pixels again, due at time 1. Declared opaque, their alpha is ignored and none of
    // the blue shows through.
    queue->insertImage({.buffer = frame, .time = 1, .isOpaque = true});
    composite(1);
    EXPECT_THAT(at(0, 0), isColor(red));
}

TEST_F(Compositing, OnlyWhatChangesIsDrawn)
{
    int drawings = 0;
    const auto delegate = std::make_shared<RZLayerDelegate>();
    // Fills its whole bounds each time, red at first and half transparent green later, so the
    // colour of a pixel tells which drawing it came from.
    delegate->drawLayer = [&](RZLayer&, DWContext& context) {
        context.setFillColor(++drawings == 1 ? red : green.withAlpha(0.5));
        context.fillRect({0, 0, 100, 100});
    };
    root->setDelegate(delegate);
    root->setNeedsDisplay();
    addVideo({10, 40, 80, 48}, barCodeFrame(1, kPXPixelFormatType_420YpCbCr8Planar));
    const RZLayerRef panel = add({20, 44, 30, 10}, DWColor::gray(0, 0.5));
    EXPECT_THAT(composite(), ElementsAre(DWRect(0, 0, 100, 100)));
    EXPECT_THAT(composite(), IsEmpty());

    // Not due until 5, so compositing at 4 has nothing to do.
    queue->insertImage({flagFrame(), 5});
    EXPECT_THAT(composite(4), IsEmpty());
    EXPECT_THAT(composite(5), ElementsAre(DWRect(10, 12, 80, 48)));
    EXPECT_THAT(at(25, 45), isColor({0, 0, 0.5}));

    panel->setHidden(true);
    // The fractional edges 0.5 and 4.5 widen to whole pixels, 0 to 5. The bottom ten rows are
    // those from 90 on when counted from the top.
    root->setNeedsDisplayInRect({0.5, 0, 4, 10});
    EXPECT_THAT(composite(5), testing::UnorderedElementsAre(DWRect(20, 46, 30, 10), DWRect(0, 90, 5, 10)));
    // The green has no red beneath it, so the damaged part is cleared before it's drawn again. At
    // x 5, just outside, the first drawing remains.
    EXPECT_THAT((std::array {at(25, 45), at(0, 5), at(5, 5)}),
        ElementsAre(isColor(blue), isColor(green.withAlpha(0.5)), isColor(red)));
    // Neither the new video frame nor the hidden panel calls for another drawing by the delegate;
    // what the root drew before is used again.
    EXPECT_EQ(drawings, 2);
}

TEST_F(Compositing, AnyRunOfChangesEndsAsAFreshDrawingWould)
{
    // The seed is fixed and the standard defines the generator's output, so a step that fails will
    // fail again.
    std::mt19937 random(7);
    // Gives whole numbers from 0 to limit - 1, so upTo(2) is a coin toss between 0 and 1.
    auto upTo = [&](unsigned limit) { return double(random() % limit); };
    std::vector<RZLayerRef> layers {addVideo({0, 0, 60, 60}, flagFrame())};
    for (int i = 0; i < 6; ++i)
        layers.push_back(add({upTo(60), upTo(60), 30, 30}, {upTo(2), upTo(2), upTo(2), 0.5 + upTo(2) / 2}));
    const std::function<void(RZLayer&)> changes[] {
        [&](RZLayer& layer) { layer.setPosition({upTo(200) / 2, upTo(100)}); },
        [&](RZLayer& layer) { layer.setBounds({0, 0, upTo(70), upTo(70)}); },
        [&](RZLayer& layer) { layer.setOpacity(1 - upTo(2) / 2); },
        [&](RZLayer& layer) { layer.setHidden(upTo(4) == 0); },
        [&](RZLayer& layer) { layer.setCornerRadius(8 * upTo(2)); },
        [&](RZLayer& layer) { layer.setMasksToBounds(upTo(2)); },
        [&](RZLayer& layer) { layer.setShadowOpacity(upTo(2)); },
        [&](RZLayer& layer) { layer.setAffineTransform(DWAffineTransform::rotation(upTo(2))); },
        [&](RZLayer& layer) { root->insertSublayer(shared(&layer), std::size_t(upTo(7))); },
        [&](RZLayer& layer) { (&layer == layers[1].get() ? root : layers[1])->addSublayer(shared(&layer)); },
        [&](RZLayer&) { queue->insertImage({barCodeFrame(int(upTo(99)), kPXPixelFormatType_420YpCbCr8Planar), 0}); },
    };
    for (int step = 0; step < 400; ++step) {
        changes[random() % std::size(changes)](*layers[random() % layers.size()]);
        composite();
        const PXPixelBufferRef fresh = PXPixelBuffer::create(100, 100, kPXPixelFormatType_32BGRA);
        // Has no earlier picture to build on and draws everything, which shows what the partial
        // drawings should have added up to.
        Compositor().composite(root->createSnapshot(1), 1, 0, fresh);
        // Allows a difference of two levels for rounding. The bytes are taken as int so that their
        // difference can be negative.
        ASSERT_TRUE(std::ranges::equal(fresh->contiguousBytes(), pixels->contiguousBytes(), [](int a, int b) {
            return std::abs(a - b) <= 2;
        })) << step;
    }
}

TEST_F(Compositing, GroupsFadeClipAndCastShadowsAsOnePicture)
{
    const RZLayerRef group = add({20, 40, 40, 40}, red);
    add({20, 0, 60, 40}, blue, group);
    group->setMasksToBounds(true);
    group->setCornerRadius(10);
    // Applies to the finished group. Where blue covers red at (50, 60), the result is blue at half
    // strength with no red shining through.
    group->setOpacity(0.5);
    group->setShadowOpacity(1);
    group->setShadowColor(green);
    group->setShadowOffset({0, -20});
    group->setShadowRadius(0);
    composite();
    // In order: the group's own red, its child, the part of the child cut off at x 60, the rounded
    // corner, the shadow, and the shadow's rounded corner. The shadow lies 20 lower and fades with
    // the group, but its clipping doesn't cut it off.
    EXPECT_THAT((std::array {at(30, 60), at(50, 60), at(70, 60), at(59, 79), at(40, 25), at(20, 20)}),
        ElementsAre(isColor(red.withAlpha(0.5)), isColor(blue.withAlpha(0.5)), isColor(DWColor::clear()),
            isColor(DWColor::clear()), isColor(green.withAlpha(0.5)), isColor(DWColor::clear())));
}

TEST_F(Compositing, AStretchedRingMasksAGradientThroughResizing)
{
    const auto ring = DWContext::createBitmap(9, 9);
    // A frame 4 thick leaves just the middle one of the 9 by 9 pixels clear, and contentsCenter
    // names that pixel as the part to stretch.
    ring->frameRect({0, 0, 9, 9}, 4);
    const RZLayerRef mask = RZLayer::layer();
    mask->setContents(ring->createImage());
    mask->setContentsCenter({4.0 / 9, 4.0 / 9, 1.0 / 9, 1.0 / 9});
    mask->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    const auto border = std::make_shared<RZGradientLayer>();
    border->setColors({red, blue});
    border->setMask(mask);
    root->addSublayer(border);
    // Set after the mask is attached, so the mask gets its size through its autoresizing alone.
    border->setFrame({0, 0, 50, 40});
    composite(0, 2);
    // At scale 2 the border is 100 by 80 pixels and its ring 8 thick. Column 92 is the first of
    // the right side and 91 is already clear, as is row 8 above the bottom edge.
    EXPECT_THAT((std::array {at(50, 0), at(50, 79), at(92, 40), at(91, 40), at(50, 8)}),
        ElementsAre(
            isColor(red), isColor(blue), isColor({0.5, 0, 0.5}), isColor(DWColor::clear()), isColor(DWColor::clear())));
}

TEST_F(Compositing, AnAnimationChangesWhatIsSeenButNotTheLayer)
{
    const RZLayerRef layer = add({80, 0, 20, 20}, red);
    // Runs from (10, 10) to the layer's own position (90, 10). After a quarter of the time x is 10
    // + 20 = 30, so the layer covers 20 to 40. The huge duration makes the time that the test
    // itself takes too small to matter.
    layer->addAnimation({"position", DWPoint {10, 10}, {}, 1e6, RZBasicAnimation::Timing::Linear});
    composite(hostTimeAfter(0.25e6));
    EXPECT_THAT((std::array {at(19, 5), at(20, 5), at(40, 5)}),
        ElementsAre(isColor(DWColor::clear()), isColor(red), isColor(DWColor::clear())));
    EXPECT_EQ(layer->position(), (DWPoint {90, 10}));
    composite(hostTimeAfter(2e6));
    EXPECT_THAT(at(99, 5), isColor(red));
}

TEST_F(Compositing, ATreeRendersIntoAContextInItsOwnCoordinates)
{
    const RZLayerRef layer = addVideo({500, 500, 20, 20}, PXOpenGLTextureCache().createTextureFromImage(flagFrame()));
    const auto context = DWContext::createBitmap(60, 60, 2);
    // At scale 2 the shift becomes (20, 10) pixels and the layer's 20 points become 40. Its
    // position at (500, 500) plays no part, as it's drawn in its own coordinates.
    context->translateCTM(10, 5);
    layer->renderInContext(*context);
    EXPECT_TRUE(showsFlag(context->pixelBuffer(), {20, 10, 40, 40}));
    EXPECT_THAT(pixelAt(*context, 19, 20), isColor(DWColor::clear()));
}

TEST_F(Compositing, AbsurdNumbersDoNoLastingHarm)
{
    const auto text = std::make_shared<RZTextLayer>();
    text->setString("text");
    root->addSublayer(text);
    const RZLayerRef picture = add({});
    picture->setContents(flagImage());
    const std::array<RZLayerRef, 4> layers {addVideo({}, flagFrame()), picture, add({}, red), text};
    // Zero, negative, vanishing and huge sizes, some far beyond the range of an int, then infinity
    // and NaN, which compares as false with everything.
    for (const double x : {0.0, -5.0, 1e-12, 1e7, 1e30, -1e300, double(INFINITY), double(NAN)}) {
        const std::function<void(RZLayer&, double)> setters[] {
            [](RZLayer& layer, double v) { layer.setBounds({0, 0, v, v}); },
            [](RZLayer& layer, double v) { layer.setPosition({v, v}); },
            [](RZLayer& layer, double v) { layer.setAffineTransform({v / 30, 0.1, 0, 1, 0, 0}); },
            [](RZLayer& layer, double v) { layer.setShadowOpacity(1), layer.setShadowRadius(v / 30); },
            [](RZLayer& layer, double v) { layer.setMasksToBounds(true), layer.setCornerRadius(v); },
            [](RZLayer& layer, double v) { layer.setContentsCenter({v, 0, v, v}), layer.setContentsScale(v / 30); },
            [](RZLayer& layer, double v) { layer.setContentsRect({0, 0, v, v}), layer.setOpacity(v); },
        };
        for (const auto& set : setters) {
            // The 30 puts an ordinary value back after each absurd one, so that the next setter
            // doesn't start from a layer that is already out of bounds.
            for (const double value : {x, 30.0}) {
                for (const RZLayerRef& layer : layers)
                    set(*layer, value);
                composite();
            }
        }
    }
    // Lies in front of the others and covers the whole bitmap, so its green shows that the
    // compositor still draws properly after all of the above.
    add({0, 0, 100, 100}, green);
    composite();
    EXPECT_THAT(at(30, 30), isColor(green));
}

} // namespace

} // namespace lumavex::test
