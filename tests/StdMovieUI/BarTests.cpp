/*
 * Checks the bar as a whole: which controls it shows at a given width and where, what its archive
 * holds, and how it draws. Apart from the snapshot test, the tests use no movie and no window:
 * they change a setting and read the subviews straight back, so the layout has to be finished when
 * a setter returns. A control that doesn't fit is taken out of the bar, which is why a test asks
 * for its superview. The snapshot test installs BarMovieBackend and steers the bar through the
 * helper's notifications.
 */
#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/StdMovieUI/StdMovieUIChapterPopup.h>
#include <lumavex/StdMovieUI/StdMovieUIController.h>
#include <lumavex/StdMovieUI/StdMovieUICustomMenuButton.h>
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>
#include <lumavex/StdMovieUI/StdMovieUIPlayPauseButton.h>
#include <lumavex/StdMovieUI/StdMovieUISlider.h>
#include <lumavex/StdMovieUI/StdMovieUIVolumeButton.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <tests/StdMovieUI/BarMovie.h>
#include <tests/support/Desktop.h>
#include <tests/support/Pixels.h>

#include <fstream>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

// GoogleTest makes a new fixture for each test, so a width or setting changed in one doesn't reach
// the next.
struct Bar : testing::Test {
    // Tells whether the control is a direct subview of the bar; a null control counts as not
    // shown.
    [[nodiscard]] bool shows(const std::shared_ptr<ZKView>& control) const
    {
        return control && control->superview() == bar.get();
    }
    /// The controls in the bar from left to right, by their frames.
    [[nodiscard]] std::vector<const ZKView*> row() const
    {
        // Takes in every subview, so a control left behind by mistake makes an ElementsAre check
        // fail too. The pointers own nothing and hold good only while the bar keeps its views.
        std::vector<const ZKView*> views;
        for (const auto& view : bar->subviews())
            views.push_back(view.get());
        std::ranges::sort(views, {}, [](const ZKView* view) { return view->frame().minX(); });
        return views;
    }
    // Asks for a width; the bar may end up wider, as it doesn't go below minWidthForUI().
    void setWidth(double width) const { bar->setFrameSize({width, 16}); }

    Desktop desktop;
    // Made 30 high on purpose: the bar has to bring itself down to 16.
    const std::shared_ptr<LumavexMovieControllerView> bar
        = std::make_shared<LumavexMovieControllerView>(DWRect(0, 0, 400, 30));
};

// Controls go in a fixed order as the room shrinks: the chapter pop-up, the step buttons, the
// slider, then the volume button. The play button stays.
TEST_F(Bar, IsSixteenHighAndDropsControlsAsItNarrows)
{
    EXPECT_EQ(bar->frame().height(), 16);
    bar->setChapterList({"One", "Two"});
    const auto popup = bar->chapterPopup();
    ASSERT_TRUE(popup);
    EXPECT_THAT(row(),
        ElementsAre(bar->volumeButton().get(), bar->playOrPauseButton().get(), bar->movieSlider().get(),
            bar->reverseButton().get(), bar->forwardButton().get(), popup.get()));
    EXPECT_EQ(popup->frame().maxX(), 400);

    struct Step {
        double width;
        std::shared_ptr<ZKView> dropped;
    };
    // The first step is exactly the pop-up's minimum and must drop nothing; each later one is a
    // point short of a control's minimum. The widths only go down, and the shared pointers keep
    // the dropped controls alive for the checks.
    const Step steps[] = {{bar->minWidthForChapter(), nullptr}, {bar->minWidthForChapter() - 1, popup},
        {bar->minWidthForFwdRevButtons() - 1, bar->forwardButton()}, {bar->minWidthForSlider() - 1, bar->movieSlider()},
        {bar->minWidthForVolumeButton() - 1, bar->volumeButton()}};
    for (const auto& [width, dropped] : steps) {
        setWidth(width);
        if (dropped) {
            EXPECT_FALSE(shows(dropped)) << width;
        }
        // Nothing may stick out on the right. The last width asked for can be less than the bar's
        // own minimum, so the limit is the larger of the two.
        for (const auto& control : bar->subviews())
            EXPECT_LE(control->frame().maxX(), std::max(width, bar->minWidthForUI())) << width;
    }
    EXPECT_TRUE(shows(bar->fillerImage()));
    // With the volume button gone, the play button moves up to the left edge.
    EXPECT_EQ(bar->playOrPauseButton()->frame().minX(), 0);

    // Never narrower than what is always shown.
    setWidth(3);
    EXPECT_EQ(bar->frame().width(), bar->minWidthForUI());
    EXPECT_EQ(bar->frame().width(), bar->playOrPauseButton()->frame().width());

    setWidth(400);
    // The same objects come back in the same order, the pop-up included: dropping a control
    // doesn't discard it.
    EXPECT_THAT(row(),
        ElementsAre(bar->volumeButton().get(), bar->playOrPauseButton().get(), bar->movieSlider().get(),
            bar->reverseButton().get(), bar->forwardButton().get(), popup.get()));
    EXPECT_FALSE(shows(bar->fillerImage()));
}

