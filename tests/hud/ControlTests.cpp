/*
 * Drives the HUD panel and its controls on a test desktop, and checks what they draw, which values
 * they report and what survives archiving. The fixture shows a panel in a window, and its add()
 * wires a new control to one shared Controller, so that a click, drag or key ends up as a number
 * in the controller's values. Looks are judged mostly by single gray levels read from a rendered
 * view. A Controller can also be the object a timeline is bound to, or its delegate. The last two
 * tests send the panel through an archive, first whole and then damaged.
 */
#include <lumavex/hud/LVHUDBackgroundView.h>
#include <lumavex/hud/LVHUDButton.h>
#include <lumavex/hud/LVHUDPopUpButton.h>
#include <lumavex/hud/LVHUDTimeline.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <tests/support/Desktop.h>
#include <tests/support/Pixels.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Gt;
using testing::Lt;
using testing::Not;

// The second argument is a length, not an end: secondsRange(10, 100) runs from 10 s to 110 s.
LVTimeRange secondsRange(int start, int duration) { return {LVMakeTime(start, 1), LVMakeTime(duration, 1)}; }

// The unarchiver is given this list to match archived names with types. Controller is not on it,
// although the archived controls have one as their target.
const ZKDecoder::Classes& controlClasses()
{
    static const ZKDecoder::Classes classes = {ArchivedClass::of<LVHUDBackgroundView>("LVHUDBackgroundView"),
        ArchivedClass::of<LVHUDButton>("LVHUDButton"), ArchivedClass::of<LVHUDPopUpButton>("LVHUDPopUpButton"),
        ArchivedClass::of<LVHUDSlider>("LVHUDSlider"), ArchivedClass::of<LVHUDTimeline>("LVHUDTimeline")};
    return classes;
}

/// Notes the values of the controls that act. As a cell's delegate it allows no time after 30 s, and as a
/// timeline's it answers 15 s.
struct Controller : ZKObject, LVHUDTimelineCellDelegate, LVHUDTimelineDelegate {
    // Reads the sender through its "value" key, so one action serves buttons, sliders and
    // timelines alike, and the values stay in the order in which the actions arrive.
    void act(const std::shared_ptr<ZKObject>& sender) { values.push_back(sender->valueForKey("value").doubleValue()); }
    Value time() const { return storedTime; }
    void setTime(const Value& time) { storedTime = time; }
    Value range() const { return secondsRange(10, 100); }

    LVTime timelineCell(LVHUDTimelineCell&, LVTime time) override
    {
        // The limit itself is allowed: 30 s passes unchanged, while 40 s comes back as 30 s.
        return secondsOfLVTime(time) > 30 ? LVMakeTime(30, 1) : time;
    }
    LVTime timeline(LVHUDTimeline&, LVTime) override { return LVMakeTime(15, 1); }

    const KeyTable& keyTable() const override
    {
        // Bindings and actions reach the members by these names. "time" has a setter, so a bound
        // timeline can write to it; "range" can only be read.
        static const KeyTable table(&ZKObject::keyTable(),
            {key("time", &Controller::time, &Controller::setTime), key("range", &Controller::range)},
            {action("act:", &Controller::act)});
        return table;
    }

    std::vector<double> values;
    Value storedTime = LVMakeTime(12, 1);
};

// Members are built in the order of their declaration, so the window must stay below the desktop
// and the panel that its initializer uses. On the way out the window's pointer goes first, before
// the desktop.
struct HUDControls : testing::Test {
    template <class Control>
    std::shared_ptr<Control> add(const DWRect& frame)
    {
        auto control = std::make_shared<Control>(frame);
        control->setTarget(controller);
        control->setAction("act:");
        panel->addSubview(control);
        return control;
    }

    // Renders the whole view and scales the red channel to 0 to 255, which is the gray level
    // wherever the look is gray. Callers count y from the bottom and the image counts rows the
    // other way: in a view 24 high, y 12 reads row 11.
    static double grayAt(ZKView& view, int x, int y)
    {
        return view.imageOfRect(view.bounds())->colorAt(x, int(view.bounds().height()) - 1 - y).red * 255;
    }

