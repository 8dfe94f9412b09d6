/*
 * Tests an indicator that places a thumb on a track by time and duration and picks its images by
 * the playback rate. Time, duration and rate start as NaN, which means there is nothing to show.
 * Strings and images are read right after a setter, while tests of the thumb and label positions
 * first set the track's bounds and call layoutTrack().
 */
#include <lumavex/hud/LVHUDTimeFormatter.h>
#include <lumavex/hud/remote/LVHUDRemoteIndicatorView.h>
#include <lumavex/hud/remote/RemoteHUDGeometry.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/compositor/RZTextLayer.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <tests/support/Desktop.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using View = LVHUDRemoteIndicatorView;

TEST(RemoteIndicator, StartsWithNothingToShow)
{
    Desktop desktop;
    // The second view has been through an archive, so unset values have to come back as NaN rather
    // than 0.
    for (const auto& view : {std::make_shared<View>(DWRect(0, 0, 600, 60)),
             ZKUnarchiver::unarchiveObjectWithData(
                 ZKArchiver::archivedDataWithRootObject(std::make_shared<View>(DWRect(0, 0, 600, 60))),
                 {ArchivedClass::of<View>("LVHUDRemoteIndicatorView")})
                 .object<View>()}) {
        ASSERT_TRUE(view);
        EXPECT_TRUE(std::isnan(view->time()) && std::isnan(view->duration()) && std::isnan(view->rate()));
        EXPECT_TRUE(view->thumbLayer()->isHidden());
        EXPECT_TRUE(view->timeLayer()->isHidden());
        EXPECT_EQ(view->chapterName(), "");
        EXPECT_EQ(view->timeLayer()->string(), std::nullopt);
        EXPECT_EQ(view->indicatorImageName(), "RemoteHUD-Pause");
        EXPECT_EQ(view->indicatorBackgroundImageName(), "RemoteHUD-RW-BG");
    }
}

TEST(RemoteIndicator, NamesTheKindOfValueEachOfItsBindingsTakes)
{
    const auto view = std::make_shared<View>(DWRect(0, 0, 600, 60));
    EXPECT_THAT(view->exposedBindings(), testing::UnorderedElementsAre("chapterName", "time", "duration", "rate"));
    // A name that is not among the exposed bindings gives Nil instead of throwing.
    for (auto [binding, kind] : {std::pair("chapterName", Value::Kind::String), {"time", Value::Kind::Real},
             {"duration", Value::Kind::Real}, {"rate", Value::Kind::Real}, {"hidden", Value::Kind::Nil}})
        EXPECT_EQ(view->valueClassForBinding(binding), kind) << binding;
}

TEST(RemoteIndicator, PlacesTheDiamondAtTheTime)
{
    Desktop desktop;
    auto view = std::make_shared<View>(DWRect(0, 0, 600, 60));
    // A position needs a finite duration above zero; for these the thumb hides.
    for (double duration : std::vector<double> {0.0, -5.0, INFINITY, NAN}) {
        view->setDuration(duration);
        EXPECT_TRUE(view->thumbLayer()->isHidden()) << duration;
    }
    view->setDuration(90);
    EXPECT_FALSE(view->thumbLayer()->isHidden());
    view->setTime(45);
    // The thumb is 46 wide and keeps 7 points clear at either end, so its left side runs from 7 to
    // 214 - 7 - 46 = 161. Half the duration gives 7 + 154 / 2 = 84, and the labels centre on 84 +
    // 23 = 107.
    view->trackLayer()->setBounds({0, 0, 214, 60});
    view->layoutTrack();
    EXPECT_EQ(view->thumbLayer()->frame(), DWRect(84, 7, 46, 46));
    EXPECT_EQ(view->timeLayer()->position(), DWPoint(107, -25));
    EXPECT_EQ(view->chapterNameLayer()->position(), DWPoint(107, 85));
    // Times past either end are held there, and NaN counts as the start.
    for (auto [time, x] : {std::pair(500.0, 161.0), {-3.0, 7.0}, {NAN, 7.0}}) {
        view->setTime(time);
        view->layoutTrack();
        EXPECT_EQ(view->thumbLayer()->frame().minX(), x) << time;
    }

    auto formatter = std::make_shared<LVHUDTimeFormatter>();
    formatter->setRequiredComponents({LVHUDTimeFormatterComponentMinutes, LVHUDTimeFormatterComponentSeconds});
    // A new formatter has to reformat the duration without it being set again: 90 s is 1:30.
    view->setTimeFormatter(formatter);
    EXPECT_EQ(view->durationLayer()->string(), "1:30");
    view->setChapterName(std::nullopt);
    EXPECT_EQ(view->chapterName(), "");
}

