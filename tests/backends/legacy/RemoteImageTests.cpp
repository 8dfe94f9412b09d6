/*
 * Checks that pictures from a server process reach a consumer here whole, and that replies and
 * messages whose figures don't add up are refused. A scripted server's step routine hands frames
 * to its image sender, which lends them to this process, where a Collector keeps them until the
 * test takes them. The last test has no server: it plays the sending end over two ports and serves
 * each message on its own thread, so nothing there depends on timing.
 */
#include <lumavex/backends/legacy/LVMovieMachPortRenderHelper.h>
#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/RemoteImageReceiver.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/protocol/SharedBlock.h>
#include <lumavex/render/LVImageConsumerFanOut.h>
#include <services/server/ImageSender.h>
#include <tests/backends/legacy/ScriptedLink.h>
#include <tests/support/Frames.h>

namespace lumavex::test {
namespace {

// Keeps frames by host time, so a second one for the same time replaces the first and isn't
// counted. They may arrive on another thread than the test's, hence the lock and the atomic count.
class Collector final : public LVImageConsumer {
public:
    using Frames = std::map<HostTime, PXPixelBufferRef>;

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override
    {
        std::scoped_lock lock(_mutex);
        _frames[hostTime] = std::dynamic_pointer_cast<PXPixelBuffer>(buffer);
    }
    void flushImageBuffersAfterHostTime(HostTime) override { ++flushes; }

    /// Waits for that many frames, and keeps none.
    Frames take(std::size_t count)
    {
        EXPECT_TRUE(waitUntil([&] {
            std::scoped_lock lock(_mutex);
            return _frames.size() >= count;
        }));
        // The wait has let go of its lock, so more than count frames may be here by now; all of
        // them are handed over.
        std::scoped_lock lock(_mutex);
        return std::exchange(_frames, {});
    }

