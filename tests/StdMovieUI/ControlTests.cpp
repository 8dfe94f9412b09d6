#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUIController.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeSliderPopupView.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKMenu.h>

#include <tests/StdMovieUI/BarMovie.h>
#include <tests/support/Desktop.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

/// A bar on screen with a movie that notes what it is told.
struct Controls : testing::Test, BarOnDesktop {
    Controls()
    {
        bar->setMovie(movie);
        window = desktop.show(bar);
    }

    [[nodiscard]] StdMovieUISliderCell& cell() const { return bar->movieSlider()->sliderCell(); }
    /// A point of the slider's track at that many seconds, in the slider's coordinates.
    [[nodiscard]] DWPoint sliderPoint(double seconds) const
    {
        const DWRect track = cell().trackRect();
        const double knob = barImage("normal_editknob_withalpha")->size().width;
        return {track.minX() + knob / 2 + seconds / 60 * (track.width() - knob), track.midY()};
    }

    std::shared_ptr<ZKWindow> window;
};

TEST_F(Controls, PlayAndPauseShowWhatAClickWouldDo)
{
    desktop.click(*bar->playOrPauseButton());
    EXPECT_EQ(helper.speed, 1);
    EXPECT_TRUE(bar->playOrPauseButton()->isPlaying());
    EXPECT_EQ(bar->playOrPauseButton()->image(), barImage("pause_normal"));
    desktop.type(*window, " ");
    EXPECT_EQ(helper.speed, 0);
    EXPECT_EQ(bar->playOrPauseButton()->image(), barImage("play_normal"));
}

TEST_F(Controls, ADisabledBarLeavesTheMovieAlone)
{
    helper.speed = 1;
    bar->setEnabled(false);
    helper.calls.clear();
    desktop.click(*bar->playOrPauseButton());
    desktop.type(*window, ZKRightArrowFunctionKey);
    desktop.drag(*bar->movieSlider(), {sliderPoint(10), sliderPoint(20)});
    desktop.scroll(*bar->movieSlider(), {0, 5});
    EXPECT_THAT(helper.calls, testing::IsEmpty());
    bar->setEnabled(true);
    desktop.type(*window, ZKRightArrowFunctionKey);
    EXPECT_THAT(helper.calls, ElementsAre("step forward"));
}

TEST_F(Controls, ArrowsStepOnceWhateverIsHeld)
{
    desktop.type(*window, ZKLeftArrowFunctionKey, ZKCommandKeyMask);
    desktop.type(*window, ZKRightArrowFunctionKey);
    EXPECT_THAT(helper.calls, ElementsAre("step backward", "step forward"));
    EXPECT_EQ(bar->reverseButton()->repeatCount(), 0u);
}

TEST_F(Controls, AHeldStepButtonStepsSevenTimesAndThenScans)
{
    const auto& forward = *bar->forwardButton();
    std::vector<float> ratesWhileHeld;
    // The release comes once scanning has gone on for a while.
    const auto release = ZKTimer::timerWithTimeInterval(0.05, true, [&] {
        if (std::ranges::count(helper.calls, "rate 2.000000") && ratesWhileHeld.size() < 3)
            ratesWhileHeld.push_back(helper.speed);
        if (ratesWhileHeld.size() == 3)
            desktop.post(ZKEventType::LeftMouseUp, forward, forward.bounds().center());
    });
    ZKRunLoop::currentRunLoop()->add(release, ZKRunLoopCommonModes);
    desktop.post(ZKEventType::LeftMouseDown, forward, forward.bounds().center());
    ASSERT_TRUE(waitUntil([&] { return ratesWhileHeld.size() == 3 && !forward.inFastMode(); }, 20));
    release->invalidate();
    desktop.settle();
    EXPECT_EQ(std::ranges::count(helper.calls, "step forward"), 7);
    EXPECT_THAT(ratesWhileHeld, ElementsAre(2, 2, 2));
    EXPECT_EQ(helper.speed, 0) << "the release pauses";
    EXPECT_EQ(forward.repeatCount(), 0u);
}

