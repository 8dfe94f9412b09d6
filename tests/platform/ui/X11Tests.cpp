/*
 * Runs the toolkit against a private X server, with ordinary X programs as its counterpart. They
 * move the pointer, type, take screenshots and exchange clipboards and drags, so what is checked
 * is what others see. Both sides work at their own pace, so nearly each result is waited for.
 * Whenever a program needs answers from this process, events must go on being handled while it
 * runs.
 */
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/platform/window/x11/X11WindowServer.h>
#include <tests/platform/ui/TestViews.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/XDisplay.h>

#include <sys/socket.h>
#include <thread>
#include <xcb/xcb.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

/// A real window at (100, 100) of a private X server, judged by other programs.
class X11 : public testing::Test {
protected:
    explicit X11(const std::vector<std::string>& serverOptions = {})
        : display(serverOptions)
    {
        window->setTitle("Größe");
        window->setContentView(view);
        window->makeKeyAndOrderFront();
    }

    // The server maps and focuses the window in its own time, and keys sent earlier would be lost.
    // The assertion needs a function returning void, so it cannot be in the constructor.
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([&] { return display.xdotool("getwindowfocus -f") == number() + "\n"; }));
    }

    std::string number() const { return std::to_string(window->windowNumber()); }
    // Coordinates are those of the screen, counted from the top left. Screenshots are repeated
    // until the colour is right, because drawing reaches the server with a delay.
    bool shows(int x, int y, DWColor color) const
    {
        return waitUntil(
            [&] { return testing::Value(display.screenshot(DWRect(x, y, 2, 2))->colorAt(0, 0), isColor(color)); });
    }
    /// Runs a program while we go on answering it.
    ProcessResult converse(const std::string& script) const
    {
        // The final dot marks the end of the script even if a command in it failed, and it stays
        // in the output that callers compare. Calling wait at once would block this process while
        // the program may be waiting for its answer.
        Process process({"sh", "-c", script + "; printf ."}, display.environment());
        EXPECT_TRUE(waitUntil([&] { return process.outputSoFar().ends_with('.'); }));
        return process.wait();
    }

    XDisplay display;
    // Comes after the display it connects to and before the window, which needs an installed
    // server.
    Subscription installation = WindowServer::install(connectToXServer(display.name().c_str()));
    std::shared_ptr<DragView> view = std::make_shared<DragView>(DWRect());
    // Frames count from the bottom of the 600 high screen, so the top edge is 600 - 400 - 100 =
    // 100 from the top.
    std::shared_ptr<ZKWindow> window = std::make_shared<ZKWindow>(DWRect(100, 400, 200, 100));
};

TEST_F(X11, AWindowIsDrawnResizedAndExposed)
{
    EXPECT_EQ(ZKScreen::mainScreen().frame, DWRect(0, 0, XDisplay::width, XDisplay::height));
    EXPECT_EQ(display.xdotool("getwindowname " + number()), "Größe\n");
    add<Swatch>(*view, {0, 0, 50, 20}, red);
    EXPECT_TRUE(shows(110, 190, red));

    display.xdotool("windowsize " + number() + " 300 200 windowmove " + number() + " 50 60");
    // Moved to 60 from the top and 200 high, the window has its bottom at 600 - 60 - 200 = 340.
    // The point checked next lies in the part that the resize added.
    EXPECT_TRUE(waitUntil([&] { return window->frame() == DWRect(50, 340, 300, 200); }));
    EXPECT_TRUE(shows(340, 250, blue));

    const auto surface = window->serverWindow()->addSurface();
    // These bounds count from the window's top left, so on the screen the surface covers 150 to
    // 190 across and 70 to 110 down, and the green half ends at 170.
    surface->setBounds({100, 10, 40, 40});
    surface->setOrderedIn(true);
    // A frame may be drawn on another thread. It is finished before the window is unmapped, so the
    // green seen after mapping has to come from what was kept.
    std::thread([&] {
        const auto context = DWContext::createWithPixelBuffer(surface->beginFrame());
        context->setFillColor(green);
        context->fillRect({0, 0, 20, 40});
        surface->endFrame(std::array {DWRect(0, 0, 40, 40)});
    }).join();
    display.xdotool("windowunmap --sync " + number() + " windowmap --sync " + number());
    EXPECT_TRUE(shows(155, 80, green));
    EXPECT_TRUE(shows(180, 80, blue)) << "the window shows through the surface's clear half";
}

