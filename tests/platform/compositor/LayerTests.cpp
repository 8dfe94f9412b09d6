/*
 * Checks a layer tree, its image queues and the context that draws them, first as plain objects
 * and then against a surface in memory. The tests outside the fixture call the objects directly
 * and pass times in by hand. Those on the fixture share one layer under a root layer, and most of
 * them read back the pixel that reaches the surface. A layer's changes get there by a flush or a
 * commit from the run loop, so these tests flush, drain or wait before they look.
 */
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/compositor/RZTextLayer.h>
#include <tests/support/Pixels.h>
#include <tests/support/Wait.h>

#include <future>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using Fate = RZImageQueue::Fate;

// The size equals that of the fixture's surface and layer, so a frame covers the pixel at 8, 8
// that shows() reads.
PXPixelBufferRef plainFrame(DWColor color)
{
    const auto context = DWContext::createBitmap(16, 16);
    context->setFillColor(color);
    context->fillRect({0, 0, 16, 16});
    return context->pixelBuffer();
}

TEST(RZLayer, FrameFollowsAnchorTransformAndFlipping)
{
    const RZLayerRef parent = RZLayer::layer(), child = RZLayer::layer();
    parent->setFrame({0, 0, 100, 100});
    parent->setGeometryFlipped(true);
    parent->addSublayer(child);
    child->setAnchorPoint({0, 1});
    child->setAffineTransform(DWAffineTransform::scaling(2, 2));
    // The frame is turned back into bounds and position through the anchor and the transform, so
    // both must be set first. The size 40 by 60 over a scale of 2 gives 20 by 30, and the anchor
    // {0, 1} puts the position at y = 20 + 60 = 80.
    child->setFrame({10, 20, 40, 60});
    EXPECT_EQ(child->bounds(), DWRect(0, 0, 20, 30));
    EXPECT_EQ(child->position(), (DWPoint {10, 80}));
    EXPECT_TRUE(child->contentsAreFlipped());
    EXPECT_EQ(child->convertToLayer(child->bounds(), nullptr), DWRect(10, 20, 40, 60));
    EXPECT_EQ(child->convertFromLayer(DWPoint {12, 20}, parent.get()), (DWPoint {1, 0}));

    child->setAutoresizingMask(FlexibleMinXMargin | FlexibleHeight);
    // The parent grows by 50 and 20. The left margin takes all of the 50, so x goes from 10 to 60,
    // and the height takes the 20.
    parent->setBounds({0, 0, 150, 120});
    EXPECT_EQ(child->frame(), DWRect(60, 20, 40, 80));
}

TEST(RZLayer, KeepsItsTreeInOrderAndFreeOfCycles)
{
    const RZLayerRef root = RZLayer::layer(), a = RZLayer::layer(), b = RZLayer::layer();
    RZLayerRef c = RZLayer::layer();
    for (const RZLayerRef& layer : {a, b, c})
        root->addSublayer(layer);
    root->insertSublayerAbove(a, b.get());
    EXPECT_THAT(root->sublayers(), ElementsAre(b, a, c));
    a->addSublayer(b);
    // root holds a, which has just taken b, so this would close a ring.
    EXPECT_THROW(b->addSublayer(root), ZKException);
    EXPECT_THAT(root->sublayers(), ElementsAre(a, c));

    a->setValue(c, "nextKeyLayer");
    c->setValue(a, "previousKeyLayer");
    EXPECT_EQ(a->valueForKey("nextKeyLayer").objectValue(), c);
    // The exchange gives up the test's reference and the removal gives up the tree's, so the layer
    // dies here. The nil below shows that values under these keys don't own their layers; two
    // layers naming each other would otherwise keep each other alive.
    std::exchange(c, nullptr)->removeFromSuperlayer();
    EXPECT_TRUE(a->valueForKey("nextKeyLayer").isNil());
}

