/*
 * Tests the path of a frame from the renderer through the image queue to the compositor's surface.
 * The lower tests use the queue boss directly with times an hour ahead, so no frame falls due
 * while levels and flushes are counted. The fixture then connects a renderer to a layer and a
 * surface in memory, and polls until a given bar code can be read there. Together they cover how
 * the queue is sized, flushed and refilled, and how a frame may be altered on its way in.
 */
#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/render/LVRZImageQueueBoss.h>
#include <lumavex/render/LVRZLayerRenderer.h>
#include <tests/render/Screenshots.h>

namespace lumavex::test {
namespace {

constexpr HostTime hour = 3600 * hostTicksPerSecond;

TEST(ImageQueueSettings, AreCompleted)
{
    // The values are depth, low level and high level, with 0 for not given. Depth 2 is raised to
    // 4. The high level is half the depth but at least one above the low one: 8 for depth 16, and
    // 4 for depth 4 with low level 3. A high level of 50 is cut to the depth, 8. For the largest
    // low level, adding one would wrap around to 0, so the high level stays at the same maximum.
    const std::pair<ImageQueueSettings, ImageQueueSettings> cases[] {
        {{0, 0, 0}, {16, 3, 8}},
        {{2, 0, 0}, {4, 3, 4}},
        {{0, 3, 3}, {16, 3, 4}},
        {{8, 2, 50}, {8, 2, 8}},
        {{0, UINT32_MAX, 0}, {16, UINT32_MAX, UINT32_MAX}},
    };
    for (const auto& [given, wanted] : cases)
        EXPECT_EQ(given.completed(), wanted) << given.depth << " " << given.lowWaterLevel;

    EXPECT_EQ(LVRZImageQueueBoss().tavolinImageQueue()->colorQuality(), PixelTransfer::Quality::Fast);
    const ImageQueueSettings accurate = ImageQueueSettings {.usesLowQualityColor = false}.completed();
    EXPECT_EQ(LVRZImageQueueBoss(accurate).tavolinImageQueue()->colorQuality(), PixelTransfer::Quality::Best);
}

TEST(ImageQueueBoss, KeepsEarlierFramesThroughAFlushAndHandsBackThoseWithoutRoom)
{
    LVRZImageQueueBoss boss({6, 3, 6});
    const HostTime start = currentHostTime() + hour;
    EXPECT_EQ(boss.lowWaterHostTime(), 0U);
    for (int number = 0; number < 4; ++number)
        boss.setImageBuffer(barCodeFrame(number), start + number);
    // With a low level of 3 the answer is the time at which three frames remain: of four frames,
    // that is the second. An empty queue answers 0, as checked above.
    EXPECT_EQ(boss.lowWaterHostTime(), start + 1);
    EXPECT_THAT(boss.flushImageBuffersAfterHostTime(noHostTime), testing::IsEmpty());
    EXPECT_EQ(boss.shadowQueueOccupancy(), 4U);

    // The frame at start + 3 is dropped and three should stay. The four old entries still occupy
    // their slots, so a depth of 6 leaves room for two, and the third is handed back to the
    // caller.
    const auto surplus = boss.flushImageBuffersAfterHostTime(start + 2);
    ASSERT_EQ(surplus.size(), 1U);
    EXPECT_EQ(surplus[0].hostTime, start + 2);
    // Collecting frees the four old entries, and what remains is start and start + 1. With fewer
    // than three frames, the low water time is the earliest one.
    EXPECT_EQ(boss.collect(), 4U);
    EXPECT_EQ(boss.tavolinImageQueue()->imageAt(start + hour).time, start + 1);
    EXPECT_EQ(boss.lowWaterHostTime(), start);
}

TEST(ImageQueueBoss, HasNoRoomInAFullQueueWhateverTheLevels)
{
    // Both levels are far beyond the depth, so after four frames it is the depth of 4 that ends
    // the room.
    LVRZImageQueueBoss boss(ImageQueueSettings {4, UINT32_MAX, 0}.completed());
    for (int number = 0; number < 4; ++number) {
        EXPECT_TRUE(boss.isBelowHighWaterLevel());
        boss.setImageBuffer(barCodeFrame(number), currentHostTime() + hour);
    }
    EXPECT_FALSE(boss.isBelowHighWaterLevel());
}

TEST(ImageQueueBoss, QueuesAFrameItselfUnlessItIsAltered)
{
    LVRZImageQueueBoss boss;
    const auto frame = barCodeFrame(1, kPXPixelFormatType_420YpCbCr8Planar);
    // Puts one frame through the given alteration and returns what the queue shows for the present
    // moment, so a comparison of pointers tells whether the frame itself was queued.
    auto queued = [&](const PXImageBufferRef& buffer, std::function<SBImageRef(const SBImageRef&)> alter) {
        const auto helper = std::make_shared<Alteration>(std::move(alter));
        boss.alteration().setHelper(helper);
        boss.setImageBuffer(buffer, currentHostTime());
        return std::dynamic_pointer_cast<PXPixelBuffer>(boss.tavolinImageQueue()->imageAt(currentHostTime()).buffer);
    };
    EXPECT_EQ(queued(frame, std::identity()), frame);
    // A helper that returns null, or throws as in the case further down, must not cost the frame:
    // the unaltered one is queued instead.
    EXPECT_EQ(queued(frame, [](const SBImageRef&) { return nullptr; }), frame);
    EXPECT_EQ(readBarCode(*queued(frame, frame99)), 99);
    EXPECT_EQ(queued(frame, [](const SBImageRef&) -> SBImageRef { throw std::runtime_error("no filter"); }), frame);

    const auto altered = queued(framedBarCode(7), overRed);
    EXPECT_EQ(altered->encodedSize(), (DWSize {213, 96}));
    EXPECT_EQ(readBarCode(*altered), 7);
}

struct LayerRenderer : testing::Test {
    LayerRenderer()
    {
        layer->setFrame({0, 0, 320, 192});
        context.setLayer(layer);
        renderer->setLayer(layer.get());
        context.flush();
    }

