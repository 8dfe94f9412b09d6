/*
 * Covers regions, events in byte form, and window servers both in memory and on an X display. The
 * memory server lets tests read pixels back through `screenshot` and set displays by hand, while
 * the X tests connect to a running display. `fill` paints a surface for the compositing test.
 * Observers are held in locals for as long as their notifications are counted.
 */
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/window/DWSRegion.h>
#include <lumavex/platform/window/MemoryWindowServer.h>
#include <lumavex/platform/window/x11/X11WindowServer.h>
#include <tests/support/Pixels.h>
#include <tests/support/XDisplay.h>

namespace lumavex::test {
namespace {

// Paints far beyond the buffer's edges whatever `damage` says, so a test can tell the drawn pixels
// from those that `endFrame` declares changed.
void fill(WindowSurface& surface, DWColor color, const DWRect& damage = {0, 0, 1000, 1000})
{
    const auto context = DWContext::createWithPixelBuffer(surface.beginFrame());
    context->setFillColor(color);
    context->fillRect({0, 0, 1000, 1000});
    surface.endFrame({&damage, 1});
}

TEST(Region, CoversTheCentresInsideAShape)
{
    // Negative sizes extend back from the origin: 30 - 20 = 10, which gives the square from 10 to
    // 30 on both axes.
    const auto square = DWSRegion::withRect({30, 30, -20, -20});
    EXPECT_EQ(square.rects(), std::vector {DWRect(10, 10, 20, 20)});
    EXPECT_EQ(DWSRegion::withQuadrangle({{{10, 10}, {30, 10}, {30, 30}, {10, 30}}}), square);

    // The diamond holds points where |x - 10| + |y - 10| stays within 10. (10, 3) gives 7 and is
    // inside; (2, 2) and (18, 18) both give 16 and are outside, although (18, 18) lies within the
    // bounds of the intersection.
    const auto diamond = DWSRegion::withQuadrangle({{{10, 0}, {20, 10}, {10, 20}, {0, 10}}});
    EXPECT_TRUE(diamond.contains({10, 3}));
    EXPECT_FALSE(diamond.contains({2, 2}));
    EXPECT_EQ(diamond.intersection(square).bounds(), DWRect(10, 10, 10, 10));
    EXPECT_FALSE(diamond.intersection(square).contains({18, 18}));
    // Coordinates that are not numbers must give an empty region, even beside huge finite ones.
    EXPECT_TRUE(DWSRegion::withQuadrangle({{{NAN, 0}, {NAN, 1e300}, {NAN, NAN}, {NAN, -1e300}}}).isEmpty());
}

TEST(Event, SurvivesItsBytesAndRefusesDamagedOnes)
{
    const DWEvent event {
        ZKEventType::KeyDown, 7, {1.5, 2}, ZKShiftKeyMask, 3.25, 1, -1, "é", "e", ZKKeyCode::UpArrow, true, true};
    const Data bytes = DWEventCreateData(event);
    EXPECT_EQ(DWEventCreateFromData(bytes.bytes()), event);
    EXPECT_FALSE(DWEventCreateFromData(bytes.slice(0, bytes.size() / 2).bytes()));
    // An unknown event type can be written, but is refused when read back.
    EXPECT_FALSE(DWEventCreateFromData(DWEventCreateData({ZKEventType(200)}).bytes()));
}

TEST(WindowServer, SurfacesLieOverTheirWindowAndChangeTogether)
{
    // At a scale of 2 the window's 40 points are 80 pixels. Bounds are given in points, while
    // `colorAt` and `surfaceFrames` count pixels, so the surface at (10, 5) appears at pixel (20,
    // 10).
    const auto server = std::make_shared<MemoryWindowServer>(2);
    const auto installed = WindowServer::install(server);
    const auto window = std::static_pointer_cast<MemoryWindow>(server->createWindow({0, 0, 40, 40}, {}));
    EXPECT_EQ(DWSFindWindow(DWSMainConnectionID(), window->number()), window);
    // A window number is looked up together with its connection, so another connection's id finds
    // nothing.
    EXPECT_FALSE(DWSFindWindow(DWSMainConnectionID() + 1, window->number()));
    auto colorAt = [&](int x, int y) { return window->screenshot()->colorAt(x, y); };

    fill(*window->buffer(), red);
    auto surface = window->addSurface();
    surface->setBounds({10, 5, 10, 10});
    // The frame is finished on another thread; joining it first makes the checks below independent
    // of timing.
    std::thread([&] { fill(*surface, green); }).join();
    EXPECT_THAT(colorAt(25, 15), isColor(red));
    surface->setOrderedIn(true);
    EXPECT_THAT(colorAt(25, 15), isColor(green));
    EXPECT_EQ(window->surfaceFrames(), std::vector {DWRect(20, 10, 20, 20)});

    // While `hold` lives, neither the move nor the new frame shows. Both appear together when it
    // is released.
    auto hold = server->disableUpdates();
    surface->moveTo({30, 30});
    // This damage is in pixels: it covers (25, 15) but not (50, 15), which stays red although the
    // buffer there is blue too.
    fill(*window->buffer(), blue, {0, 0, 40, 40});
    EXPECT_THAT(colorAt(25, 15), isColor(green));
    hold.reset();
    EXPECT_THAT(colorAt(25, 15), isColor(blue));
    EXPECT_THAT(colorAt(50, 15), isColor(red)) << "only the damage is shown";
    EXPECT_THAT(colorAt(70, 70), isColor(green));
    // Dropping the surface uncovers the window's own pixels, still red at (70, 70) because that
    // place lay outside the damage.
    surface = nullptr;
    EXPECT_THAT(colorAt(70, 70), isColor(red));
}

TEST(WindowServer, AnnouncesItsDisplays)
{
    const auto server = std::make_shared<MemoryWindowServer>();
    const auto installed = WindowServer::install(server);
    int changes = 0;
    const auto observation = ZKNotificationCenter::defaultCenter().addObserver(
        DWDisplayDidReconfigureNotification, nullptr, [&](auto&) { ++changes; });
    server->setDisplays({{5, {0, 0, 100, 100}}, {9, {100, 0, 100, 100}}});
    // Two displays set in one call make one notification.
    EXPECT_EQ(changes, 1);
    // The mask comes from the position in the list, not from the id: display 9 is second, so its
    // bit is 1 << 1 = 2. An id that is not listed gives 0.
    EXPECT_EQ(DWDisplayIDToOpenGLDisplayMask(9), 2);
    EXPECT_EQ(DWDisplayIDToOpenGLDisplayMask(6), 0);
    // The rectangle spans x from 90 to 120, with 10 on display 5 and 20 on display 9, so the
    // larger share decides. One that touches no display falls to the first.
    EXPECT_EQ(DWDisplayShowingRect({90, 0, 30, 30}).id, 9);
    EXPECT_EQ(DWDisplayShowingRect({900, 0, 30, 30}).id, 5);
}

TEST(WindowServer, SaysWhetherItsWindowsReachAScreen)
{
    EXPECT_FALSE(MemoryWindowServer().showsWindows());
    // The tests run on a display of their own.
    const auto onDisplay = connectToXServer();
    ASSERT_TRUE(onDisplay);
    EXPECT_TRUE(onDisplay->showsWindows());
}

TEST(WindowServer, TellsOnceThatItsDisplayHasGone)
{
    auto display = std::make_unique<XDisplay>();
    // Copied, because the name is still needed for checks while `display` is destroyed further
    // down.
    const std::string name = display->name();
    const auto server = connectToXServer(name.c_str());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->displayName(), name);
    EXPECT_NE(server->connectionID(), 0u);
    int losses = 0;
    const auto observation = ZKNotificationCenter::defaultCenter().addObserver(
        DWWindowServerDidLoseConnectionNotification, nullptr, [&](auto&) { ++losses; });
    const auto window = server->createWindow({0, 0, 100, 100}, {});
    window->orderFront();
    display.reset();
    // The loss is noticed through the main run loop, so the loop has to run here; the limit ends
    // the wait if no notification comes.
    ZKRunLoop::mainRunLoop()->runUntil([&] { return losses > 0; }, 30);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(server->connectionID(), 0u);
    // What the program does from then on asks nothing more of the server.
    window->setTitle("gone");
    // The condition is never met, so the loop runs its full time and a second notification would
    // have the chance to be counted.
    ZKRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(losses, 1);
}

} // namespace

} // namespace lumavex::test