TEST(RZLayer, ConstraintsFollowASiblingsText)
{
    using enum RZConstraint::Attribute;
    const RZLayerRef bar = RZLayer::layer(), track = RZLayer::layer();
    const auto label = std::make_shared<RZTextLayer>();
    bar->setBounds({0, 0, 600, 60});
    bar->setLayoutManager(RZConstraintLayoutManager::layoutManager());
    bar->addSublayer(track);
    bar->addSublayer(label);
    label->setName("label");
    label->addConstraint({MaxX, RZConstraint::superlayer, MaxX});
    label->addConstraint({MidY, RZConstraint::superlayer, MidY});
    // With a label of width w, the track runs from 3 * 60 = 180 to 600 - w - 5, which makes it 415
    // - w wide. The label was added after the track, so layout has to go by dependence and not by
    // sublayer order.
    track->addConstraint({MinX, RZConstraint::superlayer, Height, 3});
    track->addConstraint({MaxX, "label", MinX, 1, -5});
    track->addConstraint({Height, RZConstraint::superlayer, Height});
    DWRect observed;
    const Subscription observation = track->observe(
        "bounds", {.newValue = true}, [&](const KeyChange& change) { observed = change.newValue.to<DWRect>(); });

    for (const char* text : {"0:00", "10:00:00"}) {
        label->setString(text);
        bar->layoutIfNeeded();
        const DWSize size = label->preferredFrameSize();
        EXPECT_GT(size.width, 50);
        EXPECT_EQ(label->frame(), DWRect({600 - size.width, 30 - size.height / 2}, size));
        EXPECT_EQ(track->frame(), DWRect(180, 0, 415 - size.width, 60));
        EXPECT_EQ(observed, track->bounds());
    }
}

TEST(RZImageQueue, ShowsTheLatestThatIsDueAndReportsEachFateOnce)
{
    std::vector<std::pair<HostTime, Fate>> fates;
    RZImageQueue queue(3);
    auto insert = [&](HostTime time, bool survivesFlush = false) {
        return queue.insertImage(
            {plainFrame(red), time, true, survivesFlush, [&, time](Fate fate) { fates.emplace_back(time, fate); }});
    };
    // The times are out of order on purpose, and these three fill the queue.
    EXPECT_TRUE(insert(30) && insert(10) && insert(20));
    EXPECT_FALSE(insert(40));
    EXPECT_FALSE(queue.imageAt(9).buffer);
    // At 25 both 10 and 20 are due, so 10 has missed its turn and is collected, while 20 waits for
    // advanceTo to put it up.
    EXPECT_EQ(queue.collect(25), 1u);
    EXPECT_EQ(queue.nextChangeTime(), 20u);
    queue.advanceTo(25);

    insert(50, true);
    // This drops 30 but neither 20, which is on show, nor 50, which was marked to survive. The
    // mark is good for one flush: the next one takes 50 too.
    queue.flush();
    EXPECT_EQ(queue.imageAt(49).time, 20u);
    EXPECT_EQ(queue.imageAt(50).time, 50u);
    queue.flush();
    queue.invalidate();
    EXPECT_FALSE(insert(60));
    // 20 comes last because a shown image is released when it is taken down, here by invalidate.
    // The refused 40 and 60 get no callback.
    EXPECT_THAT(fates,
        ElementsAre(std::pair(10, Fate::Overtaken), std::pair(30, Fate::Flushed), std::pair(50, Fate::Flushed),
            std::pair(20, Fate::Shown)));
}

TEST(RZImageQueue, APictureTakenDownStaysDownThroughALaterFlush)
{
    RZImageQueue queue(3);
    ASSERT_TRUE(queue.insertImage({plainFrame(red), 10}));
    queue.advanceTo(15);
    ASSERT_TRUE(queue.imageAt(15).buffer);
    queue.clear();
    // A flush that comes before the compositor has drawn again, as when a movie that takes the place of
    // another one starts.
    queue.flush();
    // Zero says that a change is due at once: the flush has not swallowed the removal that clear
    // asked for.
    EXPECT_EQ(queue.nextChangeTime(), 0u);
    queue.advanceTo(20);
    EXPECT_FALSE(queue.imageAt(20).buffer);
}

class Context : public testing::Test {
protected:
    struct WatchfulLayer : RZLayer {
        void layerDidBecomeVisible(bool isVisible) override { news.emplace_back(isVisible ? "visible" : "invisible"); }
        void layerDidChangeDisplay(std::uint32_t display) override { news.push_back(std::to_string(display)); }
        std::vector<std::string> news;
    };

    Context()
    {
        layer->setFrame({0, 0, 16, 16});
        context->setLayer(RZLayer::layer());
        context->layer()->addSublayer(layer);
    }
    bool shows(DWColor color) const { return testing::Value(surface->shown()->colorAt(8, 8), isColor(color)); }

