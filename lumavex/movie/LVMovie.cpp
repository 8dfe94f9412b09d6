/*
 * Fronts a replaceable media helper with a movie's attributes and notifications. Reading or
 * setting an attribute first passes the key table's check, which raises for what a playback-only
 * movie may not do, and then goes to the helper, except for a few keys that the movie answers
 * itself. Without a helper a shared placeholder stands in, so calls through `helper()` need no
 * null test. `setMediaHelper` swaps helpers in a fixed order: attach, notify, copy the rendering
 * state, then announce the attributes whose values differ between the two.
 */
#include <lumavex/movie/LVMovie.h>

#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/core/LVError.h>
#include <lumavex/movie/AttributeUndo.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex {
namespace {

using Access = AttributeTable::Access;

const AttributeTable& table() { return AttributeTable::ofMovies(); }

/// Answers for a movie that has no helper. It has no state, so all movies share one.
class NoMediaHelper final : public LVMovieMediaHelper {
public:
    NoMediaHelper()
        : LVMovieMediaHelper({}, nullptr)
    {
    }

    std::string diagnosticString() override { return {}; }
    std::int64_t loadState() override { return 0; }
    std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>&) override { return nullptr; }
    void invalidate() override { }
    void setDelegate(const std::shared_ptr<LVMovieDelegate>&) override { }
    void addImageConsumerNoNotify(const std::shared_ptr<LVImageConsumer>&) override { }
    std::shared_ptr<ZKAffineTransform> preferredTransform() override { return nullptr; }
    bool autoAlternates() override { return false; }
    Errstat status() override { return noErr; }
    Tetrakind playerApertureMode() override { return 0; }
    std::int64_t chapterIndexForTime(LVTime) override { return 0; }
};

} // namespace

LVMovie::LVMovie() = default;

LVMovie::~LVMovie()
{
    // The helper is shared and may outlive the movie, so its link back is cleared.
    if (_mediaHelper)
        _mediaHelper->setLVMovie(nullptr);
}

void LVMovie::invalidate()
{
    _invalidatedWithUs.invalidate();
    // For a movie without a helper this reaches the placeholder, whose `invalidate` does nothing.
    helper().invalidate();
}

std::string LVMovie::description() const
{
    LVTime length = duration();
    auto text = formatString("<%@: %p time scale = %d, duration = %qi, rate = %f, tracks = { ", className(), this,
        length.timeScale, length.timeValue, rate());
    for (const auto& track : tracks())
        text += formatString("%p ", track.get());
    return text + "}>";
}