TEST_F(Controls, ModifiersChangeWhatTheStepButtonsDo)
{
    desktop.click(*bar->forwardButton(), bar->forwardButton()->bounds().center(), ZKCommandKeyMask);
    EXPECT_EQ(helper.speed, 1);
    // Paused as a movie pauses, telling the bar: else its playhead timer goes on, and puts the playhead back at the
    // movie's own time within the tolerance of each seek below whenever a slow run lets it fire.
    helper.stop();
    EXPECT_FALSE(bar->playOrPauseButton()->isPlaying());
    desktop.click(*bar->forwardButton(), bar->forwardButton()->bounds().center(), ZKAlternateKeyMask);
    EXPECT_EQ(LVTimeCompare(helper.now, helper.length), 0) << "no selection: to the end";

    bar->setSelectionStart(10, 5);
    desktop.click(*bar->reverseButton(), bar->reverseButton()->bounds().center(), ZKAlternateKeyMask);
    EXPECT_EQ(bar->playHeadPosition(), 15);
    desktop.click(*bar->reverseButton(), bar->reverseButton()->bounds().center(), ZKAlternateKeyMask);
    EXPECT_EQ(bar->playHeadPosition(), 10);
    desktop.click(*bar->reverseButton(), bar->reverseButton()->bounds().center(), ZKAlternateKeyMask);
    EXPECT_EQ(bar->playHeadPosition(), 0);
}

TEST_F(Controls, TheVolumeButtonShowsTheLevel)
{
    auto& button = *bar->volumeButton();
    const std::pair<double, int> levels[]
        = {{84.9, 0}, {85, 1}, {169.9, 1}, {170, 2}, {254.9, 2}, {255, 3}, {300, 3}, {-255, 0}, {NAN, 0}};
    for (const auto& [level, index] : levels) {
        button.setVolumeLevel(level);
        EXPECT_EQ(button.currentImageIndex(), std::size_t(index)) << level;
        EXPECT_EQ(button.image(), barImage("speaker_" + std::to_string(index) + "_normal")) << level;
    }
    button.setMuted(true);
    button.setVolumeLevel(200);
    EXPECT_EQ(button.image(), barImage("speaker_0_normal"));
    button.setMuted(false);
    EXPECT_EQ(button.image(), barImage("speaker_2_normal"));

    // Option-click mutes, without a slider.
    desktop.click(button, button.bounds().center(), ZKAlternateKeyMask);
    EXPECT_TRUE(helper.silenced);
    EXPECT_FALSE(button.volumeSlider());
}

/// Sends one event at an exact time stamp, in the window's coordinates.
void send(Desktop& desktop, ZKEventType type, const ZKWindow& window, DWPoint location, double time)
{
    desktop.server().sendEvent({type, window.windowNumber(), location, 0, time});
}

TEST_F(Controls, TheVolumeSliderFollowsThePointerUntilAClick)
{
    auto& button = *bar->volumeButton();
    helper.level = 1;
    helper.post(LVMovieVolumeDidChangeNotification);
    const DWPoint centre = button.convertToView(button.bounds().center(), nullptr);
    std::shared_ptr<ZKWindow> popup;
    std::vector<double> heard;
    const auto observation = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieVolumeDidChangeNotification, movie, [&](const ZKNotification&) { heard.push_back(helper.level); });
    // Queued before the slider opens, and read by it: a quick click, a move over it, a move away, a click in it.
    const auto plan = ZKTimer::timerWithTimeInterval(0.01, true, [&] {
        if (popup)
            return;
        popup = button.volumeSlider() ? button.volumeSlider()->popupWindow() : nullptr;
        if (!popup)
            return;
        const DWRect frame = popup->frame();
        // The window's right edge touches the button, and the knob is level with its middle.
        EXPECT_EQ(frame.maxX(), window->convertBaseToScreen(button.convertToView(button.bounds(), nullptr).origin).x);
        EXPECT_NEAR(frame.minY() + button.volumeSlider()->knobRect().midY(), window->convertBaseToScreen(centre).y, 1);
        const DWSize size = frame.size;
        send(desktop, ZKEventType::LeftMouseUp, *window, centre, 100.1);
        send(desktop, ZKEventType::MouseMoved, *popup, {size.width / 2, size.height / 2}, 100.5);
        send(desktop, ZKEventType::MouseMoved, *popup, {size.width / 2 + 100, size.height / 2}, 100.7);
        send(desktop, ZKEventType::LeftMouseDown, *popup, {size.width / 2, 0}, 101);
        send(desktop, ZKEventType::LeftMouseUp, *popup, {size.width / 2, 0}, 101.2);
    });
    ZKRunLoop::currentRunLoop()->add(plan, ZKRunLoopCommonModes);
    send(desktop, ZKEventType::LeftMouseDown, *window, centre, 100);
    desktop.settle();
    plan->invalidate();
    ASSERT_TRUE(popup);
    // Over the middle; away from it, the level it had; clicked at the bottom; and the last word.
    EXPECT_THAT(heard, ElementsAre(testing::DoubleNear(50.0 / 91, 1e-3), 1, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 5)) << "it fades";
    EXPECT_LT(popup->alphaValue(), 0.3);
}

