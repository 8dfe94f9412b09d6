/*
 * Plays mouse and key events into a simulated desktop and checks what controls, cells and menus do
 * with them. The fixture puts one root view in a window, and its helpers aim controls and menu
 * items at one shared target, which notes the tag of each sender. A test therefore posts events,
 * lets the desktop work through them and then compares the noted tags, the values or the pixels.
 * The last fixture test compares drawings made before and after archiving instead.
 */
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <lumavex/platform/ui/ZKClipView.h>
#include <lumavex/platform/ui/ZKImageView.h>
#include <lumavex/platform/ui/ZKMatrix.h>
#include <lumavex/platform/ui/ZKPopUpButton.h>
#include <lumavex/platform/ui/ZKSlider.h>
#include <lumavex/platform/ui/ZKTableView.h>
#include <tests/platform/ui/TestViews.h>
#include <tests/support/Desktop.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::Gt;
using enum ZKEventType;

class Controls : public testing::Test {
protected:
    template <class Control>
    std::shared_ptr<Control> addControl(const DWRect& frame)
    {
        auto control = add<Control>(*root, frame);
        control->setTarget(target);
        control->setAction("act:");
        return control;
    }

    // The tag is the item count just after adding, so tags run from 1 in menu order. All titles
    // are alike, which leaves the tag as the way to tell from the target's notes which item was
    // chosen.
    std::shared_ptr<ZKMenu> addMenu(const std::vector<std::string>& actions)
    {
        auto menu = std::make_shared<ZKMenu>();
        for (const std::string& action : actions) {
            const auto item = menu->addItemWithTitle("Item", action);
            item->setTarget(target);
            item->setTag(int(menu->itemArray().size()));
        }
        root->setMenu(menu);
        return menu;
    }

    // The order of these members matters: the window is made by the desktop from the root view, so
    // both must exist before it, and it is destroyed before them.
    Desktop desktop;
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<ZKView> root = std::make_shared<ZKView>(DWRect(0, 0, 300, 200));
    std::shared_ptr<ZKWindow> window = desktop.show(root);
};

TEST_F(Controls, AButtonActsWhenReleasedOverItself)
{
    const auto button = addControl<ZKButton>({10, 10, 80, 24});
    // Each path is paired with the actions it should cause. The button is 80 wide, so x = 150 lies
    // outside: letting go there causes none, while coming back to {6, 6} first causes one.
    const std::pair<std::vector<DWPoint>, int> gestures[]
        = {{{{5, 5}}, 1}, {{{5, 5}, {150, 5}}, 0}, {{{5, 5}, {150, 5}, {6, 6}}, 1}};
    for (const auto& [path, actions] : gestures) {
        desktop.drag(*button, path);
        // Taking the tags out with an exchange makes each gesture count from zero, and leaves the
        // list empty for the keystrokes below.
        EXPECT_EQ(std::exchange(target->senderTags, {}).size(), actions);
        EXPECT_FALSE(button->cell()->isHighlighted());
    }
    button->setKeyEquivalent("p");
    desktop.type(*window, "p");
    desktop.type(*window, "p", ZKCommandKeyMask);
    desktop.type(*window, ZKTabKey);
    desktop.type(*window, " ");
    button->setEnabled(false);
    desktop.click(*button);
    // The total covers the plain and the Command "p", the Tab, the space and the click on the
    // disabled button, five inputs of which two may act.
    EXPECT_EQ(target->senderTags.size(), 2);
}