TEST_F(Bar, ShowsTheSliderFromItsWidthOn)
{
    // The minimum itself still counts as enough; a point less puts the filler image in the
    // slider's place.
    setWidth(bar->minWidthForSlider());
    EXPECT_TRUE(shows(bar->movieSlider()));
    EXPECT_EQ(bar->movieSlider()->frame().width(), 27);
    setWidth(bar->minWidthForSlider() - 1);
    EXPECT_TRUE(shows(bar->fillerImage()));
    EXPECT_FALSE(shows(bar->movieSlider()));
}

TEST_F(Bar, PutsTheStepButtonsNextToWhatIsWantedOnTheRight)
{
    bar->setChapterList({"One"});
    bar->setHasCustomMenuButton(true);
    bar->setHasGrowIcon(true);
    // From the right end inwards come the grow box, the custom button and the pop-up, each
    // touching the next.
    EXPECT_EQ(bar->growButton()->frame().maxX(), 400);
    EXPECT_EQ(bar->customMenuButton()->frame().maxX(), bar->growButton()->frame().minX());
    EXPECT_EQ(bar->chapterPopup()->frame().maxX(), bar->customMenuButton()->frame().minX());
    // A point too narrow for the pop-up: the step buttons close up to the custom button, and the
    // slider reaches as far as they now begin.
    setWidth(bar->minWidthForChapter() - 1);
    EXPECT_EQ(bar->forwardButton()->frame().maxX(), bar->customMenuButton()->frame().minX());
    EXPECT_EQ(bar->movieSlider()->frame().maxX(), bar->reverseButton()->frame().minX());
}

TEST_F(Bar, MakesAPopUpForEachNewChapterList)
{
    bar->setChapterList({"One", "Two"});
    const auto first = bar->chapterPopup();
    // Lists are compared by content: this is a new vector with equal names, and the pop-up stays
    // the same object.
    bar->setChapterList({"One", "Two"});
    EXPECT_EQ(bar->chapterPopup(), first);
    // A very long name doesn't widen the pop-up without end; its width stops at 127.
    bar->setChapterList({std::string(200, 'W')});
    EXPECT_NE(bar->chapterPopup(), first);
    EXPECT_EQ(bar->chapterPopup()->frame().width(), 127);
    EXPECT_FALSE(first->superview());

    // A pop-up that comes to a disabled bar is disabled too.
    bar->setEnabled(false);
    bar->setChapterList({"Three"});
    EXPECT_FALSE(bar->chapterPopup()->enabled());

    bar->setChapterList({});
    EXPECT_FALSE(bar->chapterPopup());
    EXPECT_FALSE(bar->hasChapterButton());
    // Without a pop-up the index is 0, which no chapter has, since a pop-up counts its chapters
    // from 1.
    EXPECT_EQ(bar->chapterIndex(), 0u);
}

