/*
 * Drives key observing, notifications, undo and progress, mostly with Dial as the object that is
 * watched, sends or gets changed. Handlers append to a local list or string, so one comparison at
 * the end checks which reports came, in what order and that none came twice. Subscriptions,
 * observations and ChangingKey all work by scope: what they start ends when they're destroyed or
 * reset. Queued notifications and undo groups also need the run loop to turn, which drainRunLoop
 * does.
 */
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKProgress.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

using testing::ElementsAre;

struct Dial final : ZKObject {
    int angle = 0;
    std::shared_ptr<Dial> next;

    bool isUpright() const { return angle == 0; }
    void setAngle(int value)
    {
        // Lives until the function returns, so the change is reported as finished only once angle
        // has its new value.
        ChangingKey changing(*this, "angle");
        angle = value;
    }
    void setNext(std::shared_ptr<Dial> dial)
    {
        ChangingKey changing(*this, "next");
        next = std::move(dial);
    }
    // Records the way back before changing anything. Undoing calls turn again, which records the
    // opposite step and so provides the redo: after turning from 1 to 3, undo calls turn with 1
    // and that registers 3. The assignment bypasses ChangingKey, so observers aren't told of it.
    void turn(ZKUndoManager& undo, int value)
    {
        undo.registerUndoWithTarget(shared(this), [&undo, old = angle](Dial& dial) { dial.turn(undo, old); });
        angle = value;
    }
    const KeyTable& keyTable() const override
    {
        // Built at first use and shared by all dials. isUpright has no setter, so setting it by
        // key throws, and its dependency makes a change of angle count as a change of isUpright.
        static const KeyTable table(nullptr,
            {key("angle", &Dial::angle, &Dial::setAngle), key("next", &Dial::next, &Dial::setNext),
                key("isUpright", &Dial::isUpright).dependingOn({"angle"})});
        return table;
    }
};

TEST(Observing, ReportsInitialPriorOldAndNewValuesOfTheOutermostChange)
{
    auto dial = std::make_shared<Dial>();
    std::vector<std::string> heard;
    auto observation = dial->observe(
        "angle", {.newValue = true, .oldValue = true, .initial = true, .prior = true}, [&](const KeyChange& change) {
            heard.push_back(
                change.oldValue.description() + (change.isPrior ? "?" : ">" + change.newValue.description()));
        });
    {
        // Encloses the two changes below, so they're heard as one: "0?" as this opens and "0>90"
        // as it closes. The 45 in between is never reported.
        ChangingKey outer(*dial, "angle");
        dial->setValue("45", "angle");
        dial->setAngle(90);
    }
    observation.reset();
    dial->setAngle(1);
    EXPECT_THAT(heard, ElementsAre("(null)>0", "0?", "0>90"));
    EXPECT_THROW(dial->setValue(true, "isUpright"), ZKException);
}

TEST(Observing, APathFollowsReplacedObjectsAndDependentKeys)
{
    auto root = std::make_shared<Dial>(), first = std::make_shared<Dial>(), second = std::make_shared<Dial>();
    Array heard;
    auto observation = root->observe(
        "next.isUpright", {.newValue = true}, [&](const KeyChange& change) { heard.push_back(change.newValue); });
    // Each step adds one value: first is upright, giving true; at 90 it's false; second gives
    // true; no object gives an empty value; second again gives true.
    root->setNext(first);
    root->setValueForKeyPath(90, "next.angle");
    root->setNext(second);
    // first has left the path, so turning it must no longer be heard.
    first->setAngle(0);
    root->setNext(nullptr);
    root->setNext(second);
    // The observation outlives the object it was made on. Changing second afterwards must neither
    // reach the handler nor touch the dead root.
    root.reset();
    second->setAngle(5);
    EXPECT_EQ(heard, (Array {true, false, true, Value(), true}));
}

TEST(Notifications, ReachMatchingObserversInOrderUntilTheyLeave)
{
    auto& center = ZKNotificationCenter::defaultCenter();
    auto sender = std::make_shared<Dial>();
    std::string heard;
    Subscription last;
    auto bySender = center.addObserver("", sender, [&](auto&) { heard += 's'; });
    auto byName = center.addObserver("Turned", nullptr, [&](auto&) {
        heard += 'n';
        // Removes an observer whose turn in this same posting is still to come, and it must be
        // skipped at once. "Other" therefore adds "sl", the first "Turned" adds "sn", and the one
        // from a different sender just "n".
        last.reset();
    });
    last = center.addObserver("", sender, [&](auto&) { heard += 'l'; });
    center.postNotificationName("Other", sender);
    center.postNotificationName("Turned", sender);
    center.postNotificationName("Turned", std::make_shared<Dial>());
    EXPECT_EQ(heard, "slsnn");
}