TEST_F(Controls, AHeldButtonRepeatsAndShowsItsAlternate)
{
    // The view is drawn straight into an image and never enters a window.
    auto swatch = [](DWColor color) {
        return std::make_shared<ZKImage>(std::make_shared<ZKBitmapImageRep>(
            std::make_shared<Swatch>(DWRect(0, 0, 20, 20), color)->imageOfRect({0, 0, 20, 20})));
    };
    const auto button = addControl<ZKButton>({10, 10, 20, 20});
    button->setBordered(false);
    button->setButtonType(ZKButtonType::MomentaryChange);
    button->setImage(swatch(red));
    button->setAlternateImage(swatch(green));
    // Acting on the press instead of the release, together with being continuous, makes the button
    // act again and again while it is held.
    button->sendActionOn(eventMask(LeftMouseDown));
    button->setContinuous(true);
    // The target notes the tag before it calls this, so the size already includes the current
    // action. The release is posted from within the third one; nothing else here would end the
    // hold.
    target->whenActing = [&] {
        EXPECT_THAT(desktop.colorAt(*button, {10, 10}), isColor(green));
        if (target->senderTags.size() == 3)
            desktop.post(LeftMouseUp, *button, {5, 5});
    };
    desktop.post(LeftMouseDown, *button, {5, 5});
    desktop.settle();
    EXPECT_EQ(target->senderTags.size(), 3);
    EXPECT_THAT(desktop.colorAt(*button, {10, 10}), isColor(red));
}

TEST_F(Controls, TrackingEndsWithoutTheReleaseWhenThatWillNeverCome)
{
    const auto button = addControl<ZKButton>({10, 10, 80, 24});
    button->sendActionOn(eventMask(LeftMouseDown));
    // The action takes the release off the event queue itself, so the button's own tracking does
    // not get to see it.
    target->whenActing = [&] { window->nextEventMatchingMask(eventMask(LeftMouseUp)); };
    desktop.click(*button);
    // This time no release is posted at all. The close is handed to the run loop instead of being
    // done inside the action, so that it happens with the button still held.
    target->whenActing = [&] { ZKRunLoop::mainRunLoop()->perform([&] { window->close(); }); };
    desktop.post(LeftMouseDown, *button, {5, 5});
    desktop.settle();
    EXPECT_EQ(target->senderTags.size(), 2);
    EXPECT_FALSE(button->cell()->isHighlighted());
}

TEST_F(Controls, ABoundSliderFollowsAndDrives)
{
    const auto slider = addControl<ZKSlider>({0, 0, 116, 20});
    slider->setMaxValue(100);
    target->setLevel(30);
    slider->bind(ZKValueBinding, target, "level");
    EXPECT_EQ(slider->doubleValue(), 30);
    EXPECT_EQ(slider->infoForBinding(ZKValueBinding)[ZKObservedObjectKey], Value(target));

    // The slider is 116 wide and its knob travels 100 of that, so one point is worth one unit.
    // Moving from 41 to 61 adds 20 to the 30 set above, and the pointer's height, far outside the
    // slider, plays no part.
    desktop.drag(*slider, {{41, 10}, {61, 90}});
    EXPECT_EQ(target->level(), Value(50)) << "the knob keeps its distance from the pointer";
    // The pointer ends far to the right of the slider, and the value stops at the maximum.
    desktop.drag(*slider, {{20, 10}, {900, 10}});
    EXPECT_EQ(target->level(), Value(100));
    desktop.type(*window, ZKTabKey);
    desktop.type(*window, ZKLeftArrowFunctionKey);
    EXPECT_EQ(target->level(), Value(95));

    // The marker is no number, so the slider falls back to 0. It stays there after unbinding,
    // which shows that the level of 7 no longer reaches it.
    target->setLevel(ZKNoSelectionMarker());
    EXPECT_EQ(slider->doubleValue(), 0);
    slider->unbind(ZKValueBinding);
    target->setLevel(7);
    EXPECT_EQ(slider->doubleValue(), 0);
}

