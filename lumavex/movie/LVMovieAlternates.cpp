/*
 * Works out a movie's primary alternate group, the tracks of one media type that stand in for one
 * another, and switches between its members. The group isn't stored: each call derives it again
 * from which tracks are enabled and how their alternate links run. Queries return nothing when no
 * group can be determined, while selecting and deselecting first go through alternateGroupHolding,
 * which throws instead. Selection changes the enabled flags that the next derivation reads, so
 * exactly one member must be left enabled.
 */
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <algorithm>

namespace lumavex {
namespace {

using Tracks = std::vector<std::shared_ptr<LVTrack>>;

bool mayHaveAlternates(std::string_view mediaType)
{
    return mediaType == LVMediaTypeSound || mediaType == LVMediaTypeClosedCaption || mediaType == LVMediaTypeSubtitle
        || mediaType == LVMediaTypeText;
}

bool holds(const Tracks& group, const LVTrack& track)
{
    return std::ranges::any_of(group, [&](const auto& member) { return member->isEqual(track); });
}

// An ISO code of 0 leaves out the ISO and classic language entries. The native encodings list
// holds the names of the keys under which to look, not language codes.
Dictionary describeAlternate(const std::shared_ptr<LVTrack>& track)
{
    constexpr std::int64_t lastClassicLanguage = 1023;
    Dictionary description {
        {LVAlternates_LVTrack, track},
        {LVAlternates_TrackIsAutoExcluded, track->isExcludedFromAutoSelection()},
        {LVAlternates_AlternateTrack, track->alternate()},
        {LVAlternates_FallbackTrack, track->referenceByType(fourCC("fall"), 1)},
        {LVAlternates_LanguageCodeEncoding_RFC_4646, track->extendedLanguageTagString()},
    };
    Array nativeEncodings;
    if (track->isoLanguageCode() != 0) {
        std::int64_t language = track->language();
        // Language 1023 is classic and is stored under both the TarnType and ISO keys; 0 or 1024
        // is not, and gets the ISO key alone.
        bool isClassic = language >= 1 && language <= lastClassicLanguage;
        description.set(LVAlternates_LanguageCodeEncoding_ISO_639_2T, track->isoLanguageCodeAsString());
        if (isClassic)
            description.set(LVAlternates_LanguageCodeEncoding_TarnType_LangCode, language);
        nativeEncodings.emplace_back(isClassic ? LVAlternates_LanguageCodeEncoding_TarnType_LangCode
                                               : LVAlternates_LanguageCodeEncoding_ISO_639_2T);
    }
    if (description.contains(LVAlternates_LanguageCodeEncoding_RFC_4646))
        nativeEncodings.emplace_back(LVAlternates_LanguageCodeEncoding_RFC_4646);
    description.set(LVAlternates_LanguageCodeNativeEncoding, nativeEncodings);
    return description;
}

} // namespace

// Text tracks qualify by having an alternate, whether enabled or not. Other types start from their
// one enabled track and follow its links.
Tracks LVMovie::_primaryAlternateGroupForMediaType(std::string_view mediaType) const
{
    Tracks group = tracks();
    std::erase_if(group, [&](const auto& track) {
        return track->mediaType() != mediaType
            || (mediaType == LVMediaTypeText ? !track->alternate() : !track->isEnabled());
    });
    if (mediaType == LVMediaTypeText)
        return group;
    // With two enabled sound tracks there is no telling which is primary, so the answer is no
    // group, as it is with none enabled.
    if (group.size() != 1)
        return {};
    // Links may form a ring: A to B to C and back to A gives A, B, C. The membership test is what
    // ends the walk.
    for (auto next = group.back()->alternate(); next && !holds(group, *next); next = next->alternate()) {
        // One link to another media type voids the whole group, not just the rest of the chain.
        if (next->mediaType() != mediaType)
            return {};
        group.push_back(next);
    }
    return group;
}

std::vector<std::string> LVMovie::alternateGroupTypes() const
{
    std::vector<std::string> types;
    for (const auto& track : tracks()) {
        auto type = track->mediaType().value_or("");
        if (mayHaveAlternates(type) && std::ranges::count(types, type) == 0
            && !_primaryAlternateGroupForMediaType(type).empty())
            types.push_back(type);
    }
    return types;
}

std::vector<Dictionary> LVMovie::alternatesForMediaType(std::string_view mediaType) const
{
    if (!mayHaveAlternates(mediaType))
        return {};
    Tracks group = _primaryAlternateGroupForMediaType(mediaType);
    std::vector<Dictionary> alternates;
    // Walks the movie's tracks rather than the group, so that the result is in movie order
    // whichever track is enabled.
    for (const auto& track : group.empty() ? Tracks {} : tracks()) {
        if (holds(group, *track))
            alternates.push_back(describeAlternate(track));
    }
    return alternates;
}

// Never returns an empty group: each failed check throws, and the null check must precede the
// first use of the track.
Tracks LVMovie::alternateGroupHolding(const std::shared_ptr<LVTrack>& track) const
{
    auto require = [](bool condition, std::string_view reason) {
        if (!condition)
            throw ZKException(ZKInvalidArgumentException, reason);
    };
    require(track != nullptr, "Cannot nominate nil track for alternate group");
    auto type = track->mediaType().value_or("");
    require(mayHaveAlternates(type), "Track is not of permissible media type");
    Tracks group = _primaryAlternateGroupForMediaType(type);
    require(!group.empty(), "Cannot determine primary alternate for alternate group containing track");
    require(holds(group, *track), "Argument is not a member of the primary alternate group");
    return group;
}

void LVMovie::selectAlternateGroupTrack(const std::shared_ptr<LVTrack>& track)
{
    // Must come before any enabling, since with two members enabled the group could no longer be
    // determined.
    Tracks group = alternateGroupHolding(track);
    auto type = track->mediaType();
    if (type == LVMediaTypeText)
        return setChapterTrack(track);

    track->setEnabled(true);
    for (const auto& member : group) {
        if (!member->isEqual(*track))
            member->setEnabled(false);
    }
    if (type == LVMediaTypeClosedCaption) {
        setClosedCaptionsVisible(true);
        setPostsClosedCaptionDidChangeNotifications(true);
    } else if (type == LVMediaTypeSubtitle) {
        setSubtitlesVisible(true);
        setPostsNonForcedSubtitleDidChangeNotifications(true);
    }
}

void LVMovie::deselectAlternateGroupTrack(const std::shared_ptr<LVTrack>& track)
{
    // Called for its checks, which throw for a track outside the group.
    if (alternateGroupHolding(track).empty() || !track->isEnabled())
        return;
    auto& center = ZKNotificationCenter::defaultCenter();
    auto type = track->mediaType();
    if (type == LVMediaTypeSound) {
        // The sound track stays enabled, so the group can still be found afterwards.
        track->setMuted(true);
    } else if (type == LVMediaTypeClosedCaption) {
        setPostsClosedCaptionDidChangeNotifications(false);
        setClosedCaptionsVisible(false);
        center.postNotificationName(LVMovieDidSuspendClosedCaptionChangeNotification, shared(this));
    } else if (type == LVMediaTypeSubtitle) {
        setPostsNonForcedSubtitleDidChangeNotifications(false);
        setSubtitlesVisible(false);
        center.postNotificationName(LVMovieDidSuspendSubtitleChangeNotification, shared(this));
    }
}

} // namespace lumavex