    testing::AssertionResult shows(int number)
    {
        return comesToShow(number, [&] { return pictureIn(surface->shown()); });
    }

    std::shared_ptr<MemorySurface> surface = std::make_shared<MemorySurface>(320, 192);
    RZContext context {surface};
    RZLayerRef layer = RZLayer::layer();
    // Declared after the layer, so it is destroyed before the layer whose plain pointer it was
    // given.
    std::shared_ptr<LVRZLayerRenderer> renderer = std::make_shared<LVRZLayerRenderer>();
};

TEST_F(LayerRenderer, TopsUpTheCompositorUntilTheLastFrame)
{
    // Fifty frames, 10 ms apart, are more than the 16 that a queue holds when no depth is given,
    // so the last one appears only if the renderer keeps refilling.
    const HostTime start = hostTimeAfter(0.1);
    for (int number = 0; number < 50; ++number)
        renderer->setImageBuffer(barCodeFrame(number), start + number * hostTicksPerSecond / 100);
    EXPECT_TRUE(shows(49));
}

TEST_F(LayerRenderer, ShowsTheStillThatFollowsEachFlush)
{
    const auto never = barCodeFrame(200);
    for (int number = 0; number < 30; ++number) {
        const auto still = barCodeFrame(number, kPXPixelFormatType_420YpCbCr8Planar);
        // These frames are due in an hour and must never be seen. They crowd the queue, so the
        // still gets through only if the flush really makes room.
        for (int ahead = 0; ahead < 12; ++ahead)
            renderer->setImageBuffer(never, currentHostTime() + hour);
        // Alternates between flushing from time 0 and from the present; the still must show after
        // either.
        renderer->flushImageBuffersAfterHostTime(number % 2 ? currentHostTime() : 0);
        renderer->setImageBuffer(still, currentHostTime());
        ASSERT_TRUE(shows(number));
    }
    // Waits because the frames may be let go some time after the flush. A count of 1 means that
    // neither queue nor renderer holds on to one.
    EXPECT_TRUE(waitUntil([&] { return never.use_count() == 1; }));
}

TEST_F(LayerRenderer, MovesToAnotherLayerAndAnnouncesOnlyRealChanges)
{
    const auto queue = layer->contents();
    const auto other = RZLayer::layer();
    renderer->setLayer(other.get());
    EXPECT_EQ(other->contents(), queue);
    EXPECT_EQ(layer->contents(), nullptr);

    int changes = 0;
    // Observed from here on, so the move between layers above is not counted.
    const Subscription observation
        = renderer->observe(LVImageConsumer::preferredAttributesKey, {}, [&](const KeyChange&) { ++changes; });
    renderer->setPreferredAttribute(1, LVImageConsumerOpenGLDisplayMaskKey);
    renderer->setPreferredAttribute(1, LVImageConsumerOpenGLDisplayMaskKey);
    renderer->setHasRZRenderingContext(false);
    // The first mask and the lost rendering context count. Setting the same mask again does not.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(renderer->preferredAttributes()->contains(LVImageConsumerOpenGLDisplayMaskKey));
}

} // namespace

} // namespace lumavex::test