    Desktop desktop;
    const std::shared_ptr<Controller> controller = std::make_shared<Controller>();
    const std::shared_ptr<LVHUDBackgroundView> panel = std::make_shared<LVHUDBackgroundView>(DWRect(0, 0, 200, 100));
    const std::shared_ptr<ZKWindow> window = desktop.show(panel);
};

TEST_F(HUDControls, ClicksPassThePanelsCorners)
{
    const auto button = add<LVHUDButton>({50, 10, 60, 24});
    EXPECT_EQ(panel->hitTest({1, 1}), nullptr);
    EXPECT_EQ(panel->hitTest({10, 10}), panel.get());
    // This style cuts deeper into the corners: the point (10, 10), which hit the panel a moment
    // ago, now falls through. The button's area is unaffected.
    panel->setBackgroundStyle(1);
    EXPECT_EQ(panel->hitTest({10, 10}), nullptr);
    EXPECT_EQ(panel->hitTest({60, 20}), button.get());
}

TEST_F(HUDControls, ThePanelMovesItsWindowOnlyOnceTheWindowLetsIt)
{
    const auto button = add<LVHUDButton>({50, 10, 60, 24});
    const DWPoint origin = window->frame().origin;
    desktop.drag(*panel, {{10, 50}, {40, 70}});
    EXPECT_EQ(window->frame().origin, origin);

    window->setMovableByWindowBackground(true);
    // The same offset of (30, 20) as in the panel's drag below, so a button that let the press
    // through would visibly move the window.
    desktop.drag(*button, {{5, 5}, {35, 25}});
    EXPECT_EQ(window->frame().origin, origin) << "A control keeps the press to itself.";
    desktop.drag(*panel, {{10, 50}, {40, 70}});
    EXPECT_EQ(window->frame().origin, origin + DWPoint(30, 20));
}

TEST_F(HUDControls, ThePanelsBorderSlidesThroughTheAnimatorAndItsStyleJumps)
{
    panel->animateValue(0.1, "contentBorderPosition");
    EXPECT_EQ(panel->contentBorderPosition(), 0.5);
    // Collects the positions on the way down. A border that jumped would show 0.5 and then 0.1,
    // with nothing between them for the check below to find.
    std::vector<double> seen;
    ASSERT_TRUE(waitUntil([&] {
        seen.push_back(panel->contentBorderPosition());
        return seen.back() < 0.3;
    }));
    EXPECT_THAT(seen, Contains(AllOf(Gt(0.1), Lt(0.5))));

    // A new end takes over from where the border is, and the old one is never reached.
    panel->animateValue(0.9, "contentBorderPosition");
    // Samples from the first slide must go, since the check below judges just the way from here to
    // 0.9.
    seen.clear();
    ASSERT_TRUE(waitUntil([&] {
        seen.push_back(panel->contentBorderPosition());
        return seen.back() == 0.9;
    }));
    EXPECT_THAT(seen, Each(Gt(0.1)));

    panel->animateValue(1, "backgroundStyle");
    // Read without waiting, because a style has no steps between 0 and 1 to slide through.
    EXPECT_EQ(panel->backgroundStyle(), 1u);
}

TEST_F(HUDControls, AButtonMatchesItsBandAndShowsItsState)
{
    const auto button = add<LVHUDButton>({50, 10, 60, 24});
    EXPECT_NEAR(grayAt(*button, 8, 12), 34, 3);
    // The button itself isn't touched between the two readings; moving the panel's border is
    // enough to take its gray from 34 to 57.
    panel->setContentBorderPosition(0.1);
    EXPECT_NEAR(grayAt(*button, 8, 12), 57, 3);

    button->setButtonType(ZKButtonType::PushOnPushOff);
    desktop.click(*button);
    EXPECT_THAT(controller->values, ElementsAre(1));
    EXPECT_NEAR(grayAt(*button, 8, 12), 82, 3);
    button->cell()->setControlTint(ZKControlTint::Yellow);
    // Yellow is bright in the red channel, the one that grayAt() reads.
    EXPECT_NEAR(grayAt(*button, 8, 12), 248, 3);
    button->setEnabled(false);
    // Disabling hides both the pressed state and the tint: the level is that of the released
    // button in this band.
    EXPECT_NEAR(grayAt(*button, 8, 12), 57, 3);
}