const KeyTable& LVMovie::keyTable() const
{
    // Made on first use and never freed, so it stays valid for code that runs during exit. An
    // entry without a setter is read-only. `dependingOn` names the keys from which a value is
    // derived: when `currentTime` moves, `playbackRangeRemainingTime` changes with it.
    static const auto& table = *new KeyTable(nullptr,
        {
            key("playing", &LVMovie::isPlaying),
            key("rate", &LVMovie::rate, &LVMovie::setRate),
            key("loops", &LVMovie::loops, &LVMovie::setLoops),
            key("loopsBackAndForth", &LVMovie::loopsBackAndForth, &LVMovie::setLoopsBackAndForth),
            key("playsAllFrames", &LVMovie::playsAllFrames, &LVMovie::setPlaysAllFrames),
            key("playsSelectionOnly", &LVMovie::playsSelectionOnly, &LVMovie::setPlaysSelectionOnly),
            key("duration", &LVMovie::duration),
            key("currentTime", &LVMovie::currentTime, &LVMovie::setCurrentTime),
            key("playbackRange", &LVMovie::playbackRange, &LVMovie::setPlaybackRange).dependingOn({"duration"}),
            key("availableRanges", &LVMovie::availableRanges),
            key("loadedRanges", &LVMovie::loadedRanges),
            key("volume", &LVMovie::volume, &LVMovie::setVolume),
            key("balance", &LVMovie::balance, &LVMovie::setBalance),
            key("bass", &LVMovie::bass, &LVMovie::setBass),
            key("treble", &LVMovie::treble, &LVMovie::setTreble),
            key("gain", &LVMovie::gain, &LVMovie::setGain),
            key("naturalSize", &LVMovie::naturalSize),
            key("currentSize", &LVMovie::currentSize, &LVMovie::setCurrentSize),
            key("hasAudio", &LVMovie::hasAudio),
            key("hasVideo", &LVMovie::hasVideo),
            key("hasChapters", &LVMovie::hasChapters),
            key("hasDuration", &LVMovie::hasDuration),
            key("isLinear", &LVMovie::isLinear),
            key("isSteppable", &LVMovie::isSteppable),
            key("isLoopable", &LVMovie::isLoopable),
            key("isInteractive", &LVMovie::isInteractive),
            key("isStreaming", &LVMovie::isStreaming),
            key("displayName", &LVMovie::displayName, &LVMovie::setDisplayName),
            key("editable", &LVMovie::editable, &LVMovie::setEditable),
            key("selection", &LVMovie::selection, &LVMovie::setSelection),
            key("muted", &LVMovie::muted, &LVMovie::setMuted),
            key("loadState", &LVMovie::loadState),
            key("playbackRangeDuration", &LVMovie::playbackRangeDuration).dependingOn({"playbackRange"}),
            key("playbackRangeCurrentTime", &LVMovie::playbackRangeCurrentTime, &LVMovie::setPlaybackRangeCurrentTime)
                .dependingOn({"playbackRange", "currentTime"}),
            key("playbackRangeRemainingTime", &LVMovie::playbackRangeRemainingTime)
                .dependingOn({"playbackRange", "currentTime"}),
        });
    return table;
}

// The helper keeps the delegate, so one that is set while there is no helper is ignored.
std::shared_ptr<LVMovieDelegate> LVMovie::delegate() const { return helper().delegate(); }
void LVMovie::setDelegate(const std::shared_ptr<LVMovieDelegate>& delegate) { helper().setDelegate(delegate); }

// The helper

LVMovieMediaHelper& LVMovie::helper() const
{
    static auto& none = *new NoMediaHelper;
    return _mediaHelper ? *_mediaHelper : none;
}

LVMovieMediaHelper& LVMovie::unrestrictedHelper(std::string_view selector) const
{
    // `refuseMethod` doesn't return, so a restricted movie never gets its helper this way.
    if (restrictedToPlaybackAPI())
        table().refuseMethod(selector);
    return helper();
}

void LVMovie::setMediaHelper(const std::shared_ptr<LVMovieMediaHelper>& helper)
{
    // Without this, setting the same helper again would detach and reattach it and announce a
    // change that didn't happen.
    if (helper == _mediaHelper)
        return;
    // Keeps the outgoing helper alive past the assignment below, as its rendering state is still
    // to be copied.
    auto old = _mediaHelper;
    if (helper)
        helper->willBecomeMediaHelperForMovie(*this);
    if (old)
        old->setLVMovie(nullptr);
    // Only a swap between two helpers is compared. For a first helper or a removal both snapshots
    // stay empty, so just the helper attribute itself is announced.
    auto snapshot = [isSwap = old && helper](const auto& of) {
        return isSwap ? of->movieAttributesForVisibility(LVAttributeVisibilityAll, true, Value::null()) : Dictionary();
    };
    // Both snapshots are taken before observers hear of the swap and before rendering state is
    // copied, so they show what each helper reported by itself.
    Dictionary before = snapshot(old);
    Dictionary after = snapshot(helper);

    _mediaHelper = helper;
    if (helper)
        helper->setLVMovie(shared(this));
    // Observers run with the new helper in place but its rendering state not yet copied, and may
    // set attributes of their own; `announceChanges` allows for that. A removal is announced too,
    // and ends right after.
    _attributeDidChange(LVMovieMediaHelperAttribute);
    if (!helper)
        return;
    if (LVDebugSettingIsOn("LVMoviePrintExecutionPathInfo"))
        logLine(formatString("LVMovie %@ using media stack: %@", description(), helper->diagnosticString()));
    // Copying comes before `didBecomeMediaHelperForMovie` and the announcements, so whoever reacts
    // to those finds the old rendering state carried over.
    if (old)
        helper->copyRenderingStateFromMediaHelper(*old);
    helper->didBecomeMediaHelperForMovie(*this);
    announceChanges(before, after);
}