TEST(Notifications, TheQueueKeepsTheLatestOfARepeatedOne)
{
    Array heard;
    auto observer = ZKNotificationCenter::defaultCenter().addObserver("Turned", nullptr,
        [&](const ZKNotification& notification) { heard.push_back(notification.userInfo["angle"]); });
    // All three have the same name and sender and so count as repeats, though their angles differ.
    // Only the last one is delivered, once the loop is idle.
    for (int angle : {1, 2, 3}) {
        ZKNotificationQueue::defaultQueue().enqueueNotification(
            {"Turned", nullptr, {{"angle", angle}}}, ZKNotificationQueue::PostingStyle::WhenIdle);
    }
    EXPECT_TRUE(heard.empty());
    test::drainRunLoop();
    EXPECT_EQ(heard, Array {3});
}

TEST(Undo, GroupsByPassAndRedoesUnderTheSameName)
{
    auto undo = std::make_shared<ZKUndoManager>();
    auto dial = std::make_shared<Dial>();
    dial->turn(*undo, 1);
    // Ends the pass and with it the open undo group. The turn to 1 is a group of its own, while
    // those to 2 and 3 share one, so a single undo leads from 3 to 1.
    test::drainRunLoop();
    dial->turn(*undo, 2);
    dial->turn(*undo, 3);
    undo->setActionName("Turn");
    undo->undo();
    EXPECT_EQ(dial->angle, 1);
    EXPECT_EQ(undo->redoActionName(), "Turn");
    undo->redo();
    EXPECT_EQ(dial->angle, 3);
    undo->undo();
    // A new action after an undo makes the redo obsolete.
    dial->turn(*undo, 4);
    EXPECT_FALSE(undo->canRedo());
    undo->removeAllActionsWithTarget(dial.get());
    EXPECT_FALSE(undo->canUndo());
}

TEST(Undo, WhatADiscardedActionHeldMayUseTheManager)
{
    std::function<void(ZKUndoManager&, Dial&)> discards[] = {
        [](auto& undo, auto&) { undo.removeAllActions(); },
        [](auto& undo, auto& dial) { undo.removeAllActionsWithTarget(&dial); },
    };
    for (const auto& discard : discards) {
        auto undo = std::make_shared<ZKUndoManager>();
        auto dial = std::make_shared<Dial>();
        undo->setGroupsByEvent(false);
        int released = 0;
        for (int count = 0; count < 3; ++count) {
            // Its function runs when the last owner lets go, which is when the manager drops the
            // action below. It then calls the manager in the midst of discarding, so the manager's
            // own lists must already be in order by then.
            auto held = std::make_shared<Subscription>([&] {
                ++released;
                undo->removeAllActionsWithTarget(dial.get());
            });
            undo->registerUndoWithTarget(dial, [held](Dial&) { });
        }
        discard(*undo, *dial);
        EXPECT_EQ(released, 3);
        EXPECT_FALSE(undo->canUndo());
    }
}

TEST(Progress, WeighsChildrenAndCancelsThem)
{
    auto root = ZKProgress::progressWithTotalUnitCount(100);
    auto childOf = [](ZKProgress& parent, int units) {
        // Stays current until after the return value has been built, so the new progress becomes a
        // child of parent. Once it's gone, a progress such as unrelated below is attached to
        // nothing.
        auto current = parent.becomeCurrentWithPendingUnitCount(units);
        return ZKProgress::progressWithTotalUnitCount(4);
    };
    auto setUp = childOf(*root, 25), work = childOf(*root, 75), track = childOf(*work, 2);
    auto unrelated = ZKProgress::progressWithTotalUnitCount(1);
    Array heard;
    auto observation = root->observe(
        "fractionCompleted", {.newValue = true}, [&](const KeyChange& change) { heard.push_back(change.newValue); });
    // 9 of 4 units count as full and no more, so the root gains 25 of 100. Then track at 2 of 4 is
    // half of 2 of work's 4 units, a quarter of 75: 25 + 18.75 gives 0.4375.
    setUp->setCompletedUnitCount(9);
    track->setCompletedUnitCount(2);
    EXPECT_EQ(heard, (Array {0.25, 0.4375}));

    root->cancel();
    EXPECT_TRUE(track->isCancelled());
    // A child that joins after the cancellation must be cancelled from the start.
    EXPECT_TRUE(childOf(*work, 1)->isCancelled());
    EXPECT_FALSE(unrelated->isCancelled());
}

} // namespace
} // namespace lumavex