class X11WithoutSharedMemory : public X11 {
protected:
    X11WithoutSharedMemory()
        : X11({"-extension", "MIT-SHM"})
    {
    }
};

TEST_F(X11WithoutSharedMemory, PixelsGoThroughTheSocket)
{
    // That is 420,600 pixels. Even at one byte each they exceed the 262,140 bytes of a core X
    // request.
    window->setFrame({0, 0, 701, 600});
    add<Swatch>(*view, {650, 0, 51, 20}, red);
    // The points lie on either side of the red view's left edge at 650, so rows that slipped
    // sideways would show.
    EXPECT_TRUE(shows(690, 590, red));
    EXPECT_TRUE(shows(640, 590, blue));
}

TEST_F(X11, TheMouseAndKeysArrive)
{
    const auto field = add<Swatch>(*view, {0, 0, 200, 100}, red, true);
    field->takesKeys = true;
    run({"setxkbmap", "de"}, display.environment());
    // Buttons 4 and 7 are wheel steps, and the dead accent must join the following "e" into one
    // letter. A pointer at pixel {10, 20} of the window is reported at the middle of that pixel.
    display.xdotool("mousemove 110 120 click 1 click 4 click 7 key shift+a Left dead_acute e odiaeresis");
    EXPECT_TRUE(waitUntil([&] { return field->notes.size() >= 8; }));
    EXPECT_THAT(field->notes,
        ElementsAre(
            "down {10.5, 20.5}", "up", "wheel {0, 1}", "wheel {1, 0}", "text A", "moveLeft:", "text é", "text ö"));
}

TEST_F(X11, MenusTakeClicksAndKeyEquivalents)
{
    const auto target = std::make_shared<Target>();
    const auto menu = std::make_shared<ZKMenu>();
    for (const char* key : {"z", "Z"}) {
        const auto item = menu->addItemWithTitle("Item", "act:", key);
        item->setTarget(target);
        // The key's character code serves as the tag, so the list below reads as the keys
        // themselves.
        item->setTag(*key);
    }
    view->setMenu(menu);
    ZKApp().setMainMenu(menu);
    // The second menu is dismissed by a click outside all our windows.
    display.xdotool("key ctrl+z mousemove 290 190 click 3 mousemove 292 192 key Down Down Return");
    EXPECT_TRUE(waitUntil([&] { return target->senderTags.size() == 2; }));
    // The menu is recognised by a window near the pointer in the server's list. The click outside
    // is repeated until that window is gone, and only then is the key equivalent tried, which
    // shows that the keyboard works again.
    converse("xdotool click 3; until xwininfo -root -children | grep -q '+29[0-9]+19[0-9]'; do sleep 0.05; done;"
             "while xwininfo -root -children | grep -q '+29[0-9]+19[0-9]'; do xdotool mousemove 700 500 click 1; done;"
             "xdotool key ctrl+shift+z");
    EXPECT_TRUE(waitUntil([&] { return target->senderTags.size() == 3; }));
    EXPECT_THAT(target->senderTags, ElementsAre('z', 'Z', 'Z'));
    ZKApp().setMainMenu(nullptr);
}