void LVMovie::announceChanges(const Dictionary& before, const Dictionary& after)
{
    // `attributeForKey` raises for a key that the restriction forbids, so the loop may only see
    // keys that are readable for this movie.
    auto readable = table().keys(Access::Get, LVAttributeVisibilityAll, restrictedToPlaybackAPI());
    auto keys = before.keys();
    std::erase_if(
        keys, [&](const auto& key) { return key == LVMovieImageConsumersAttribute || !readable.contains(key); });
    // The load state is announced first.
    if (auto loadState = std::ranges::find(keys, LVMovieLoadStateAttribute); loadState != keys.end())
        std::rotate(keys.begin(), loadState, std::next(loadState));
    // The rotation keeps the others in order: if the load state was third of four, the sequence 1,
    // 2, 3, 4 is now 3, 1, 2, 4.
    for (const auto& key : keys) {
        // A value that matches neither was set by an observer meanwhile, and has been announced.
        Value current = attributeForKey(key);
        // The snapshots were asked for with `Value::null()`, so a nil value is brought to the same
        // form before it is compared.
        if (current.isNil())
            current = Value::null();
        // Say the rate was 1 and the new helper reports 0. A current 0 is announced. If an
        // observer has set 2, it differs from the new helper's 0 and is skipped; if the rate is 1
        // again, nothing changed for observers.
        if (current != before[key] && current == after[key])
            _attributeDidChange(key);
    }
}

// Load state

void LVMovie::_setLoadState(std::int64_t loadState, Errstat errorCode)
{
    // The code is kept only for the error state; with another state `noErr` is stored, whatever
    // was passed. Nothing is posted here, so announcing the change is up to the caller.
    _loadStateOverride = {loadState, loadState == LVMovieLoadStateError ? errorCode : noErr};
}

std::int64_t LVMovie::loadState() const
{
    // An override hides the helper's load state, and `loadStateError` follows the same rule so
    // that state and error come from one source.
    return _loadStateOverride ? _loadStateOverride->loadState : helper().loadState();
}

std::shared_ptr<ZKError> LVMovie::loadStateError() const
{
    return _loadStateOverride ? LVErrorFromErrstat(_loadStateOverride->errorCode) : helper().loadStateError();
}

// Attributes

Value LVMovie::attributeForKey(std::string_view key) const
{
    // An unknown key gives nil, while one that only the restriction forbids raises.
    if (!table().check(Access::Get, key, restrictedToPlaybackAPI()))
        return {};
    if (key == LVMovieMediaHelperAttribute)
        return _mediaHelper;
    // The load state and its error go through the movie's own methods, not straight to the helper,
    // so that an override shows here as well.
    if (key == LVMovieLoadStateAttribute)
        return loadState();
    if (key == LVMovieLoadStateErrorAttribute)
        return loadStateError();
    return _mediaHelper ? _mediaHelper->attributeForKey(key) : Value();
}

void LVMovie::setAttribute(const Value& value, std::string_view key)
{
    if (!table().check(Access::Set, key, restrictedToPlaybackAPI()))
        return;
    // This must precede the change, because it reads the old value to restore. Undoing calls
    // `setAttribute` again, which registers the reverse step in turn.
    registerAttributeUndo(*this, key, shared(this), [](LVMovie& movie) { return &movie; });
    helper().setAttribute(value, key);
}