TEST_F(HUDControls, APopUpButtonShowsItsChoiceAndAnArrow)
{
    // The second title is made of solid blocks, so a pixel within it reads bright wherever the
    // title is shown, and the first is empty, so the same area starts out dark.
    const auto button = add<LVHUDPopUpButton>({10, 60, 120, 24});
    for (const char* title : {"", "█████"})
        button->addItemWithTitle(title);
    EXPECT_LT(grayAt(*button, 56, 12), 100);
    EXPECT_GT(grayAt(*button, 107, 13), 180);

    // Press, pull down below the button and release on the second item, which is reported by its
    // index, 1.
    desktop.drag(*button, {{30, 12}, {30, -11}});
    EXPECT_THAT(controller->values, ElementsAre(1));
    button->popUpCell().setArrowPosition(ZKPopUpArrowPosition::NoArrow);
    EXPECT_GT(grayAt(*button, 60, 12), 180);
    EXPECT_LT(grayAt(*button, 107, 13), 100);
    // Taking a screenshot makes the window draw; the picture itself is dropped, as just the state
    // after drawing matters.
    Desktop::screenshot(*window).reset();
    EXPECT_FALSE(button->needsDisplay()) << "Drawing asked for more drawing.";
}

TEST_F(HUDControls, ASliderStaysWithinItsLimits)
{
    const auto slider = add<LVHUDSlider>({10, 10, 110, 14});
    slider->setMaxValue(22);
    auto& cell = slider->sliderCell();
    cell.setIntValue(-7);
    EXPECT_EQ(cell.doubleValue(), 0);
    // Too large for 32 bits, so it has to be limited before any narrowing to reach 22.
    cell.setIntegerValue(std::int64_t(1) << 40);
    EXPECT_EQ(cell.doubleValue(), 22);
    cell.setFloatValue(12.5F);
    EXPECT_EQ(cell.doubleValue(), 12.5);
    // NaN compares false with both limits, yet it must still land on one of them, here the
    // maximum. 18 comes last because the keys below start from it.
    for (auto [given, kept] : {std::pair(30.0, 22), {-3, 0}, {NAN, 22}, {18, 18}}) {
        slider->setDoubleValue(given);
        EXPECT_EQ(slider->doubleValue(), kept);
    }
    for (auto key : {ZKTabKey, ZKRightArrowFunctionKey, ZKUpArrowFunctionKey, ZKRightArrowFunctionKey,
             ZKDownArrowFunctionKey, ZKPageDownFunctionKey})
        desktop.type(*window, key);
    slider->setEnabled(false);
    slider->pageUp();
    // Tab brings the focus and reports nothing. From 18 the arrows move by 2: 20, then 22, then 22
    // again, as a step against the limit still acts, then 20; Page Down ends at 0. The disabled
    // slider's pageUp() adds no sixth value.
    EXPECT_THAT(controller->values, ElementsAre(20, 22, 22, 20, 0));

    // The new minimum lies above the maximum of 22, and the minimum wins.
    slider->setMinValue(40);
    EXPECT_EQ(slider->stringValue(), "40");
}

TEST_F(HUDControls, ASliderTakesItsValueAndStepsFromAssistiveTechnology)
{
    const auto slider = add<LVHUDSlider>({10, 10, 110, 14});
    slider->setMaxValue(10);
    auto& cell = slider->sliderCell();
    EXPECT_FALSE(cell.accessibilityIsIgnored());
    EXPECT_THAT(cell.accessibilityActionNames(),
        AllOf(Contains(ZKAccessibilityIncrementAction), Contains(ZKAccessibilityDecrementAction)));
    ASSERT_TRUE(cell.accessibilityIsAttributeSettable(ZKAccessibilityValueAttribute));
    cell.accessibilitySetValue(4, ZKAccessibilityValueAttribute);
    EXPECT_EQ(cell.doubleValue(), 4);
    cell.accessibilityPerformAction(ZKAccessibilityIncrementAction);
    // The size of a step is left open; what counts is that a decrement undoes an increment
    // exactly.
    EXPECT_GT(cell.doubleValue(), 4);
    cell.accessibilityPerformAction(ZKAccessibilityDecrementAction);
    EXPECT_EQ(cell.doubleValue(), 4);
    slider->setEnabled(false);
    EXPECT_FALSE(cell.accessibilityIsAttributeSettable(ZKAccessibilityValueAttribute));
}