TEST_F(Controls, ArrowKeysNudgeTheVolumeSliderAndOtherKeysCloseIt)
{
    const auto slider = std::make_shared<StdMovieUIVolumeSliderPopupView>();
    std::vector<double> values;
    struct Target : ZKObject {
        std::vector<double>* values;
        void moved(const std::shared_ptr<ZKObject>& sender)
        {
            values->push_back(std::static_pointer_cast<StdMovieUIVolumeSliderPopupView>(sender)->value());
        }
        const KeyTable& keyTable() const override
        {
            static const KeyTable table(&ZKObject::keyTable(), {}, {action("moved:", &Target::moved)});
            return table;
        }
    };
    const auto target = std::make_shared<Target>();
    target->values = &values;
    slider->setTarget(target);
    slider->setAction("moved:");
    slider->setValue(100);
    const auto plan = ZKTimer::timerWithTimeInterval(0.01, false, [&] {
        const auto& popup = *slider->popupWindow();
        for (const auto* key : {ZKUpArrowFunctionKey.data(), ZKUpArrowFunctionKey.data(), "q"}) {
            ZKEvent event {{ZKEventType::KeyDown, popup.windowNumber()}};
            event.characters = key;
            event.keyCode = keyCodeOfCharacters(key);
            ZKApp().postEvent(event);
        }
    });
    ZKRunLoop::currentRunLoop()->add(plan, ZKRunLoopCommonModes);
    slider->popupSliderWithEvent(std::nullopt, *bar->volumeButton(), 0);
    ASSERT_THAT(values, ElementsAre(testing::DoubleNear(100.28, 1e-5))) << "not continuous: once, at the end";
}

TEST_F(Controls, TheVolumeSliderStaysWithinItsLimitsAndItsScreen)
{
    StdMovieUIVolumeSliderPopupView slider;
    slider.setValue(300);
    EXPECT_EQ(slider.value(), 255);
    slider.setValue(-5);
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(200);
    slider.setMaxValue(100);
    EXPECT_EQ(slider.value(), 200);

    const DWSize size = barImage("volume_bar")->size();
    const DWRect screen = ZKScreen::mainScreen().frame;
    const DWPoint left = slider.popupOrigin({{100, 100}, {20, 16}}, 0);
    EXPECT_EQ(left.x, 100 - size.width);
    EXPECT_EQ(slider.popupOrigin({{100, 100}, {20, 16}}, 1).y, 100 - size.height);
    EXPECT_EQ(slider.popupOrigin({{100, 100}, {20, 16}}, 3).y, 116);
    EXPECT_EQ(slider.popupOrigin({{100, 100}, {20, 16}}, 7), DWPoint());

    // Near the bottom right corner of the screen, the window moves onto it.
    window->setFrameOrigin({screen.maxX() - 10, screen.minY() - 5});
    auto& button = *bar->volumeButton();
    std::shared_ptr<ZKWindow> popup;
    const auto plan = ZKTimer::timerWithTimeInterval(0.01, true, [&] {
        if (popup)
            return;
        popup = button.volumeSlider() ? button.volumeSlider()->popupWindow() : nullptr;
        if (popup)
            ZKApp().postEvent(ZKEvent {{ZKEventType::KeyDown, popup->windowNumber()}});
    });
    ZKRunLoop::currentRunLoop()->add(plan, ZKRunLoopCommonModes);
    button.popupVolumeSlider();
    plan->invalidate();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->frame().minY(), screen.minY());
}