TEST_F(Bar, ShowsAStatusInPlaceOfTheSlider)
{
    // Three in a row, so that two are replaced while they are showing.
    for (const auto* message : {"Loading", "Connecting", "Buffering"})
        bar->setStatusMessage(message);
    const auto status = bar->statusMessage();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->titleString(), "Buffering");
    // barWidget() is whichever view holds the middle of the bar: the status while there is one,
    // otherwise the slider.
    EXPECT_EQ(bar->barWidget(), status);
    // The replaced ones are gone, not piled up under it.
    EXPECT_EQ(std::ranges::count_if(bar->subviews(),
                  [](const auto& view) { return dynamic_cast<const StdMovieUITextItem*>(view.get()); }),
        1);
    EXPECT_EQ(status->frame(), bar->movieSlider()->frame());

    bar->setStatusMessage(std::nullopt);
    EXPECT_EQ(bar->barWidget(), bar->movieSlider());
    EXPECT_FALSE(status->superview());
    EXPECT_TRUE(shows(bar->movieSlider()));
}

TEST_F(Bar, KeepsItsSettingsButNoControlsInItsArchive)
{
    // Most of these differ from a new bar's settings, so a copy that merely kept its defaults
    // would fail below. The volume button is left as it was, to be found on.
    bar->setHasStepperButtons(false);
    bar->setHasGrowIcon(true);
    bar->setEnabled(false);
    bar->setEditable(false);
    bar->setChapterList({"One"});
    bar->setStatusMessage("Hello");
    // Both archive styles have to carry the same settings.
    for (const auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential}) {
        const Data archive = ZKArchiver::archivedDataWithRootObject(bar, style);
        const auto copy = ZKUnarchiver::unarchiveObjectWithData(
            archive, {ArchivedClass::of<LumavexMovieControllerView>("LumavexMovieControllerView")})
                              .object<LumavexMovieControllerView>();
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->hasStepperButtons());
        EXPECT_TRUE(copy->hasGrowIcon());
        // The wish for a chapter button is kept but the chapter names are not, so this is true
        // while chapterPopup() below is null.
        EXPECT_TRUE(copy->hasChapterButton());
        EXPECT_TRUE(copy->hasVolumeButton());
        EXPECT_FALSE(copy->isEditable());
        // The new controls follow the archive's states.
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_FALSE(copy->playOrPauseButton()->isEnabled());
        EXPECT_FALSE(copy->movieSlider()->sliderCell().editable());
        EXPECT_NE(copy->playOrPauseButton(), bar->playOrPauseButton());
        EXPECT_FALSE(copy->chapterPopup());
        EXPECT_FALSE(copy->statusMessage());
        for (const auto& view : copy->subviews())
            EXPECT_EQ(view->superview(), copy.get());
        // The step buttons were switched off and there is no chapter list to show, which leaves
        // four.
        EXPECT_EQ(copy->subviews().size(), 4u) << "volume, play, the middle and the grow box";
    }
    // The controls were put back.
    EXPECT_TRUE(shows(bar->playOrPauseButton()));

    Data damaged = ZKArchiver::archivedDataWithRootObject(bar);
    // Half an archive has to decode to no object at all, not to a bar with part of its settings.
    damaged = Data::copying(damaged.data(), damaged.size() / 2);
    EXPECT_FALSE(ZKUnarchiver::unarchiveObjectWithData(
        damaged, {ArchivedClass::of<LumavexMovieControllerView>("LumavexMovieControllerView")})
            .object<LumavexMovieControllerView>());
}

