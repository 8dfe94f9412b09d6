/*
 * Exercises a view that divides its width among items and places each item's view at layout, then
 * a container view's style and edges, and last several HUD views under unusable sizes. The group
 * fixture is 200 by 30 points. Tests read rects straight from the group where geometry is at
 * stake, and run a layout where the frames and superviews of the items' own views matter.
 */
#include <lumavex/hud/layout/LVHUDContainerView.h>
#include <lumavex/hud/layout/LVHUDGroupView.h>
#include <lumavex/hud/remote/LVHUDRemoteIndicatorView.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <tests/support/Desktop.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

// The maximum is unbounded unless given, so an item made from a minimum alone stretches to fill
// its share.
std::shared_ptr<LVHUDGroupViewItem> item(DWSize minimum, DWSize maximum = {INFINITY, INFINITY})
{
    auto made = std::make_shared<LVHUDGroupViewItem>();
    made->setView(std::make_shared<ZKView>());
    made->setMinSize(minimum);
    made->setMaxSize(maximum);
    return made;
}

struct GroupView : testing::Test {
    // Asks the group afresh for each index and runs no layout itself, so a change to an item has
    // to show in the rects at once.
    std::vector<DWRect> rects()
    {
        std::vector<DWRect> all;
        all.reserve(group->items().size());
        for (std::size_t i = 0; i < group->items().size(); ++i)
            all.push_back(group->rectForItemAtIndex(i));
        return all;
    }
    Desktop desktop;
    const std::shared_ptr<LVHUDGroupView> group = std::make_shared<LVHUDGroupView>(DWRect(0, 0, 200, 30));
};

TEST_F(GroupView, SharesTheWidthLeftInWholePoints)
{
    group->setItems({item({40, 30}), item({40, 30}), item({40, 30})});
    // 200 / 3 is 66.67, cut to 66; the 2 points over stay unused at the right.
    EXPECT_THAT(rects(), ElementsAre(DWRect(0, 0, 66, 30), DWRect(66, 0, 66, 30), DWRect(132, 0, 66, 30)));
    // The capped item takes 50, and the other two split the remaining 150 into 75 each.
    group->items()[1]->setMaxSize({50, INFINITY});
    EXPECT_THAT(rects(), ElementsAre(DWRect(0, 0, 75, 30), DWRect(75, 0, 50, 30), DWRect(125, 0, 75, 30)));
    // A hidden item keeps its index but gets no width, and its minimum no longer counts: 40 + 40 =
    // 80.
    group->items()[1]->setHidden(true);
    EXPECT_THAT(rects(), ElementsAre(DWRect(0, 0, 100, 30), DWRect(100, 0, 0, 30), DWRect(100, 0, 100, 30)));
    EXPECT_EQ(group->minSize(), DWSize(80, 30));
}

TEST_F(GroupView, CentresEachItemWithinItsHeights)
{
    group->setItems({item({10, 10}, {INFINITY, 20})});
    // The item may take 20 of the 30 points, which leaves (30 - 20) / 2 = 5 on either side.
    EXPECT_EQ(group->rectForItemAtIndex(0), DWRect(0, 5, 200, 20));
    // The minimum height wins over a group that is too low, so the item sticks out evenly: (8 -
    // 10) / 2 = -1.
    group->setFrameSize({200, 8});
    EXPECT_EQ(group->rectForItemAtIndex(0), DWRect(0, -1, 200, 10));

    auto empty = std::make_shared<LVHUDGroupView>();
    // Without items the widths sum to 0, and the heights are what a largest minimum and a smallest
    // maximum start from.
    EXPECT_EQ(empty->minSize(), DWSize(0, -INFINITY));
    EXPECT_EQ(empty->maxSize(), DWSize(0, INFINITY));
}

TEST_F(GroupView, LaysOutOnceAfterChangesAndHidesHiddenViews)
{
    group->setItems({item({40, 30}), item({40, 30})});
    int announced = 0;
    auto observation = group->observe("items", {}, [&](const KeyChange&) { ++announced; });
    group->setItems({group->items()[1], group->items()[0]});
    EXPECT_EQ(announced, 0);
    // Hiding only marks the group for layout. The run loop's pass below performs it, which takes
    // the hidden view out and gives the other one all 200 points.
    group->items()[0]->setHidden(true);
    EXPECT_TRUE(group->needsLayout());
    ZKRunLoop::mainRunLoop()->runInMode(ZKDefaultRunLoopMode, 0);
    EXPECT_FALSE(group->needsLayout());
    EXPECT_EQ(group->items()[0]->view()->superview(), nullptr);
    EXPECT_EQ(group->items()[1]->view()->superview(), group.get());
    EXPECT_EQ(group->items()[1]->view()->frame(), DWRect(0, 0, 200, 30));
}

TEST_F(GroupView, AskingOutsideTheItemsWritesNothing)
{
    group->setItems({item({40, 30})});
    // Recognisable values show after the throws that nothing was written, not even for the valid
    // index 0.
    DWRect rects[2] {DWRect(1, 2, 3, 4), DWRect(1, 2, 3, 4)};
    EXPECT_THROW(group->getRectsForItemsAtIndexes(rects, {0, 5}), ZKException);
    EXPECT_THROW(group->getRectsForItemsAtIndexes({rects, 0}, {0}), ZKException);
    EXPECT_EQ(rects[0], DWRect(1, 2, 3, 4));
    EXPECT_THROW((void)group->rectForItemAtIndex(1), ZKException);
}

