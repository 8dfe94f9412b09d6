/*
 * Checks views in a window of the simulated desktop: their geometry, drawing, layers, events,
 * printing and drags. Most tests build a small tree of coloured views under a white root, change
 * something and then read back pixels or the notes the views took. Colours are chosen so that a
 * pixel tells which view drew it. Since redrawing and the end of a live resize come later by
 * themselves, those tests wait for them.
 */
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <tests/platform/ui/TestViews.h>
#include <tests/support/Desktop.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

class Views : public testing::Test {
protected:
    // Two pixels to a point, which is why aligning to pixels below gives multiples of a half.
    Desktop desktop {2};
    std::shared_ptr<Swatch> root = std::make_shared<Swatch>(DWRect(0, 0, 200, 100), DWColor::white());
    std::shared_ptr<ZKWindow> window = desktop.show(root);
};

TEST_F(Views, ConvertThroughFlipsScalesAndRotations)
{
    const auto flipped = add<Swatch>(*root, {10, 20, 100, 50}, red, true);
    const auto inner = add<Swatch>(*flipped, {5, 5, 20, 10}, green);
    // A flipped view has its origin at the top left: 20 + 50 = 70 from the bottom. The inner view
    // covers 5 to 15 from that top, so in the window it begins at 70 - 15 = 55.
    EXPECT_EQ(flipped->convertToView(DWPoint {0, 0}, nullptr), (DWPoint {10, 70}));
    EXPECT_EQ(inner->convertToView(inner->bounds(), nullptr), DWRect(15, 55, 20, 10));
    // The frame of 20 by 10 now shows 40 by 40 units, so a unit is half a point wide and a quarter
    // high, and {2, 4} becomes {1, 1}.
    inner->setBoundsSize({40, 40});
    EXPECT_EQ(inner->convertToView(DWSize {2, 4}, flipped.get()), (DWSize {1, 1}));
    EXPECT_TRUE(inner->isRotatedOrScaledFromBase());
    EXPECT_FALSE(inner->isRotatedFromBase());

    flipped->setFrameOrigin({150, 20});
    EXPECT_EQ(flipped->visibleRect(), DWRect(0, 0, 50, 50));
    // With half-point pixels, 0.3 goes to 0.5, 0.1 to 0 and the width of 9.8 to 10.
    EXPECT_EQ(root->centerScanRect({0.3, 0.1, 9.8, 5}), DWRect(0.5, 0, 10, 5));
    // Turning about its origin {150, 20} puts the view to the left of x = 150. The point {110, 30}
    // is then {10, 10} in its own flipped coordinates, inside the inner view, while {160, 30} now
    // misses it.
    flipped->setFrameRotation(90);
    EXPECT_TRUE(inner->isRotatedFromBase());
    EXPECT_EQ(root->hitTest({110, 30}), inner.get());
    EXPECT_EQ(root->hitTest({160, 30}), root.get());
    // The view would become a descendant of itself.
    EXPECT_THROW(inner->addSubview(flipped), ZKException);
}

TEST_F(Views, LookTheSameWithAndWithoutLayers)
{
    const auto flipped = add<Swatch>(*root, {10, 20, 100, 50}, red, true);
    const auto inner = add<Swatch>(*flipped, {-5, 5, 25, 10}, green);
    add<Swatch>(*inner, {15, 0, 10, 5}, blue);
    // Layers are not taken away between rounds, so they pile up from none to the whole tree. The
    // colours must stay the same in each round, on the screen and off it.
    for (ZKView* layered : std::initializer_list<ZKView*> {nullptr, inner.get(), flipped.get(), root.get()}) {
        if (layered)
            layered->setWantsLayer(true);
        SCOPED_TRACE(layered ? ZKStringFromRect(layered->frame()) : "no layers");
        const DWImageRef offScreen = root->imageOfRect(root->bounds());
        for (const auto& [point, color] : {std::pair(DWPoint {50, 30}, red), {{15, 62}, green}, {{25, 57}, blue},
                 {{25, 62}, green}, {{150, 50}, DWColor::white()}}) {
            EXPECT_THAT(desktop.colorAt(*root, point), isColor(color)) << ZKStringFromPoint(point);
            // Image rows count from the top and view coordinates from the bottom of the 100
            // points, hence the subtraction.
            EXPECT_THAT(offScreen->colorAt(int(point.x), int(100 - point.y)), isColor(color))
                << ZKStringFromPoint(point);
        }
    }
    // The inner view starts 5 points left of its superview, at x = 5 in the root, so x = 7 would
    // be green without clipping.
    EXPECT_THAT(desktop.colorAt(*root, {7, 62}), isColor(DWColor::white())) << "cut off by its superview";

    flipped->setHidden(true);
    // Only the superview was hidden, yet the views inside it are told as well.
    EXPECT_THAT(inner->takeNotes(), ElementsAre("hidden"));
    EXPECT_THAT(desktop.colorAt(*root, {15, 62}), isColor(DWColor::white()));
    flipped->setHidden(false);
    for (ZKView* view : {inner.get(), flipped.get(), root.get()})
        view->setWantsLayer(false);
    EXPECT_FALSE(inner->layer());
    EXPECT_THAT(desktop.colorAt(*root, {15, 62}), isColor(green));
}

