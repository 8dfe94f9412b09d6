#include <lumavex/movie/LVTrack.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/AttributeUndo.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrackHelper.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {
namespace {

using Access = AttributeTable::Access;

const AttributeTable& table() { return AttributeTable::ofTracks(); }

/// Answers for a track that has no helper. It has no state, so all tracks share one.
class NoTrackHelper final : public LVTrackHelper {
    // Times come back indefinite, which can't be mistaken for a track that really starts at zero.
    // Whatever isn't overridden here gets the answer of the base class.
    LVTime offset() override { return LVIndefiniteTime; }
    LVTime mediaTimeForTrackTime(LVTime) override { return LVIndefiniteTime; }
    LVTime frameStartTime(LVTime) override { return LVIndefiniteTime; }
    LVTime frameEndTime(LVTime) override { return LVIndefiniteTime; }
    LVTime keyframeStartTime(LVTime) override { return LVIndefiniteTime; }
    LVTimeRange range() override { return LVIndefiniteTimeRange; }
    LVTimeRange preloadRange() override { return LVIndefiniteTimeRange; }
    std::int64_t transferMode() override { return 0; }
};

} // namespace

LVTrack::LVTrack(std::shared_ptr<LVTrackHelper> helper)
    : _movie(helper->movie())
    , _trackID(helper->trackID())
    , _isRestricted(_movie && _movie->restrictedToPlaybackAPI())
    , _trackHelper(std::move(helper))
{
}

LVTrack::~LVTrack()
{
    // Both links must go before the members do: otherwise the movie's set would still list this
    // object, and lvTrack() could offer it to the next caller of initWithTrackHelper().
    if (_movie)
        _movie->_children().removeObject(this);
    if (_trackHelper)
        _trackHelper->setLVTrack(nullptr);
}

std::shared_ptr<LVTrack> LVTrack::initWithTrackHelper(
    const std::shared_ptr<LVTrackHelper>& helper, std::shared_ptr<ZKError>* error)
{
    if (!helper)
        return failWith(error, LVErrorFromErrstat(errInvalidArgument));
    // A helper that already serves a track gives that one back, so repeated calls with the same
    // helper never make a second object.
    if (auto served = helper->lvTrack())
        return served;
    // The constructor is private, so make_shared can't be used. The links follow afterwards
    // because both need the finished shared_ptr.
    std::shared_ptr<LVTrack> track(new LVTrack(helper));
    helper->setLVTrack(track);
    if (track->_movie)
        track->_movie->_children().addObject(track);
    return track;
}

std::shared_ptr<LVTrack> LVTrack::trackWithTrackID(
    std::int64_t trackID, const std::shared_ptr<LVMovie>& movie, std::shared_ptr<ZKError>* error)
{
    auto modern = MovieBackends::modern();
    if (trackID == 0 || !modern)
        return failWith(error, LVErrorFromErrstat(errInvalidArgument));
    auto helper = modern->trackHelper(std::int32_t(trackID), movie, error);
    return helper ? initWithTrackHelper(helper, error) : nullptr;
}

std::shared_ptr<LVTrack> LVTrack::trackWithProxy(LVProxy proxy)
{
    auto legacy = MovieBackends::legacy();
    return proxy && legacy ? legacy->trackWithProxy(proxy) : nullptr;
}

void LVTrack::invalidate()
{
    // Media and streams go first, while the helper of their track is still valid.
    _invalidatedWithUs.invalidate();
    helper().invalidate();
}

bool LVTrack::isEqual(const ZKObject& other) const
{
    const auto* track = dynamic_cast<const LVTrack*>(&other);
    return track && track->_movie == _movie && track->_trackID == _trackID;
}

// Uses just what isEqual() compares, so equal tracks hash alike. With a movie hash of 8 and track
// ID 3 the result is 11; without a movie it is 3.
std::size_t LVTrack::hash() const { return (_movie ? _movie->hash() : 0) ^ std::size_t(_trackID); }

std::string LVTrack::description() const
{
    auto [width, height] = dimensions();
    if (_isRestricted)
        return formatString("<%@: %p Size = { %.0f, %.0f }>", className(), this, height, width);
    return formatString(
        "<%@: %p Size = { %.0f, %.0f }, LVMedia = %p>", className(), this, height, width, mediaRetained().get());
}

LVTrackHelper& LVTrack::helper() const
{
    // Allocated once and never deleted, so it can still answer while static objects are being
    // destroyed.
    static auto& none = *new NoTrackHelper;
    return _trackHelper ? *_trackHelper : none;
}

LVTrackHelper& LVTrack::unrestrictedHelper(std::string_view selector) const
{
    if (_isRestricted)
        table().refuseMethod(selector);
    return helper();
}

// Attributes

Value LVTrack::attributeForKey(std::string_view key) const
{
    // The check comes before the test for a helper, so a forbidden key is refused even on a track
    // that has none.
    return table().check(Access::Get, key, _isRestricted) && _trackHelper ? _trackHelper->attributeForKey(key)
                                                                          : Value();
}

void LVTrack::setAttribute(const Value& value, std::string_view key)
{
    if (!table().check(Access::Set, key, _isRestricted))
        return;
    // Registered before the change, while the old value can still be read. The lookup captures the
    // ID, not the track, so undoing finds whichever object then stands for that ID.
    registerAttributeUndo(
        *this, key, _movie, [trackID = _trackID](LVMovie& movie) { return movie.trackByID(trackID); });
    helper().setAttribute(value, key);
}

Dictionary LVTrack::trackAttributes() const { return _trackHelper ? _trackHelper->trackAttributes() : Dictionary(); }

void LVTrack::setTrackAttributes(const Dictionary& attributes)
{
    // Goes through all keys before the helper gets any, so an exception from the check leaves the
    // track as it was.
    for (const auto& entry : attributes)
        table().check(Access::Set, entry.first, _isRestricted);
    helper().setTrackAttributes(attributes);
}

AttributeKeys LVTrack::allReadableAttributeKeysForVisibility(std::uint64_t visibility)
{
    return table().keys(Access::Get, visibility);
}
AttributeKeys LVTrack::allWritableAttributeKeysForVisibility(std::uint64_t visibility)
{
    return table().keys(Access::Set, visibility);
}
AttributeKeys LVTrack::attributeKeysDisallowedForReadingUnderPlaybackAPIRestriction()
{
    return table().keysDisallowedUnderRestriction(Access::Get);
}
AttributeKeys LVTrack::attributeKeysDisallowedForWritingUnderPlaybackAPIRestriction()
{
    return table().keysDisallowedUnderRestriction(Access::Set);
}

} // namespace lumavex