/// Sets the versions that an archive records for the volume slider's two names.
struct Versions : ZKObject {
    static std::shared_ptr<Versions> initWithCoder(ZKDecoder&) { return std::make_shared<Versions>(); }
    std::optional<int> current;
    std::optional<int> older;
    void encodeWithCoder(ZKCoder& coder) const override
    {
        coder.setVersionForClassName("StdMovieUIVolumeSliderPopupView", current.value_or(0));
        if (older)
            coder.setVersionForClassName("MovieVolumeSliderPopupView", *older);
    }
};

TEST_F(Controls, TheVolumeSliderReadsArchivesOfEitherName)
{
    const auto slider = std::make_shared<StdMovieUIVolumeSliderPopupView>();
    slider->setValue(42);
    slider->setContinuous(true);
    slider->setAction("_volumeSliderMoved:");
    slider->setTarget(bar->volumeButton());
    const Value root = Array {slider, bar->volumeButton()};
    const auto classes = {ArchivedClass::of<StdMovieUIVolumeSliderPopupView>("StdMovieUIVolumeSliderPopupView"),
        ArchivedClass::of<ZKButton>("StdMovieUIVolumeButton"), ArchivedClass::of<Versions>("Versions")};
    auto decode = [&](const Data& data) {
        const Value all = ZKUnarchiver::unarchiveObjectWithData(data, classes);
        return all.kind() == Value::Kind::Array ? all.arrayValue()[0].object<StdMovieUIVolumeSliderPopupView>()
                                                : nullptr;
    };
    const Data archive = ZKArchiver::archivedDataWithRootObject(root);
    const auto copy = decode(archive);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value(), 42);
    EXPECT_TRUE(copy->isContinuous());

    // Archives that give version 1 only under the older name of the class are read; others are not.
    const std::pair<std::optional<int>, std::optional<int>> versions[] = {{2, 1}, {2, std::nullopt}, {1, 3}};
    const bool readable[] = {true, false, true};
    for (std::size_t index = 0; index < std::size(versions); ++index) {
        const auto stamp = std::make_shared<Versions>();
        std::tie(stamp->current, stamp->older) = versions[index];
        EXPECT_EQ(bool(decode(ZKArchiver::archivedDataWithRootObject(Array {slider, bar->volumeButton(), stamp}))),
            readable[index])
            << index;
    }

    // An action that the target doesn't declare is dropped.
    slider->setAction("terminate:");
    const auto unknown = decode(ZKArchiver::archivedDataWithRootObject(root));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->action(), "");
}

TEST_F(Controls, TheSliderSelectsWithShiftFromWhereItWas)
{
    auto& slider = *bar->movieSlider();
    cell().setSelecting(true);
    for (const double value : {10.0, 15.0})
        slider.setDoubleValue(value);
    // From 0 to 10 first: no selection was there.
    EXPECT_THAT(cell().getSelectionStart(), Pair(0, 15));
    cell().deselect();
    slider.setDoubleValue(10);
    cell().setSelecting(false);
    slider.setDoubleValue(10);
    cell().setSelecting(true);
    slider.setDoubleValue(15);
    EXPECT_THAT(cell().getSelectionStart(), Pair(10, 15));
    slider.setDoubleValue(12);
    EXPECT_THAT(cell().getSelectionStart(), Pair(12, 15));
    slider.setDoubleValue(14.5);
    EXPECT_THAT(cell().getSelectionStart(), Pair(12, 14.5));
    EXPECT_TRUE(cell().acknowledgeSelectionChange());
    EXPECT_FALSE(cell().acknowledgeSelectionChange());

    // A selection is a selection wherever it starts.
    bar->setDuration(200000);
    bar->setSelectionStart(99999, 5);
    EXPECT_THAT(slider.getSelectionStart(), Pair(99999, 5));
    EXPECT_FALSE(cell().acknowledgeSelectionChange()) << "set by the movie, not the user";
    bar->setSelectionStart(20, 0);
    EXPECT_FALSE(cell().selection());
    EXPECT_THAT(slider.getSelectionStart(), Pair(slider.doubleValue(), 0));
    EXPECT_TRUE(cell().acknowledgeSelectionChange());
}