Dictionary LVMovie::movieAttributes() const
{
    if (!_mediaHelper)
        return {};
    Dictionary attributes = _mediaHelper->movieAttributesForVisibility(LVAttributeVisibilityReported);
    // The helper knows nothing of an override, so both keys are replaced together. Otherwise the
    // dictionary could disagree with `attributeForKey`.
    if (_loadStateOverride) {
        attributes.set(LVMovieLoadStateAttribute, loadState());
        attributes.set(LVMovieLoadStateErrorAttribute, loadStateError());
    }
    return attributes;
}

void LVMovie::setMovieAttributes(const Dictionary& attributes)
{
    // Keys are checked before the helper gets the dictionary, so a forbidden one raises with
    // nothing applied. The check's answer isn't used: the helper also receives keys for which it
    // is false.
    for (const auto& entry : attributes)
        table().check(Access::Set, entry.first, restrictedToPlaybackAPI());
    helper().setMovieAttributes(attributes);
}

AttributeKeys LVMovie::allGettableAttributeKeysForVisibility(std::uint64_t visibility)
{
    // These lists don't depend on a movie: `keys` is called without a restriction, and the two
    // functions for disallowed keys tell what a restricted movie loses. The visibility is a mask,
    // so 3 asks for reported (1) and extended (2) keys.
    return table().keys(Access::Get, visibility);
}
AttributeKeys LVMovie::allSettableAttributeKeysForVisibility(std::uint64_t visibility)
{
    return table().keys(Access::Set, visibility);
}
AttributeKeys LVMovie::allInitializableAttributeKeysForVisibility(std::uint64_t visibility)
{
    return table().keys(Access::Initialize, visibility);
}
AttributeKeys LVMovie::attributeKeysDisallowedForGettingUnderPlaybackAPIRestriction()
{
    return table().keysDisallowedUnderRestriction(Access::Get);
}
AttributeKeys LVMovie::attributeKeysDisallowedForSettingUnderPlaybackAPIRestriction()
{
    return table().keysDisallowedUnderRestriction(Access::Set);
}

void LVMovie::_attributeWillChange(std::string_view key)
{
    // A key that is unknown or has no such notification is passed over silently.
    if (const auto* row = table().find(key); row && !row->willChangeNotificationName.empty())
        ZKNotificationCenter::defaultCenter().postNotificationName(row->willChangeNotificationName, shared(this));
}

void LVMovie::_attributeDidChange(std::string_view key)
{
    const auto* row = table().find(key);
    if (!row || row->didChangeNotificationName.empty())
        return;
    Dictionary userInfo;
    // Only the rate travels with its notification. It is read at this point, so the call must come
    // after the change for observers to get the new value.
    if (key == LVMovieRateAttribute)
        userInfo.set(LVMovieRateDidChangeNotificationParameter, attributeForKey(key));
    ZKNotificationCenter::defaultCenter().postNotificationName(
        row->didChangeNotificationName, shared(this), std::move(userInfo));
}

// Obsolete names

void LVMovie::autoPlay()
{
    // The obsolete names log a warning and then forward to the current method, so an override of
    // the current one also serves callers of the old.
    LVWarnOnceOfObsoleteMethod("autoPlay", className());
    autoplay();
}

bool LVMovie::idling() const
{
    LVWarnOnceOfObsoleteMethod("idling", className());
    return isIdling();
}

bool LVMovie::isCloseCaptionVisible() const
{
    LVWarnOnceOfObsoleteMethod("isCloseCaptionVisible", className());
    return areClosedCaptionsVisible();
}

void LVMovie::setCloseCaptionVisible(bool isVisible)
{
    LVWarnOnceOfObsoleteMethod("setCloseCaptionVisible:", className());
    setClosedCaptionsVisible(isVisible);
}

} // namespace lumavex
