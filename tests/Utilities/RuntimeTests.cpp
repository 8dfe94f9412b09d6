/*
 * Checks small helpers at the edges where they could go wrong unnoticed: a set that changes while
 * it is walked, counted registrations, complaints about abstract methods, settings that aren't
 * booleans, and odd addresses. The tests share no fixture, but the callback registry is one shared
 * object, so its test ends with nothing left to find in it.
 */
#include <lumavex/Utilities/LVCallbackRegistry.h>
#include <lumavex/Utilities/LVExceptions.h>
#include <lumavex/Utilities/LVInvalidationSet.h>
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

struct Track final : ZKObject {
    std::function<void()> invalidate;
};

TEST(InvalidationSet, ReachesEachLivingMemberOnceWhileTheSetChanges)
{
    LVInvalidationSet set;
    std::string invalidated;
    std::vector<std::shared_ptr<Track>> tracks;
    for (char name : {'a', 'b', 'c', 'd'}) {
        auto track = tracks.emplace_back(std::make_shared<Track>());
        // Each callback changes the set and the list in the middle of the walk. When `a` runs, it
        // takes itself out and frees `b`, whose turn hasn't come. `d` was removed beforehand, so
        // `c` is the one left, and the second walk finds nobody: "ac".
        track->invalidate = [&, name, self = track.get()] {
            invalidated += name;
            set.removeObject(self);
            tracks[1].reset();
        };
        set.addObject(track);
        set.addObject(track);
    }
    set.removeObject(tracks[3].get());
    set.invalidate();
    set.invalidate();
    EXPECT_EQ(invalidated, "ac");
}

TEST(CallbackRegistry, CountsRegistrationsAndKeepsNothingAlive)
{
    auto& registry = LVCallbackRegistry::sharedCallbackRegistry();
    auto object = std::make_shared<ZKObject>();
    const ZKObject* context = object.get();
    registry.registerCallbackObserver(object);
    registry.registerCallbackObserver(object);
    // Two registrations need two removals, so the object is still found after this first one.
    registry.unregisterCallbackObserver(context);
    EXPECT_EQ(registry.callbackObserver(context), object);
    registry.unregisterCallbackObserver(context);
    EXPECT_FALSE(registry.callbackObserver(context));
    registry.registerCallbackObserver(object);
    object.reset();
    EXPECT_FALSE(registry.callbackObserver(context));
}

TEST(Runtime, AbstractMethodsBlameTheRightClass)
{
    auto complaint = [](const char* text) { return testing::ThrowsMessage<ZKException>(testing::StrEq(text)); };
    EXPECT_THAT([] { LVRequestConcreteImplementation(Track(), "play", "Track"); },
        complaint("*** -play cannot be sent to an abstract object of class Track: Create a concrete instance!"));
    EXPECT_THAT([] { LVRequestConcreteImplementation({"Track", true}, "types", "Base"); },
        complaint("*** -types only defined for abstract class.  Define +[Track types]!"));
}

TEST(Runtime, DebugSettingsMustBeBooleans)
{
    std::tuple<Value, bool, bool> cases[]
        = {{Value(), false, true}, {"maybe", false, true}, {"NO", true, false}, {0, true, false}};
    for (const auto& [setting, exists, expected] : cases) {
        auto set = ZKUserDefaults::libraryDefaults().overriding("Trace", setting);
        // Starting from the opposite value proves that the function writes its result even where
        // it reports no usable setting, as for "maybe", which gives the default.
        bool value = !expected;
        EXPECT_EQ(LVDebugSettingGetKeyAsBOOL("Trace", &value, true), exists) << setting;
        EXPECT_EQ(value, expected) << setting;
    }
}

TEST(Runtime, ReadsAddresses)
{
    EXPECT_TRUE(isIPAddress("192.168.010.255"));
    // The last text has a part that doesn't fit in 64 bits, which must be refused and not wrapped
    // into range.
    for (const char* text : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1..2.3", "1.2.3.99999999999999999999"})
        EXPECT_FALSE(isIPAddress(text)) << text;
    EXPECT_EQ(
        LV_URLByRemovingFragment(*ZKURL::URLWithString("http://a/b%23c#t=10")).absoluteString(), "http://a/b%23c");
}

} // namespace
} // namespace lumavex