TEST_F(Controls, AContextMenuIsValidatedAndTracked)
{
    const auto menu = addMenu({"act:", "forbidden:", "unknown:", "act:"});
    // The menu's top is at the height of the click, 150. Rows are 23 high and the first is centred
    // 15 below the top, so row 3 is at 150 - 15 - 69 = 66.
    auto pointOfRow = [](int row) { return DWPoint {70, 150 - 15.0 - 23 * row}; };
    auto open = [&] { desktop.post(RightMouseDown, *root, {50, 150}); };

    open();
    desktop.post(RightMouseDragged, *root, pointOfRow(3));
    desktop.post(RightMouseUp, *root, pointOfRow(3));

    // A release where the menu was opened leaves it open. So does a click on row 1, which the
    // target's validation refuses, and the click on row 0 then chooses tag 1.
    open();
    desktop.post(RightMouseUp, *root, {50, 150});
    for (ZKEventType type : {LeftMouseDown, LeftMouseUp})
        desktop.post(type, *root, pointOfRow(1));
    desktop.click(*root, pointOfRow(0));

    open();
    // The first arrow selects row 0 and the second skips the two disabled rows to row 3, so Return
    // chooses tag 4.
    for (std::string_view key : {ZKDownArrowFunctionKey, ZKDownArrowFunctionKey, ZKReturnKey})
        desktop.postKey(*window, key);
    open();
    desktop.postKey(*window, ZKDownArrowFunctionKey);
    desktop.postKey(*window, ZKEscapeKey);
    open();
    desktop.click(*root, {5, 5});

    EXPECT_THAT(target->senderTags, ElementsAre(4, 1, 4));
    EXPECT_EQ(desktop.server().visibleWindows().size(), 1);
}

TEST_F(Controls, AMenuTallerThanTheScreenScrolls)
{
    desktop.server().setDisplays({{1, {0, 0, 1920, 300}}});
    window->setFrameOrigin({0, 0});
    const auto menu = addMenu(std::vector<std::string>(40, "act:"));
    desktop.post(RightMouseDown, *root, {50, 150});
    // With nothing selected, the up arrow goes to the last item. Forty rows of 23 need 920 points
    // on a screen of 300, so the menu has to scroll before the click 15 above the bottom can hit
    // that item.
    desktop.postKey(*window, ZKUpArrowFunctionKey);
    desktop.click(*root, {70, 15});
    EXPECT_THAT(target->senderTags, ElementsAre(40));
}

TEST_F(Controls, MenuKeysReachTheResponderChain)
{
    const auto menu = std::make_shared<ZKMenu>();
    menu->addItemWithTitle("Undo", "undo:", "z");
    menu->addItemWithTitle("Redo", "redo:", "Z");
    ZKApp().setMainMenu(menu);
    // Each turn flips the level and registers itself again, so undoing registers the redo. The
    // lambda refers to the local variable, which must outlive any undo or redo that runs it.
    std::function<void(Target&)> turn = [&](Target& object) {
        object.setLevel(!object.level().boolValue());
        root->undoManager()->registerUndoWithTarget(target, turn);
    };
    turn(*target);
    // Without Command the key must not reach the menu item, so the level is still true from the
    // direct call.
    desktop.type(*window, "z");
    EXPECT_EQ(target->level(), Value(true));
    desktop.type(*window, "z", ZKCommandKeyMask);
    EXPECT_EQ(target->level(), Value(false));
    desktop.type(*window, "Z", ZKCommandKeyMask | ZKShiftKeyMask);
    EXPECT_EQ(target->level(), Value(true));
    // The main menu belongs to the application and not to the fixture, so it would otherwise stay
    // for later tests.
    ZKApp().setMainMenu(nullptr);
}

TEST_F(Controls, APopUpButtonOpensOverItsSelection)
{
    const auto button = addControl<ZKPopUpButton>({10, 100, 120, 24});
    for (const char* title : {"One", "Two", "Three"})
        button->addItemWithTitle(title);
    button->selectItemAtIndex(1);
    // The menu opens with "Two" lying over the button, whose middle is at 12. The next row is 23
    // lower, at -11, so letting go there chooses "Three".
    desktop.drag(*button, {{30, 12}, {30, -11}});
    EXPECT_EQ(button->title(), "Three");
    EXPECT_TRUE(button->selectedItem()->state());
    EXPECT_EQ(target->senderTags.size(), 1);

    // The copied cell must have items of its own: choosing in it may not switch off the item
    // selected in the button.
    const auto copy = std::dynamic_pointer_cast<ZKPopUpButtonCell>(button->cell()->copy());
    copy->selectItemAtIndex(0);
    EXPECT_TRUE(button->selectedItem()->state());
}