TEST(RemoteIndicator, StepsUpItsImagesWithTheRate)
{
    Desktop desktop;
    auto view = std::make_shared<View>(DWRect(0, 0, 600, 60));
    struct Case {
        double rate;
        std::optional<std::string> image, backdrop;
    };
    // Image and backdrop are chosen separately: at a rate of 2 the fast-forward backdrop is there
    // while the image is still Pause, and at 4 the image is already at its third step.
    const std::vector<Case> byDefault {{1, "RemoteHUD-Pause", {}}, {0, "RemoteHUD-Play", {}},
        {2, "RemoteHUD-Pause", "RemoteHUD-FF-BG"}, {4, "RemoteHUD-FF-3", "RemoteHUD-FF-BG"},
        {30, "RemoteHUD-FF-3", "RemoteHUD-FF-BG"}, {-8, "RemoteHUD-RW-3", "RemoteHUD-RW-BG"}};
    for (const Case& test : byDefault) {
        view->setRate(test.rate);
        EXPECT_EQ(view->indicatorImageName(), test.image) << test.rate;
        EXPECT_EQ(view->indicatorBackgroundImageName(), test.backdrop) << test.rate;
    }
    // The highest threshold reached by the size of the rate picks the step: 5 is past 2 and 4 but
    // not 8, so FF-2, and -3 gives RW-1.
    const double thresholds[] = {2, 4, 8};
    view->setRateThresholds(thresholds);
    for (const auto& [rate, image] : std::vector<std::pair<double, std::string>> {{1.5, "RemoteHUD-Pause"},
             {2, "RemoteHUD-FF-1"}, {5, "RemoteHUD-FF-2"}, {8, "RemoteHUD-FF-3"}, {-3, "RemoteHUD-RW-1"}}) {
        view->setRate(rate);
        EXPECT_EQ(view->indicatorImageName(), image) << rate;
    }
    // Thresholds have to be above zero and strictly rising, so equal ones are refused too.
    for (std::vector<double> bad : std::vector<std::vector<double>> {{2, 2}, {0, 3}, {-1}})
        EXPECT_THROW(view->setRateThresholds(bad), ZKException);
    // A list of more than three thresholds is accepted; 3.5 has reached three of these.
    const double five[] = {1, 2, 3, 4, 5};
    view->setRateThresholds(five);
    view->setRate(3.5);
    EXPECT_EQ(view->indicatorImageName(), "RemoteHUD-FF-3");
}

TEST(RemoteIndicator, DrawsItsImagesFromTheLibrarysResources)
{
    for (const char* name : {"Play", "Pause", "FF-1", "FF-2", "FF-3", "RW-1", "RW-2", "RW-3", "FF-BG", "RW-BG"})
        EXPECT_TRUE(View::imageNamed(std::string("RemoteHUD-") + name)) << name;
    EXPECT_EQ(View::imageNamed("RemoteHUD-Play"), View::imageNamed("RemoteHUD-Play")) << "It is loaded once.";
    EXPECT_EQ(View::imageNamed("RemoteHUD-FF-4"), nullptr);

    Desktop desktop;
    auto view = std::make_shared<View>(DWRect(0, 0, 600, 60));
    const auto window = desktop.show(view);
    auto pictureAt = [&](double rate) {
        view->setRate(rate);
        return view->imageOfRect(view->bounds())->data();
    };
    // Taken first and compared again after other rates were drawn, so the picture has to depend on
    // the current rate alone.
    const auto fastForward = pictureAt(8);
    EXPECT_NE(pictureAt(0), fastForward);
    EXPECT_NE(pictureAt(1), pictureAt(0));
    EXPECT_EQ(pictureAt(8), fastForward);
}

TEST(RemoteIndicator, RefreshesAsOftenAsAPointOfTrackTakes)
{
    Desktop desktop;
    auto view = std::make_shared<View>(DWRect(0, 0, 600, 60));
    // At rate 0 the time stands still, so no refresh falls due.
    view->setRate(0);
    EXPECT_EQ(view->updateInterval(), INFINITY);
    view->trackLayer()->setBounds({0, 0, 400, 60});
    view->trackLayer()->layoutIfNeeded();
    // A second layout must leave the magnitude as it is.
    view->trackLayer()->setNeedsLayout();
    view->trackLayer()->layoutIfNeeded();
    EXPECT_EQ(view->trackMagnitude(), 400);
    view->setRate(2);
    view->setDuration(100);
    // 100 s over 400 points is 0.25 s per point, halved by the rate of 2.
    EXPECT_EQ(view->updateInterval(), 0.125);
    view->setRate(1);
    view->setDuration(1000);
    // 1000 / 400 would be 2.5 s, but the interval is capped at 1 s.
    EXPECT_EQ(view->updateInterval(), 1);
}

TEST(RemoteIndicator, FitsImagesToWholePixels)
{
    auto context = DWContext::createBitmap(150, 30);
    // Fitting 100 by 40 into a height of 30 gives a width of 75 at x = 37.5. The edges 37.5 and
    // 112.5 move outwards to 37 and 113, hence 76.
    EXPECT_EQ(integral_rect_with_aspect_ratio_for_rect(*context, {100, 40}, {0, 0, 150, 30}), DWRect(37, 0, 76, 30));
}

} // namespace
} // namespace lumavex::test
