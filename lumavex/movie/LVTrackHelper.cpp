/*
 * Implements the helper's shared logic, which a backend gets without writing it. Undo settings
 * fall back from the track to its movie, the lists of attribute keys come from the shared track
 * table, and composite calls are built from the virtual accessors, so a backend's overrides take
 * effect in them.
 */
#include <lumavex/movie/LVTrackHelper.h>

#include <lumavex/core/ColorConversions.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {

std::string LVTrackHelper::description() const
{
    return formatString("<%@: %p track = %@>", className(), this, lvTrack());
}

bool LVTrackHelper::isRestricted() const
{
    auto track = lvTrack();
    // Without a track object nothing counts as restricted, and the key lists come back as for an
    // unrestricted track.
    return track && track->restrictedToPlaybackAPI();
}

std::shared_ptr<LVMovie> LVTrackHelper::unrestrictedMovie()
{
    auto owner = movie();
    return owner && !owner->restrictedToPlaybackAPI() ? owner : nullptr;
}

std::shared_ptr<ZKUndoManager> LVTrackHelper::undoManager()
{
    if (_undoManager)
        return _undoManager;
    auto owner = unrestrictedMovie();
    return owner ? owner->undoManager() : nullptr;
}

Dictionary LVTrackHelper::undoAttributes()
{
    // Tests for presence, not content: a track's own empty dictionary wins over the movie's.
    if (_undoAttributes)
        return *_undoAttributes;
    auto owner = unrestrictedMovie();
    return owner ? owner->undoAttributes() : Dictionary();
}

AttributeKeys LVTrackHelper::_readableAttributeKeysForVisibility(std::uint64_t visibility) const
{
    return AttributeTable::ofTracks().keys(AttributeTable::Access::Get, visibility, isRestricted());
}

AttributeKeys LVTrackHelper::_writableAttributeKeysForVisibility(std::uint64_t visibility) const
{
    return AttributeTable::ofTracks().keys(AttributeTable::Access::Set, visibility, isRestricted());
}

Dictionary LVTrackHelper::trackAttributes()
{
    Dictionary attributes;
    for (auto key : _readableAttributeKeysForVisibility(LVAttributeVisibilityReported))
        attributes.set(key, attributeForKey(key));
    return attributes;
}

void LVTrackHelper::setTrackAttributes(const Dictionary& attributes)
{
    for (const auto& [key, value] : attributes)
        setAttribute(value, key);
}

Value LVTrackHelper::attributeForKey(std::string_view key) { return LVTrackAttributesGetAttribute(*this, key); }
void LVTrackHelper::setAttribute(const Value& value, std::string_view key)
{
    LVTrackAttributesSetAttribute(*this, key, value);
}
DWAffineTransform LVTrackHelper::affineTransform() { return DWAffineTransformFromMatrixRecord(matrix()); }

void LVTrackHelper::setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color)
{
    // Both calls are virtual and reach the backend. The colour is set even when none was given, as
    // black.
    setTransferMode(mode);
    setOperationColor(RGBColorFromZKColor(color.value_or(ZKColor::black())));
}

bool LVTrackHelper::isChapterTrack()
{
    auto track = lvTrack();
    auto owner = movie();
    auto chapterTrack = owner ? owner->chapterTrack() : nullptr;
    // Any missing link, be it the track, the movie or its chapter track, gives false.
    return track && chapterTrack && track->isEqual(*chapterTrack);
}

} // namespace lumavex