TEST_F(HUDControls, ASliderFollowsThePointer)
{
    const auto slider = add<LVHUDSlider>({10, 10, 110, 14});
    slider->setMaxValue(100);
    desktop.drag(*slider, {{60, 7}, {70, 7}, {30, 7}});
    // One point is one unit here, and x 30 stands for 25. A slider that isn't continuous reports
    // once, on release, and the list is emptied for the next drag.
    EXPECT_THAT(std::exchange(controller->values, {}), ElementsAre(25));
    EXPECT_GT(Desktop::colorAt(*slider, {30, 7}).red, 0.4);

    slider->setContinuous(true);
    // The knob is centred at x 30, so the press at 33 grabs it 3 points off centre. The pointer
    // then leaves the slider upwards and overshoots its right end, which must neither end the drag
    // nor pass 100.
    desktop.drag(*slider, {{33, 7}, {58, 60}, {900, 7}, {900, 7}});
    ASSERT_GE(controller->values.size(), 2u);
    EXPECT_EQ(controller->values.front(), 25) << "Picking the knob up doesn't move it.";
    EXPECT_EQ(controller->values.back(), 100);
    // At 100 the knob is centred at x 105 and is grabbed 3 points to the left; 50 points further
    // left makes 50, not the 47 that x 52 alone would give.
    desktop.drag(*slider, {{102, 7}, {52, 7}});
    EXPECT_EQ(slider->doubleValue(), 50);
    EXPECT_FALSE(slider->sliderCell().isTrackingMouse());
}

TEST_F(HUDControls, ATimelineAsksItsDelegateOrElseWhatItIsBoundTo)
{
    const auto timeline = add<LVHUDTimeline>({10, 10, 108, 13});
    timeline->bind("timeRange", controller, "range");
    timeline->bind("value", controller, "time");
    EXPECT_THAT(timeline->exposedBindings(), AllOf(Contains("timeRange"), Not(Contains("minValue"))));
    EXPECT_EQ(std::pair(timeline->minValue(), timeline->maxValue()), std::pair(10.0, 110.0));
    // One step is a second: the 12 s that the controller starts with become 13, written back
    // through the binding.
    timeline->moveRight();
    EXPECT_EQ(controller->time(), Value(13));

    // A second object, so that it can go away while the bound controller lives on.
    auto delegate = std::make_shared<Controller>();
    timeline->setDelegate(delegate);
    desktop.click(*timeline, {80, 7});
    EXPECT_EQ(controller->time(), Value(15));
    // The timeline doesn't keep its delegate alive. Once it is gone, the object that the value is
    // bound to is asked instead, and cuts the clicked time to 30 s.
    delegate.reset();
    desktop.click(*timeline, {80, 7});
    EXPECT_EQ(controller->time(), Value(30));

    // 90 units at 2 a second are 45 s, read back at 90000 units a second.
    timeline->setObjectValue(TLTimeMake(90, 2));
    EXPECT_EQ(TLTimeValue(*timeline).value, 45 * 90000);
    // An empty value goes to the end of the range, 10 + 100 = 110 s.
    timeline->setObjectValue({});
    EXPECT_EQ(timeline->LVTimeValue(), LVMakeTimeWithTimeInterval(110));
}

TEST_F(HUDControls, ATimelineIsShadedOutsideItsHighlightedRanges)
{
    const auto timeline = add<LVHUDTimeline>({10, 10, 108, 13});
    timeline->setTimeRange(secondsRange(10, 100));
    // Samples four places along the bar, near 28, 47, 75 and 98 s, and writes # where it is
    // shaded.
    auto shading = [&] {
        std::string marks;
        for (int x : {20, 40, 70, 95})
            marks += grayAt(*timeline, x, 7) > 60 ? '#' : '.';
        return marks;
    };
    EXPECT_EQ(shading(), "....");
    // An empty list differs from no list: with no list nothing is shaded, but with an empty one no
    // part is highlighted, so all of it is.
    timeline->setHighlightedTimeRanges(Array());
    EXPECT_EQ(shading(), "####");
    // Entries that are no usable range are skipped without losing those after them. What remains
    // is 35 to 60 s and 90 to 110 s, which leaves the second and fourth samples unshaded.
    timeline->setHighlightedTimeRanges(Array {secondsRange(35, 25), "no range",
        LVTimeRange {LVMakeTime(60, 1), LVIndefiniteTime}, TLTimeRange {TLTimeMake(90, 1), TLTimeMake(20, 1)}});
    EXPECT_EQ(shading(), "#.#.");
}