    std::atomic<int> flushes = 0;

private:
    std::mutex _mutex;
    Frames _frames;
};

struct RemoteImages : ScriptedLink {
    std::shared_ptr<Helper> helper = std::make_shared<Helper>(newProxy());
    std::shared_ptr<Collector> collector = std::make_shared<Collector>();
};

TEST_F(RemoteImages, ReachTheFanOutWholeAndOutliveTheirServer)
{
    helper->_imageConsumerFanOut()->addImageConsumer(collector);
    auto renderHelper = LVMovieMachPortRenderHelper::initForMediaHelper(*helper);
    ASSERT_TRUE(renderHelper);
    for (int number = 1; number <= 6; ++number)
        EXPECT_EQ(callServer(routine::step, helper->identifier, number), noErr);
    EXPECT_EQ(callServer(routine::stop, helper->identifier), noErr);
    auto frames = collector->take(6);
    EXPECT_TRUE(waitUntil([&] { return collector->flushes == 1; }));

    // Naming the service again is how the test ends its server. Pixels, attachments and traits
    // must still read the same without it and without the render helper, and the identifier that
    // the former server gave out must no longer yield a render helper.
    controller.setServiceName(builtFile("tests/ScriptedServer"));
    renderHelper = nullptr;
    for (const auto& [hostTime, frame] : frames) {
        EXPECT_EQ(readBarCode(*frame), int(hostTime));
        EXPECT_EQ(Value(frame->attachments()), (Dictionary {{"number", hostTime}}));
        EXPECT_EQ(frame->traits().pixelAspectRatio, (PixelAspectRatio {4, 3}));
    }
    EXPECT_FALSE(LVMovieMachPortRenderHelper::initForMediaHelper(*helper));
}

TEST_F(RemoteImages, AreBoundedWhileHeldAndReuseTheirMemory)
{
    auto [port, context] = callServer(routine::imageSenderPortAndContext, helper->identifier);
    auto provider = LVMachPortImageProvider::initWithImageConsumer(collector, port, context);
    for (int number = 1; number <= 99; number += 2)
        EXPECT_EQ(callServer(routine::step, helper->identifier, number), noErr);
    EXPECT_EQ(serverObjectCount(), 1);
    auto held = collector->take(ImageSender::mostFramesLent);
    ASSERT_EQ(held.size(), ImageSender::mostFramesLent);

    // The address is read first, because erasing frame 5 gives its memory back to the sender. The
    // newest frame, 99, then has to arrive at that very address, and those sent between the held
    // ones and it are skipped.
    const std::uint8_t* givenBack = held[5]->baseAddress();
    held.erase(5);
    auto newest = collector->take(1);
    ASSERT_TRUE(newest[99]);
    EXPECT_EQ(readBarCode(*newest[99]), 99);
    EXPECT_EQ(newest[99]->baseAddress(), givenBack);
    for (const auto& [hostTime, frame] : held)
        EXPECT_EQ(readBarCode(*frame), int(hostTime));
}

TEST_F(ScriptedLink, MakesStillsOnlyOfPixelsThatCoverTheirStatedSize)
{
    LVMovie_Kestrane movie(newProxy(), nullptr);
    struct Reply {
        int width, height, bytesPerRow, bytes;
        bool isWhole;
    };
    // A pixel takes 4 bytes, so 4 x 2 needs rows of 16 and 32 bytes in all; rows of 20 need 40.
    // The last case comes to 2^42 bytes, which is 0 in 32 bits, so a check made in int would find
    // 64 bytes plenty.
    constexpr Reply replies[] = {
        {4, 2, 16, 32, true},
        {4, 2, 20, 40, true},
        {4, 2, 16, 31, false},
        {4, 2, 12, 32, false},
        {0, 2, 16, 32, false},
        {4, -2, 16, 32, false},
        {4, 2, -16, 32, false},
        {1 << 20, 1 << 20, 4 << 20, 64, false},
    };
    for (auto kind :
        {LVMovieFrameImageTypePXPixelBufferRef, LVMovieFrameImageTypeDWImageRef, LVMovieFrameImageTypeSBImage}) {
        for (auto [width, height, bytesPerRow, bytes, isWhole] : replies) {
            auto image = movie.frameImageAtTime(LVZeroTime,
                {{LVMovieFrameImageType, kind}, {"width", width}, {"height", height}, {"bytesPerRow", bytesPerRow},
                    {"bytes", bytes}},
                nullptr);
            EXPECT_EQ(image != nullptr, isWhole)
                << kind << " of " << width << " x " << height << ", " << bytesPerRow << " a row, " << bytes;
        }
    }
}

TEST_F(ScriptedLink, TellsAServerThatDrawsIntoAWindowWhereTheViewIsThere)
{
    const Subscription installation = WindowServer::install(std::make_shared<MemoryWindowServer>());
    const auto window = std::make_shared<ZKWindow>(DWRect(100, 100, 640, 384));
    const auto view = std::make_shared<ZKView>(DWRect(10, 20, 100, 50));
    window->contentView()->addSubview(view);
    const auto movie = newLegacyMovie();
    auto seenByServer = [] { return stringFromServerWithSelector(selector::nodeComments, 0).value(); };
    const std::string before = seenByServer();

    // Of the four syncs only the second may reach the server: the first comes before the canvases
    // start, the third has a view in no window, and the last comes after they stop. The repeated
    // start mustn't be told twice either.
    movie->_syncWithView(*view);
    movie->_startUsingPenCanvasesUsingWindowRefForPort(true);
    movie->_startUsingPenCanvasesUsingWindowRefForPort(true);
    EXPECT_FALSE(movie->usesVisualContext());
    movie->_syncWithView(*view);
    const auto outside = std::make_shared<ZKView>(DWRect(0, 0, 10, 10));
    movie->_syncWithView(*outside);
    movie->_stopUsingPenCanvases();
    movie->_syncWithView(*view);
    EXPECT_TRUE(movie->usesVisualContext());
    // Heights count down from the top of the window: 384 - 20 - 50 = 314 for the view's upper
    // edge, 384 - 20 = 364 for its lower.
    EXPECT_EQ(seenByServer().substr(before.size()),
        "canvas corners 10,314 110,314 110,364 10,364 region 10 314 100 50 frames ");
}

TEST(RemoteImageReceiver, GivesBackWhatItCannotDeliver)
{
    // The defaults make a frame that is accepted: 16 rows of 16 bytes fill 0 to 255, and 8 rows of
    // 16 from 256 on end at 384, the size of the memory mapped at 4096 below.
    struct Frame {
        std::uint64_t contextError = 0;
        RemoteImageKind kind = RemoteImageKind::PixelBuffer;
        PixelBufferDescription description {16, 16, kPXPixelFormatType_420YpCbCr8BiPlanar, 2};
        std::size_t descriptionSize = 40;
        wire::PlaneDescriptions planes {{0, 16, 16, 16}, {256, 8, 8, 16}};
        std::uint64_t address = 4096;
        std::uint64_t size = 384;
    };
    // Each differs from the good frame in one field. Some would look right after wrapping: a
    // height of 2^32 + 16 is 16 in 32 bits, an offset of 2^64 - 9 plus 128 bytes comes to 119, and
    // 16 rows of 2^60 bytes come to 0.
    const Frame faulty[] {{.contextError = 1}, {.kind = RemoteImageKind::OpenGLBuffer}, {.descriptionSize = 36},
        {.description {16, (1ull << 32) + 16, kPXPixelFormatType_420YpCbCr8BiPlanar, 2}},
        {.description {16, 16, kPXPixelFormatType_32BGRA, 0, 64}}, {.planes {{0, 16, 16, 16}}},
        {.planes {{0, 16, 16, 16}, {UINT64_MAX - 8, 8, 8, 16}}}, {.planes {{0, 16, 16, 1ull << 60}, {256, 8, 8, 16}}},
        {.address = 8192}, {.size = 383}, {.size = 385}};

    auto collector = std::make_shared<Collector>();
    RemoteImageReceiver receiver(collector);
    auto inbox = MachPort::allocate();
    auto releases = MachPort::allocate();
    auto serveNext = [&] {
        MachMessage message;
        EXPECT_EQ(inbox.port.receive(message), noErr);
        receiver.serve(message);
    };
    // Counts the release messages that act causes. A message with identifier 0 follows them as an
    // end mark, so the loop stops without a time-out even when nothing was given back.
    auto releasesAfter = [&](const std::function<void()>& act) {
        act();
        EXPECT_EQ(machSend(releases.right, MachMessage(0)), noErr);
        int count = 0;
        for (MachMessage message; releases.port.receive(message) == noErr && message.identifier != 0;)
            ++count;
        return count;
    };
    auto send = [&](const Frame& frame) {
        EXPECT_EQ(LVMachPortImageReceiver::setImageBufferForHostTime.post(inbox.right,
                      receiver.context() + frame.contextError, frame.kind,
                      Data::copying(&frame.description, frame.descriptionSize), {}, frame.planes, frame.address,
                      frame.size, releases.right, 1, 1),
            noErr);
        serveNext();
    };
    EXPECT_EQ(
        LVMachPortImageTask::mapMemory(inbox.right, 4096, MachRight::memoryEntry(SharedMemory::create(384))).status,
        noErr);
    serveNext();

    for (const Frame& frame : faulty)
        EXPECT_EQ(releasesAfter([&] { send(frame); }), 1) << &frame - faulty;
    // Nothing goes back while the collector holds the good frame. The map that take returns dies
    // at once, and the release comes then.
    EXPECT_EQ(releasesAfter([&] { send({}); }), 0);
    EXPECT_EQ(releasesAfter([&] { collector->take(1); }), 1);

    std::array<std::uint8_t, 128 + 4> planesAndPixel {};
    planesAndPixel.back() = 7;
    auto surface
        = sharedBlockOf({nativeBytes(PixelBufferDescription {1, 1, kPXPixelFormatType_32BGRA, 0, 4}), planesAndPixel});
    EXPECT_EQ(LVMachPortImageReceiver::setGlazenForHostTime.post(
                  inbox.right, receiver.context(), MachRight::memoryEntry(surface), 2),
        noErr);
    serveNext();
    EXPECT_EQ(collector->take(1).at(2)->baseAddress()[3], 7);

    // After stop even the good frame has to go back to its sender.
    receiver.stop();
    EXPECT_EQ(releasesAfter([&] { send({}); }), 1);
}

} // namespace

} // namespace lumavex::test