TEST_F(Views, HostALayerAndTakeItAlong)
{
    const auto host = add<ZKView>(*root, {10, 10, 20, 20});
    const auto layer = RZLayer::layer();
    layer->setBackgroundColor(green);
    // Setting the layer before asking for one makes the view host this layer instead of getting
    // its own.
    host->setLayer(layer);
    host->setWantsLayer(true);
    host->setFrameOrigin({100, 50});
    EXPECT_THAT(desktop.colorAt(*root, {110, 60}), isColor(green));
    host->removeFromSuperview();
    EXPECT_THAT(desktop.colorAt(*root, {110, 60}), isColor(DWColor::white()));
}

TEST_F(Views, RedrawOnlyWhatIsDirtyAndByThemselves)
{
    const auto left = add<Swatch>(*root, {0, 0, 50, 50}, red);
    const auto right = add<Swatch>(*root, {100, 0, 50, 50}, red);
    // Gets the first drawing out of the way, so that the rectangles cleared next record just what
    // follows.
    window->displayIfNeeded();
    left->lastDrawn = right->lastDrawn = {};
    right->color = green;
    right->setNeedsDisplayInRect({10, 10, 5, 5});
    ASSERT_TRUE(waitUntil([&] { return !right->needsDisplay(); }));
    EXPECT_EQ(right->lastDrawn, DWRect(10, 10, 5, 5));
    EXPECT_EQ(left->lastDrawn, DWRect());
    EXPECT_THAT(desktop.colorAt(*right, {12, 12}), isColor(green));
    // The colour changed for the whole view, but outside the dirty rectangle the old red must
    // remain, which proves that those pixels were left alone.
    EXPECT_THAT(desktop.colorAt(*right, {30, 30}), isColor(red));

    left->setFrameOrigin({0, 50});
    EXPECT_THAT(desktop.colorAt(*root, {20, 20}), isColor(DWColor::white()));
}

TEST_F(Views, FollowALiveResize)
{
    const auto bar = add<Swatch>(*root, {10, 0, 180, 16}, red);
    bar->setAutoresizingMask(FlexibleWidth);
    // Plays the server reporting a new size. The top edge stays at 500, so growing from 100 to 150
    // high moves the window's bottom from 400 to 350. The bar keeps its margins and grows by the
    // same 100 as the window.
    window->serverWindow()->frameDidChange({window->serverWindow()->frame().origin, {300, 150}});
    EXPECT_TRUE(bar->inLiveResize());
    EXPECT_EQ(bar->frame(), DWRect(10, 0, 280, 16));
    EXPECT_EQ(window->frame(), DWRect(300, 350, 300, 150));
    EXPECT_THAT(desktop.colorAt(*root, {280, 8}), isColor(red));
    EXPECT_TRUE(waitUntil([&] { return !bar->inLiveResize(); }));
    EXPECT_THAT(bar->takeNotes(), ElementsAre("resized"));
}

TEST_F(Views, GetTheirEvents)
{
    const auto view = add<Swatch>(*root, {10, 10, 50, 50}, red);
    const auto keyless = add<Swatch>(*view, {0, 0, 5, 5}, red);
    view->takesKeys = true;
    // The release is far outside the view but still goes to the one that was pressed. The press
    // also makes it first responder, so the typed "a" arrives there.
    desktop.drag(*view, {{20, 20}, {120, 20}});
    desktop.type(*window, "a");
    window->makeFirstResponder(keyless);
    // The small view does not take keys, so the arrow climbs to its superview, which notes the
    // command.
    desktop.type(*window, ZKLeftArrowFunctionKey);
    desktop.scroll(*view, {0, -1});
    EXPECT_THAT(view->takeNotes(), ElementsAre("down {20, 20}", "up", "text a", "moveLeft:", "wheel {0, -1}"));
    view->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window);
}