TEST_F(HUDControls, LookTheSameAfterArchiving)
{
    // The settings here and below depart from a fresh control's, so that one lost in the archive
    // can show up as a different pixel.
    panel->setBackgroundStyle(1);
    panel->setContentBorderPosition(0.3);
    add<LVHUDButton>({30, 60, 60, 24})->setTitle("Trim");
    add<LVHUDPopUpButton>({100, 60, 70, 24})->addItemWithTitle("English");
    add<LVHUDSlider>({30, 40, 100, 14})->setMinValue(-1);
    const auto timeline = add<LVHUDTimeline>({30, 10, 140, 13});
    timeline->setTimeRange(secondsRange(10, 100));
    timeline->setLVTimeValue(LVMakeTime(40, 1));
    timeline->setHighlightedTimeRanges(Array {secondsRange(10, 60)});
    timeline->setDelegate(controller);

    const Value decoded = ZKUnarchiver::unarchiveObjectWithData(
        ZKArchiver::archivedDataWithRootObject(panel).bytes(), controlClasses());
    const auto twin = decoded.object<LVHUDBackgroundView>();
    ASSERT_TRUE(twin);
    EXPECT_TRUE(twin->imageOfRect(twin->bounds())->data() == panel->imageOfRect(panel->bounds())->data());
    // Copying is checked on the original timeline's cell, apart from the archive.
    EXPECT_EQ(timeline->cell()->copy()->doubleValue(), 40);
}

TEST_F(HUDControls, DamagedArchivesDecodeToNothingOrToControlsThatWork)
{
    add<LVHUDButton>({30, 60, 60, 24})->setTitle("Trim");
    add<LVHUDPopUpButton>({100, 60, 70, 24})->addItemWithTitle("English");
    const auto timeline = add<LVHUDTimeline>({30, 10, 140, 13});
    timeline->setTimeRange(secondsRange(10, 100));
    timeline->setHighlightedTimeRanges(Array {secondsRange(10, 60)});
    timeline->setDelegate(controller);
    const Data data = ZKArchiver::archivedDataWithRootObject(panel);
    const std::string archive(data.text());

    int damagedButDecoded = 0;
    // Decoding to nothing is a fair answer to damage. Whatever does decode must survive being
    // drawn, stepped and asked for its time; the results themselves aren't compared.
    auto tryDecoding = [&](const std::string& bytes) {
        const auto twin = ZKUnarchiver::unarchiveObjectWithData(Data::copying(bytes), controlClasses())
                              .object<LVHUDBackgroundView>();
        if (!twin)
            return;
        ++damagedButDecoded;
        (void)twin->imageOfRect(twin->bounds());
        for (const auto& control : twin->subviews()) {
            // Damage may change which controls come back, so the type is tested instead of assumed
            // from the position.
            if (auto* slider = dynamic_cast<LVHUDTimeline*>(control.get())) {
                slider->moveRight();
                (void)slider->LVTimeValue();
            }
        }
    };
    // Cuts the archive short at 0, 7, 14 and so on bytes, the empty archive included.
    for (std::size_t size = 0; size < archive.size(); size += 7)
        tryDecoding(archive.substr(0, size));
    for (std::size_t at = 0; at < archive.size(); at += 5) {
        for (const char byte : {'\0', '\x7f', '\xff'}) {
            // A fresh copy for each try keeps the damage to a single byte.
            std::string damaged = archive;
            damaged[at] = byte;
            tryDecoding(damaged);
        }
    }
    // Some damage must leave an archive that decodes, or the controls above were never tried.
    EXPECT_GT(damagedButDecoded, 0);
}

} // namespace
} // namespace lumavex::test