// The bar swaps these images in place, so a pair of unequal size would make a control jump or
// leave a gap when it is pressed, played or selected.
TEST_F(Bar, GivesEachButtonVariantTheSameSize)
{
    const char* pairs[][2] = {{"play_normal", "play_inverted"}, {"pause_normal", "play_normal"},
        {"pause_normal", "pause_inverted"}, {"rev_normal", "rev_inverted"}, {"fwd_normal", "fwd_inverted"},
        {"rev_normal", "fwd_normal"}, {"custom_normal", "custom_pressed"}, {"speaker_0_normal", "speaker_3_pressed"},
        {"speaker_1_normal", "speaker_2_pressed"}, {"normal_knob_withalpha", "pressed_editknob_withalpha"},
        {"slider_normal_leftcap", "slider_selected_leftcap"}, {"slider_empty_rightcap", "slider_normal_rightcap"},
        {"slider_normal_middle", "slider_empty_middle"}, {"slider_selected_middle", "slider_normal_middle"}};
    for (const auto& [one, other] : pairs) {
        // An ASSERT, because the lines below use the image and can't go on without it.
        ASSERT_TRUE(barImage(one)) << one;
        EXPECT_EQ(barImage(one)->size(), barImage(other)->size()) << one << " " << other;
        // Checking the first of the pair is enough, as the other has just been found equal in
        // size.
        EXPECT_EQ(barImage(one)->size().height, 16) << one;
        EXPECT_EQ(barImage(one)->representations().size(), 2u) << one << " at scales 1 and 2";
    }
    EXPECT_LT(barImage("normal_knob_withalpha")->size().width, 25);
    EXPECT_GT(barImage("volume_bar")->size().height, barImage("volume_thumb")->size().height);
}

TEST_F(Bar, DrawsOneStripAtEitherScale)
{
    for (const double scale : {1.0, 2.0}) {
        const DWImageRef image = bar->imageOfRect(bar->bounds(), scale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 400 * scale);
        EXPECT_EQ(image->height(), 16 * scale);
        // Opaque from end to end, with the same top edge everywhere.
        const DWColor edge = image->colorAt(0, 0);
        // Every seventh column is a sample: 58 of them across 400 pixels, 115 across 800. That is
        // close enough to meet a gap between two controls if it is seven pixels wide or more.
        for (int x = 0; x < image->width(); x += 7) {
            // The middle row, 8 at scale 1 and 16 at scale 2.
            EXPECT_EQ(image->colorAt(x, int(8 * scale)).alpha, 1) << x;
            EXPECT_THAT(image->colorAt(x, 0), isColor(edge, 0.05)) << x;
        }
    }
}

/// Saves what the bar looks like in a folder named by LUMAVEX_SNAPSHOTS, to be looked at.
TEST_F(Bar, DrawsEveryState)
{
    // Without the variable nothing is written, but each state is still drawn and checked for an
    // image.
    const char* folder = std::getenv("LUMAVEX_SNAPSHOTS");
    const auto backend = std::make_shared<BarMovieBackend>();
    const Subscription installed = MovieBackends::install(backend);
    const auto [movie, helper] = BarMovieBackend::open();
    // Set before setMovie, so the bar finds the chapters, the loaded range and the time when it
    // takes the movie, and no notification is needed.
    helper->chapterNames = {"Opening", "The long middle part", "End"};
    helper->loaded = {{LVZeroTime, LVMakeTime(40, 1)}};
    helper->now = LVMakeTime(12, 1);
    bar->setMovie(movie);
    const auto window = desktop.show(bar);
    // An ASSERT that fails in here leaves only the lambda, and the test goes on to the next state.
    auto save = [&](const std::string& name) {
        for (const double scale : {1.0, 2.0}) {
            const DWImageRef image = bar->imageOfRect(bar->bounds(), scale);
            ASSERT_TRUE(image);
            if (folder)
                std::ofstream(std::string(folder) + "/" + name + (scale == 2 ? "@2x" : "") + ".png")
                    << encodeImageFile(*image, ImageFileType::PNG).text();
        }
    };
    save("paused");
    helper->setRate(1);
    save("playing");
    // Changing the field alone tells the bar nothing; the post makes it read the chapters again
    // and drop its pop-up.
    helper->chapterNames.clear();
    helper->post(LVMovieChapterListDidChangeNotification);
    // A start and a duration, so the selection runs from 20 s to 35 s.
    helper->selected = LVTimeRange {LVMakeTime(20, 1), LVMakeTime(15, 1)};
    helper->post(LVMovieSelectionDidChangeNotification);
    save("selection");
    setWidth(60);
    save("narrow");
    setWidth(30);
    save("narrowest");
    // The rate has been 1 since setRate, and neither the notifications nor the narrowing may turn
    // the button back.
    EXPECT_TRUE(bar->playOrPauseButton()->isPlaying());
}

} // namespace
} // namespace lumavex::test