    const std::shared_ptr<MemorySurface> surface = std::make_shared<MemorySurface>(16, 16);
    const std::shared_ptr<WatchfulLayer> layer = std::make_shared<WatchfulLayer>();
    // A pointer, so that a test can destroy the context while the layer lives on.
    std::unique_ptr<RZContext> context = std::make_unique<RZContext>(surface);
};

TEST_F(Context, ShowsFramesAtTheirTimesWhileTheMainThreadIsBlocked)
{
    const auto queue = std::make_shared<RZImageQueue>(4);
    layer->setContents(queue);
    queue->insertImage({plainFrame(red), 0});
    context->flush();
    EXPECT_TRUE(shows(red));

    std::promise<HostTime> replaced;
    const HostTime due = hostTimeAfter(0.05);
    // This is more than a day ahead and goes in before the green frame, so waiting for the first
    // time seen would miss the nearer one.
    queue->insertImage({plainFrame(blue), hostTimeAfter(1e5)});
    queue->insertImage(
        {.buffer = plainFrame(red), .time = 1, .didRelease = [&](Fate) { replaced.set_value(currentHostTime()); }});
    queue->insertImage({plainFrame(green), due});
    // The test's thread blocks here without turning its run loop, so the swap has to happen on
    // another thread.
    EXPECT_GE(replaced.get_future().get(), due);
    EXPECT_TRUE(waitUntil([&] { return shows(green); }));

    queue->invalidate();
    EXPECT_TRUE(waitUntil([&] { return shows(DWColor::clear()); }));
}

TEST_F(Context, CommitsFromTheRunLoopButNotDuringATransactionAndThenSleeps)
{
    context->flush();
    {
        const RZTransaction transaction(RZTransaction::withoutActions);
        layer->setBackgroundColor(red);
        ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 0.05);
        // The run loop has turned, but the open transaction holds the change back.
        EXPECT_TRUE(shows(DWColor::clear()));
    }
    ASSERT_TRUE(waitUntil([&] { return shows(red); }));
    drainRunLoop();
    context->flush();
    const int frameCount = surface->frameCount();
    ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 0.1);
    // With nothing left to change, a further 0.1 s must not draw a single frame.
    EXPECT_EQ(surface->frameCount(), frameCount);
}

TEST_F(Context, AnimatesChangesOnlyOnTheScreenAndToTheirEnd)
{
    {
        const RZTransaction slow({.animationDuration = 1e6});
        layer->setBackgroundColor(red);
        context->flush();
        // The first colour appears at once in spite of the long duration, since the layer has not
        // been on screen before. The blue one then starts from red and barely moves.
        EXPECT_TRUE(shows(red));
        layer->setBackgroundColor(blue);
        context->flush();
        EXPECT_TRUE(shows(red));
    }
    layer->setBackgroundColor(green);
    // The comparison is exact, so the animation must finish on its end value and not just near it.
    EXPECT_TRUE(waitUntil([&] { return surface->shown()->colorAt(8, 8) == green; }));

    layer->addAnimation({"opacity", 0.0, {}, 1e6});
    const RZTransaction atOnce(RZTransaction::withoutActions);
    layer->setOpacity(0.5);
    EXPECT_EQ(layer->presentationValueForKey("opacity").doubleValue(), 0.5);
}

TEST_F(Context, TellsLayersWhenAndWhereTheyAreSeen)
{
    const std::function<void()> steps[] {
        [&] { context->setDisplay(7, 1); },
        [&] { context->layer()->insertSublayer(layer, 0); },
        [&] { context->setVisible(false); },
        [&] { context->setVisible(true); },
        [&] { layer->removeFromSuperlayer(); },
        [&] { context->setLayer(layer); },
        [&] { context = nullptr; },
    };
    for (const auto& step : steps) {
        step();
        drainRunLoop();
    }
    // The first step accounts for "visible" and "7", and the second, which puts the layer back
    // under the same parent, for nothing. The other five bring one entry each; the display is not
    // announced again when the layer returns.
    EXPECT_THAT(layer->news, ElementsAre("visible", "7", "invisible", "visible", "invisible", "visible", "invisible"));
    EXPECT_FALSE(layer->context());
}

} // namespace

} // namespace lumavex::test