TEST_F(GroupView, ReplacingAViewReachesOnlyItsOwnItem)
{
    auto first = item({40, 30}), second = item({40, 30});
    group->setItems({first, second});
    group->layoutIfNeeded();
    const auto firstView = first->view();
    auto replacement = std::make_shared<ZKView>();
    group->replaceSubview(firstView, replacement);
    EXPECT_EQ(first->view(), replacement);

    // A view that left with its item, or was replaced, no longer stands for it.
    group->setItems({second});
    group->addSubview(firstView);
    group->replaceSubview(firstView, std::make_shared<ZKView>());
    group->addSubview(replacement);
    // The item of this view has left the group, so swapping the view changes neither that item nor
    // the one that remains.
    group->replaceSubview(replacement, std::make_shared<ZKView>());
    EXPECT_EQ(first->view(), replacement);
    EXPECT_NE(second->view(), replacement);

    // Only views of no item follow the group's size.
    auto loose = std::make_shared<ZKView>(DWRect(0, 0, 20, 30));
    loose->setAutoresizingMask(2);
    group->addSubview(loose);
    // Laid out before the resize, so the widths below show autoresizing alone: the loose view
    // grows from 20 by 100 to 120, while the item's view keeps 200.
    group->layoutIfNeeded();
    group->setFrameSize({300, 30});
    EXPECT_EQ(loose->frame().width(), 120);
    EXPECT_EQ(second->view()->frame().width(), 200);
}

TEST_F(GroupView, SurvivesItsArchive)
{
    group->setItems({item({40, 30}), item({60, 20}, {100, 25})});
    group->items()[0]->setHidden(true);
    const Data archive = ZKArchiver::archivedDataWithRootObject(group);
    EXPECT_NE(archive.text().find("LVHUDGroupViewItemGroupViewKey"), std::string::npos);
    const ZKDecoder::Classes classes = {ArchivedClass::of<LVHUDGroupView>("LVHUDGroupView")};
    auto decoded = ZKUnarchiver::unarchiveObjectWithData(archive, classes).object<LVHUDGroupView>();
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items().size(), 2);
    EXPECT_TRUE(decoded->items()[0]->isHidden());
    EXPECT_EQ(decoded->items()[1]->maxSize(), DWSize(100, 25));
    // The back reference has to name the decoded group, not the one that was archived.
    EXPECT_EQ(decoded->items()[1]->groupView(), decoded.get());
    // Archives cut short at every eleventh byte have to come back from decoding without a crash;
    // what they decode to is left open.
    for (std::size_t size = 0; size < archive.size(); size += 11)
        (void)ZKUnarchiver::unarchiveObjectWithData(Data::copying(archive.text().substr(0, size)), classes);
}

TEST(ContainerView, KeepsItsStyleAndEdges)
{
    auto view = std::make_shared<LVHUDContainerView>(DWRect(0, 0, 50, 20));
    EXPECT_TRUE(view->isLeftEdgeRounded() && view->isRightEdgeRounded());
    // 3 becomes 1 and 2 becomes 0, as if only the lowest bit counted.
    view->setStyle(3);
    EXPECT_EQ(view->style(), 1);
    view->setStyle(2);
    EXPECT_EQ(view->style(), 0);
    view->setStyle(1);
    view->setLeftEdgeRounded(false);
    auto decoded = ZKUnarchiver::unarchiveObjectWithData(
        ZKArchiver::archivedDataWithRootObject(view), {ArchivedClass::of<LVHUDContainerView>("LVHUDContainerView")})
                       .object<LVHUDContainerView>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->style(), 1);
    EXPECT_FALSE(decoded->isLeftEdgeRounded());
    EXPECT_TRUE(decoded->isRightEdgeRounded());
}

} // namespace
} // namespace lumavex::test

namespace lumavex::test {
namespace {

// Nothing is compared: the test passes when each call returns for zero, negative, huge, NaN and
// infinite lengths.
TEST(HostileGeometry, NoViewOfTheKitCrashesOrHangs)
{
    Desktop desktop;
    const std::vector<double> lengths {0, -50, 1e300, NAN, INFINITY, -INFINITY};
    for (double length : lengths) {
        auto group = std::make_shared<LVHUDGroupView>(DWRect(0, 0, 200, 30));
        group->setItems({item({length, length}, {length, length}), item({40, 30}), item({length, 10})});
        group->setFrameSize({length, length});
        group->layoutIfNeeded();
        (void)group->minSize();

        auto timeline = std::make_shared<LVHUDMediaTimelineView>(DWRect(0, 0, 300, 40));
        auto window = desktop.show(timeline);
        timeline->setMediaDuration(LVMakeTimeWithTimeInterval(length));
        timeline->setSelectionStart(LVMakeTimeWithTimeInterval(-length));
        timeline->setSelectionEnd(LVMakeTimeWithTimeInterval(length));
        timeline->setCurrentMediaTime(LVMakeTime(INT64_MAX, 1));
        timeline->setFrameSize({length, length});
        timeline->tracksView()->layoutLayers();
        timeline->tracksView()->stepForwardSelectionEnd();
        desktop.drag(*timeline->tracksView(), {{5, 5}, {150, 5}});

        auto indicator = std::make_shared<LVHUDRemoteIndicatorView>(DWRect(0, 0, 300, 40));
        indicator->setDuration(length);
        indicator->setTime(-length);
        indicator->setRate(length);
        indicator->setFrameSize({length, length});
        indicator->layoutTrack();
        (void)indicator->updateInterval();
    }
}

} // namespace
} // namespace lumavex::test