TEST_F(X11, TheClipboardIsSharedWithOtherPrograms)
{
    // Far too long for one core X request. It goes out to xclip here and comes back at the end
    // with one more character, so the old contents cannot pass for the new.
    const std::string large(3'000'000, 'x');
    ZKPasteboard::generalPasteboard()->clearContents();
    ZKPasteboard::generalPasteboard()->setPropertyList(large, ZKStringPboardType);
    ZKPasteboard::generalPasteboard()->setPropertyList(Array {"/a b.mov"}, ZKFilenamesPboardType);
    // Compared outside the matcher, so a failure does not print megabytes of text.
    EXPECT_TRUE(converse("xclip -o -selection clipboard").output == large + ".");
    EXPECT_EQ(converse("xclip -o -selection clipboard -t text/uri-list").output, "file:///a%20b.mov\r\n.");

    const TemporaryDirectory directory;
    auto offer = [&](const std::string& target, const std::string& text, std::string_view type) {
        writeFile(directory.file("offer"), Data::copying(text).bytes());
        // With -quiet the program stays in the foreground and owns the clipboard while it runs, so
        // the contents are read before this variable goes away.
        const Process owner({"xclip", "-quiet", "-selection", "clipboard", "-t", target, directory.file("offer")},
            display.environment());
        EXPECT_TRUE(waitUntil([&] {
            return WindowServer::shared()->foreignClipboard() && ZKPasteboard::generalPasteboard()->offers(type);
        }));
        return ZKPasteboard::generalPasteboard()->propertyListForType(type);
    };
    // Of the four lines only the local file counts, with its %20 turned into a space. The comment,
    // the file on another host and the web address are left out.
    EXPECT_EQ(offer("text/uri-list", "# note\r\nfile:///c%20d\r\nfile://elsewhere/e\r\nhttp://host/f\r\n",
                  ZKFilenamesPboardType),
        Value(Array {"/c d"}));
    EXPECT_TRUE(offer("UTF8_STRING", large + "y", ZKStringPboardType) == Value(large + "y"));
}

/// Answers a request for a window's frame extents as a window manager does, with a title bar 20 high and
/// borders 2 wide, and does nothing else that a window manager does.
class FrameExtentsAnswerer {
public:
    explicit FrameExtentsAnswerer(const std::string& displayName)
        : _x(xcb_connect(displayName.c_str(), nullptr))
        , _request(atom("_NET_REQUEST_FRAME_EXTENTS"))
        , _extents(atom("_NET_FRAME_EXTENTS"))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(_x)).data->root;
        // Requests for the extents arrive as client messages sent to the root window with this
        // mask, so it must be selected to see them.
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_x, root, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(_x, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &_request);
        // Waiting for a reply, whichever it is, makes sure that the server has handled the
        // requests above, so the support is announced before the constructor returns.
        free(xcb_get_input_focus_reply(_x, xcb_get_input_focus(_x), nullptr));
        _thread = std::thread([this] { answer(); });
    }
    ~FrameExtentsAnswerer()
    {
        // Shutting the socket makes the thread's wait for an event return null, which ends its
        // loop. The connection is freed only after the join, because the thread uses it until
        // then.
        shutdown(xcb_get_file_descriptor(_x), SHUT_RDWR);
        _thread.join();
        xcb_disconnect(_x);
    }

private:
    xcb_atom_t atom(std::string_view name) const
    {
        // Passing false creates the atom if the server does not know it yet.
        const auto reply = xcb_intern_atom_reply(_x, xcb_intern_atom(_x, false, name.size(), name.data()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    void answer()
    {
        const std::uint32_t leftRightTopBottom[] = {2, 2, 20, 2};
        while (xcb_generic_event_t* event = xcb_wait_for_event(_x)) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
            // The top bit marks events sent by another client, as these are, and has to be masked
            // off before comparing.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message.type == _request) {
                xcb_change_property(
                    _x, XCB_PROP_MODE_REPLACE, message.window, _extents, XCB_ATOM_CARDINAL, 32, 4, leftRightTopBottom);
                // Requests are buffered, so without this the answer could stay here while the
                // asker waits.
                xcb_flush(_x);
            }
            free(event);
        }
    }

    // Declared first because the atoms below are looked up through it during construction.
    xcb_connection_t* const _x;
    const xcb_atom_t _request, _extents;
    std::thread _thread;
};