TEST_F(Controls, ThePlayheadRedrawsOnlyWhereTheKnobMovesByAPixel)
{
    auto& slider = *bar->movieSlider();
    auto row = [&] {
        std::vector<std::uint32_t> pixels;
        const double y = cell().knobRectFlipped(slider.isFlipped()).midY();
        for (double x = 0.5; x < slider.bounds().width(); x += 1) {
            const DWColor color = Desktop::colorAt(slider, {x, y});
            pixels.push_back(std::uint32_t(color.red * 255) << 16 | std::uint32_t(color.green * 255) << 8
                | std::uint32_t(color.blue * 255));
        }
        return pixels;
    };
    slider.setDoubleValue(20);
    window->displayIfNeeded();
    // A 60 s movie on a track of a few hundred pixels: a hundredth of a second leaves the knob where it is.
    slider.setDoubleValue(20.01);
    EXPECT_FALSE(slider.needsDisplay());
    EXPECT_FALSE(bar->needsDisplay());

    // Moved, it is drawn at its new place and gone from the old, as a full redraw would show it.
    slider.setDoubleValue(30);
    EXPECT_TRUE(slider.needsDisplay());
    EXPECT_FALSE(bar->needsDisplay());
    const auto moved = row();
    slider.setNeedsDisplay();
    EXPECT_EQ(moved, row());
    slider.setDoubleValue(20);
    EXPECT_NE(moved, row());
}

TEST(SliderCell, TakesAValueOfAnyKind)
{
    StdMovieUISliderCell cell;
    EXPECT_TRUE(cell.isContinuous());
    cell.setMaxValue(60);
    const std::pair<Value, double> values[]
        = {{12.5, 12.5}, {"20.5 s", 20.5}, {Value(), 0}, {true, 1}, {Array {}, 1}, {"none", 0}, {300, 60}, {-4, 0}};
    for (const auto& [value, seconds] : values) {
        cell.setObjectValue(value);
        EXPECT_EQ(cell.doubleValue(), seconds) << value.description();
    }
}

TEST_F(Controls, DraggingTheSliderSeeksWhilePaused)
{
    helper.speed = 1;
    const auto& slider = *bar->movieSlider();
    helper.calls.clear();
    desktop.drag(slider, {sliderPoint(30), sliderPoint(40), sliderPoint(20)});
    EXPECT_NEAR(secondsOfLVTime(helper.now), 20, 0.5);
    EXPECT_EQ(helper.calls.front(), "rate 0.000000");
    EXPECT_EQ(helper.calls.back(), "rate 1.000000");
    EXPECT_EQ(std::ranges::count(helper.calls, "seek"), 3);

    // Shift-dragging selects, and the movie hears of it.
    desktop.drag(slider, {sliderPoint(20), sliderPoint(35)}, ZKShiftKeyMask);
    ASSERT_TRUE(helper.selected);
    EXPECT_NEAR(secondsOfLVTime(helper.selected->time), 20, 0.5);
    EXPECT_NEAR(secondsOfLVTime(helper.selected->duration), 15, 0.5);

    // Far above the track the knob and the selection show where they began, while the movie follows the pointer.
    // Paused first, telling the bar: a playing movie's playhead timer would rightly move the knob to the movie's time
    // once the drag ends, whenever a slow run lets it fire before the check.
    helper.stop();
    const DWPoint above {sliderPoint(50).x, 60};
    desktop.drag(slider, {sliderPoint(35), above});
    EXPECT_NEAR(slider.doubleValue(), 35, 0.5);
    EXPECT_NEAR(secondsOfLVTime(helper.now), 50, 0.5);
    EXPECT_TRUE(cell().selection());
    desktop.click(slider, sliderPoint(10));
    EXPECT_FALSE(cell().selection()) << "a plain click drops the selection";
    EXPECT_NEAR(slider.doubleValue(), 10, 0.5);

    // A click on the knob, off its middle, takes hold of it where it is.
    const DWRect knob = cell().knobRectFlipped(false);
    desktop.click(slider, {knob.midX() + 4, knob.midY()});
    EXPECT_NEAR(slider.doubleValue(), 10, 0.3);

    // A paused movie is paused for the drag and stays so after it.
    helper.speed = 0;
    helper.calls.clear();
    desktop.drag(slider, {sliderPoint(10), sliderPoint(15)});
    EXPECT_EQ(std::ranges::count_if(helper.calls, [](const std::string& call) { return call.starts_with("rate"); }), 1);
    EXPECT_EQ(helper.speed, 0);
}