TEST_F(Controls, CellsWorkInMatricesTablesAndClipViews)
{
    const auto matrix = std::make_shared<ZKMatrix>(DWRect(0, 0, 100, 100), ZKButtonCell("Go"), 2, 2);
    root->addSubview(matrix);
    // Two rows and two columns share 100 by 100 points, so each cell is 50 by 50 and {75, 25}
    // falls in row 0, column 1.
    desktop.click(*matrix, {75, 25});
    EXPECT_TRUE(matrix->cellAtRow(0, 1)->state());
    EXPECT_EQ(matrix->frameForCell(*matrix->selectedCell()), DWRect(50, 0, 50, 50));

    std::vector<double> values(20);
    const auto source
        = std::make_shared<ZKTableViewDataSource>([] { return 20; }, [&](int, int row) { return values[row]; },
            [&](const Value& value, int, int row) { values[row] = value.doubleValue(); });
    const auto table = std::make_shared<ZKTableView>(DWRect(0, 0, 116, 440));
    table->addColumn(std::make_shared<ZKSliderCell>(), 116);
    table->setDataSource(source);
    const auto clip = add<ZKClipView>(*root, {150, 0, 116, 110});
    clip->setDocumentView(table);
    desktop.scroll(*clip, {0, 100});
    EXPECT_EQ(table->visibleRect(), DWRect(0, 0, 116, 110));
    // Twenty rows in 440 points are 22 high each, so the press at 30 is in row 1 and the release
    // at 60 in row 2. The edit stays with the row that was pressed. The press misses the knob,
    // which then centres on the pointer: (58 - 8) / 100 = 0.5.
    desktop.drag(*table, {{40, 30}, {58, 60}});
    EXPECT_EQ(values[1], 0.5);
    EXPECT_EQ(values[2], 0);

    window->displayIfNeeded();
    desktop.settle();
    EXPECT_FALSE(table->needsDisplay()) << "drawing must not ask for more drawing";
}

TEST(Cells, SetTheirTextSmallerAtEachSmallerSize)
{
    ZKCell cell;
    cell.setStringValue("Volume");
    std::vector<double> widths;
    for (auto size : {ZKControlSize::Regular, ZKControlSize::Small, ZKControlSize::Mini}) {
        cell.setControlSize(size);
        widths.push_back(cell.cellSizeForBounds({0, 0, 200, 50}).width);
    }
    // Each width is compared with the next one and the last with zero, so the sizes must shrink
    // strictly and none may be empty.
    EXPECT_THAT(widths, ElementsAre(Gt(widths[1]), Gt(widths[2]), Gt(0)));
}

TEST_F(Controls, SurviveTheirArchivesAndDamage)
{
    add<ZKButton>(*root, {10, 10, 80, 24})->setTitle("Play");
    add<ZKSlider>(*root, {10, 40, 100, 20})->setDoubleValue(0.4);
    add<ZKPopUpButton>(*root, {10, 70, 100, 24})->addItemWithTitle("One");
    add<ZKImageView>(*root, {150, 10, 32, 32})
        ->setImage(std::make_shared<ZKImage>(std::make_shared<ZKBitmapImageRep>(flagImage())));
    auto decode = [](Bytes bytes) {
        return ZKUnarchiver::unarchiveObjectWithData(bytes, {ArchivedClass::of<ZKView>("ZKView")}).object<ZKView>();
    };
    for (auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential}) {
        const Data archive = ZKArchiver::archivedDataWithRootObject(root, style);
        const auto copy = decode(archive.bytes());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->imageOfRect(copy->bounds())->data() == root->imageOfRect(root->bounds())->data());
        // An archive that lacks its last 9 bytes must give no object at all, not a view with some
        // parts missing.
        EXPECT_FALSE(decode(archive.slice(0, archive.size() - 9).bytes()));
    }
}

} // namespace

} // namespace lumavex::test