TEST_F(Views, HearThePointerCrossTheirAreas)
{
    struct Handle : ZKView {
        using ZKView::ZKView;
        void resetCursorRects() override { addCursorRect(bounds(), ZKCursor::resizeLeftCursor()); }
    };
    add<Handle>(*root, {0, 0, 20, 20});
    root->addTrackingArea(
        std::make_shared<ZKTrackingArea>(DWRect(10, 10, 20, 20), ZKTrackingArea::Activity::InKeyWindow, root));
    const auto& appearance = desktop.server().visibleWindows().front()->appearance();
    // The first point is outside both areas, the second inside the tracking area alone and the
    // third where both overlap. Moving on within the tracking area must not note a second
    // "entered".
    for (DWPoint point : {DWPoint {50, 50}, {25, 25}, {15, 15}})
        desktop.post(ZKEventType::MouseMoved, *root, point);
    desktop.settle();
    EXPECT_EQ(appearance.cursor, CursorShape::ResizeLeft);
    desktop.post(ZKEventType::MouseExited, *root, {15, 15});
    desktop.settle();
    EXPECT_EQ(appearance.cursor, CursorShape::Arrow);
    EXPECT_THAT(root->takeNotes(), ElementsAre("entered", "exited"));
}

TEST_F(Views, WindowsAnnounceThemselvesAndCarryTheirChildren)
{
    const auto child = std::make_shared<ZKPanel>(DWRect(310, 410, 20, 20), ZKWindow::Style::Borderless);
    window->addChildWindow(child);
    std::vector<std::string> heard;
    const auto observation = ZKNotificationCenter::defaultCenter().addObserver(
        "", window, [&](const auto& note) { heard.push_back(note.name); });
    window->setFrameOrigin({400, 400});
    // The child moves by the same {100, 0} as its parent, and the next line checks that it also
    // lies in front.
    EXPECT_EQ(child->frame().origin, (DWPoint {410, 410}));
    EXPECT_EQ(desktop.server().visibleWindows().front(), child->serverWindow());

    // The delegate's refusal stops performClose, which asks it, but not close, which does not. The
    // refused attempt may leave no notification in the list.
    const auto delegate = std::make_shared<ZKWindowDelegate>([](ZKWindow&) { return false; });
    window->setDelegate(delegate);
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_TRUE(desktop.server().visibleWindows().empty());
    EXPECT_THAT(heard,
        ElementsAre(ZKWindowDidMoveNotification, ZKWindowWillCloseNotification, ZKWindowDidResignKeyNotification,
            ZKWindowDidResignMainNotification, ZKWindowWillChangeWindowNumber, ZKWindowDidChangeWindowNumber));
}

TEST_F(Views, PrintWithTheirLayers)
{
    add<Swatch>(*root, {0, 50, 100, 50}, red)->setWantsLayer(true);
    const auto page = ZKImage::initWithData(root->dataWithPDFInsideRect(root->bounds()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), root->bounds().size);
    // Rows count from the top, so row 20 lies in the upper half, which the layered view fills on
    // the left, and row 80 in the white below.
    EXPECT_THAT(page->DWImageForProposedRect()->colorAt(20, 20), isColor(red));
    EXPECT_THAT(page->DWImageForProposedRect()->colorAt(20, 80), isColor(DWColor::white()));
}

TEST_F(Views, DragToEachOther)
{
    const auto source = add<DragView>(*root, {0, 0, 50, 50});
    const auto destination = std::make_shared<DragView>(DWRect(0, 0, 50, 50));
    const auto other = desktop.show(destination, {600, 400});
    // The other window is 300 points to the right, so {320, 20} is {20, 20} in it. This drag
    // passes over it but ends in the root, outside both drag views, and so must deliver nothing.
    desktop.drag(*source, {{10, 10}, {15, 10}, {320, 20}, {100, 20}});
    EXPECT_TRUE(destination->dropped.isNil());
    desktop.drag(*source, {{10, 10}, {15, 10}, {320, 20}});
    EXPECT_EQ(destination->dropped, Value("cargo"));
    EXPECT_THAT(source->takeNotes(), ElementsAre("refused", "taken"));
    // Only the two windows are left, so the dragged image has gone.
    EXPECT_EQ(desktop.server().visibleWindows().size(), 2);
}

} // namespace

} // namespace lumavex::test