TEST_F(Controls, TheSliderJumpsToTheEndsOfTheSelectionAndStepsWithTheWheel)
{
    auto& slider = *bar->movieSlider();
    slider.setDoubleValue(5);
    slider.setSelectionStart(10, 10);
    struct Jump {
        bool (StdMovieUISlider::*go)();
        double from;
        std::vector<double> edges;
    };
    const Jump jumps[] = {{&StdMovieUISlider::gotoNext, 5, {10, 20}}, {&StdMovieUISlider::gotoPrevious, 25, {20, 10}}};
    for (const auto& [go, from, edges] : jumps) {
        slider.setDoubleValue(from);
        for (const double edge : edges) {
            EXPECT_TRUE((slider.*go)()) << edge;
            EXPECT_EQ(slider.doubleValue(), edge);
            EXPECT_NEAR(secondsOfLVTime(helper.now), edge, 0.5);
        }
        EXPECT_FALSE((slider.*go)()) << "past the last end";
    }

    // A bar that can't edit has no ends to go to, even with a selection shown.
    slider.setEditable(false);
    slider.setSelectionStart(30, 10);
    helper.calls.clear();
    EXPECT_FALSE(slider.gotoNext());
    EXPECT_FALSE(slider.gotoPrevious());
    EXPECT_TRUE(helper.calls.empty());

    // A notch of the wheel is a hundredth of a second; with Shift the sideways wheel selects as it goes.
    slider.setEditable(true);
    slider.deselect();
    slider.setDoubleValue(10);
    desktop.scroll(slider, {0, 100});
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 11);
    EXPECT_NEAR(secondsOfLVTime(helper.now), 11, 0.5);
    desktop.scroll(slider, {200, 0}, ZKShiftKeyMask);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 13);
    ASSERT_TRUE(helper.selected);
    EXPECT_NEAR(secondsOfLVTime(helper.selected->time), 11, 0.01);
    EXPECT_NEAR(secondsOfLVTime(helper.selected->duration), 2, 0.01);
}

TEST_F(Controls, AMovieSwappedOutDuringADragStaysPaused)
{
    helper.setRate(1);
    const auto [other, otherHelper] = BarMovieBackend::open();
    // The slider pauses the movie as the drag begins; the bar gets another movie then.
    const Subscription swap = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieRateDidChangeNotification, movie, [&](const ZKNotification&) {
            if (helper.speed == 0)
                bar->setMovie(other);
        });
    desktop.drag(*bar->movieSlider(), {sliderPoint(10), sliderPoint(20)});
    EXPECT_EQ(bar->movie(), other);
    EXPECT_EQ(helper.speed, 0);
    EXPECT_NEAR(secondsOfLVTime(otherHelper->now), 20, 0.5) << "the drag goes on with the new movie";
}

TEST_F(Controls, TheChapterPopUpSeeksToTheChosenChapter)
{
    const auto popup = StdMovieUIChapterPopup::make({"One", "Two", "Three", "Four", "Five"}, nullptr, "");
    EXPECT_EQ(popup->frame().height(), 16);
    popup->setCurrentIndex(7);
    EXPECT_EQ(popup->currentIndex(), 5u);
    EXPECT_EQ(popup->titleString(), "Five");
    popup->setCurrentIndex(0);
    EXPECT_EQ(popup->currentIndex(), 1u);
    EXPECT_EQ(popup->titleString(), "One");
    EXPECT_THAT(popup->chapterMenu()->itemArray()[2]->tag(), 3);

    helper.chapterNames = {"Opening", "Middle", "End"};
    helper.post(LVMovieChapterListDidChangeNotification);
    const auto chapters = bar->chapterPopup();
    ASSERT_TRUE(chapters);
    EXPECT_TRUE(chapters->superview());
    chapters->menuAction(chapters->chapterMenu()->itemArray()[2]);
    EXPECT_EQ(chapters->currentIndex(), 3u);
    EXPECT_EQ(LVTimeCompare(helper.now, LVMakeTime(20, 1)), 0);

    chapters->setEnabled(false);
    desktop.click(*chapters);
    EXPECT_EQ(chapters->currentIndex(), 3u) << "a disabled pop-up shows no menu";
}

} // namespace
} // namespace lumavex::test