TEST_F(X11, TheScreenLeavesOutTheWindowManagersPanelsAndAWindowItsDecorations)
{
    const DWRect whole(0, 0, XDisplay::width, XDisplay::height);
    EXPECT_EQ(ZKScreen::mainScreen().visibleFrame, whole);
    EXPECT_EQ(ZKWindow::contentRectForFrameRect(whole, ZKWindow::Style::Resizable), whole);

    // Panels 40 high at the top and 30 wide at the left; from the bottom left, the top one is the one cut off.
    run({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "30,40,770,560"},
        display.environment());
    // From the bottom left the area starts at 600 - 40 - 560 = 0, so the top panel takes away
    // height but does not move the origin.
    EXPECT_TRUE(waitUntil([&] { return ZKScreen::mainScreen().visibleFrame == DWRect(30, 0, 770, 560); }))
        << ZKStringFromRect(ZKScreen::mainScreen().visibleFrame);
    EXPECT_EQ(ZKScreen::mainScreen().frame, whole);
    window->center();
    // Centred in that area: 30 + (770 - 200) / 2 = 315 and (560 - 100) / 2 = 230.
    EXPECT_EQ(window->frame(), DWRect(315, 230, 200, 100));

    const FrameExtentsAnswerer windowManager(display.name());
    // The borders take 2 + 2 from the width of 800, and the title bar and bottom border 20 + 2
    // from the height of 600.
    EXPECT_EQ(ZKWindow::contentRectForFrameRect(whole, ZKWindow::Style::Resizable), DWRect(2, 2, 796, 578));
    EXPECT_EQ(ZKWindow::contentRectForFrameRect(whole, ZKWindow::Style::Borderless), whole);
    // Title bar and all, the window is in the middle of what the panels leave.
    window->center();
    // Decorated, the window is 122 high. It starts at (560 - 122) / 2 = 219, and its contents 2
    // higher, above the bottom border.
    EXPECT_EQ(window->frame(), DWRect(315, 221, 200, 100));

    run({"xprop", "-root", "-remove", "_NET_WORKAREA"}, display.environment());
    EXPECT_TRUE(waitUntil([&] { return ZKScreen::mainScreen().visibleFrame == whole; }));
}

class X11Drags : public X11, public testing::WithParamInterface<std::string> { };

INSTANTIATE_TEST_SUITE_P(ByEachProtocol, X11Drags, testing::Values("text/uri-list", "XdndDirectSave0"));

TEST_P(X11Drags, CarryFilesToAndFromAnotherToolkit)
{
    const TemporaryDirectory directory;
    // Presses at the first point, then goes back and forth between the next two until the
    // condition holds, and only then lets go. The repeated motion gives the other side fresh
    // events while it is still catching up.
    auto dragScript = [](std::string_view from, std::string_view via, std::string_view to, std::string_view condition) {
        return formatString(
            "xdotool mousemove %@ mousedown 1; until %@; do xdotool mousemove %@ sleep 0.05 mousemove %@ sleep 0.05; done; xdotool mouseup 1",
            from, condition, via, to);
    };
    const std::string hovered = "test -e " + directory.file("hovered");
    const Process peer({builtFile("tests/drag_peer"), directory.path(), GetParam()}, display.environment());
    ASSERT_TRUE(waitUntil([&] { return peer.outputSoFar() == "ready\n"; }));

    converse(dragScript("150 150", "160 150", "550 150", hovered));
    // The second word is the content that the drag view writes into its promised file, so the peer
    // has really read it.
    EXPECT_TRUE(waitUntil([&] { return peer.outputSoFar() == "ready\npromised\n"; })) << peer.outputSoFar();
    EXPECT_TRUE(waitUntil([&] { return !view->notes.empty(); }));
    EXPECT_THAT(view->takeNotes(), ElementsAre("taken"));

    // Left in place, the file would end the next script's loop before the pointer had moved.
    std::filesystem::remove(directory.file("hovered"));
    const Process hand({"sh", "-c", dragScript("550 150", "520 150", "150 150", hovered)}, display.environment());
    ASSERT_TRUE(waitUntil([&] { return !view->notes.empty(); }));
    // On the way back this test decides when to let go: the script releases the button once the
    // file exists, which is after the view has noted the drag.
    writeFile(directory.file("hovered"), {});
    EXPECT_TRUE(waitUntil([&] { return !view->dropped.isNil(); }));
    EXPECT_EQ(view->dropped, Value(Array {"/from the peer.mov"}));
}

} // namespace

} // namespace lumavex::test
