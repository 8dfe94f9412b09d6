/*
 * Decides from a class's rows which attribute keys may be read, set or given at initialization,
 * with or without the playback restriction. A key that is unknown or never available yields false,
 * while one that just the restriction rules out raises an exception. The key listings apply the
 * same availabilities without throwing.
 */
#include <lumavex/movie/AttributeTable.h>

#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/Format.h>

#include <algorithm>

namespace lumavex {
namespace {

using Access = AttributeTable::Access;
using Availability = LVMovieAttributeProps::Availability;

Availability availabilityOf(const LVMovieAttributeProps& row, Access access)
{
    if (access == Access::Initialize)
        return row.availabilityForInitializing;
    return access == Access::Get ? row.availabilityForGetting : row.availabilityForSetting;
}

// The attempt is a format with two places, filled with the class name and then the subject.
[[noreturn]] void refuse(std::string_view attempt, std::string_view className, std::string_view subject)
{
    throw ZKException(LVDisallowedForInitializationPurposeException,
        formatString(attempt, className, subject)
            + ", which is not allowed when LVMovieOpenForPlaybackAttribute is YES.");
}

} // namespace

// Null for an unknown key; of duplicate keys the first row wins. The pointer leads into the
// table's rows.
const LVMovieAttributeProps* AttributeTable::find(std::string_view key) const
{
    auto row = std::ranges::find(_rows, key, &LVMovieAttributeProps::key);
    return row == _rows.end() ? nullptr : &*row;
}

AttributeKeys AttributeTable::keys(Access access, std::uint64_t visibility, bool isRestricted) const
{
    AttributeKeys keys;
    for (const auto& row : _rows) {
        // The mask needs just one bit in common with the row. The comparison relies on Never,
        // Unrestricted and Always being declared in rising order.
        if ((row.visibility & visibility)
            && availabilityOf(row, access) >= (isRestricted ? Availability::Always : Availability::Unrestricted))
            keys.insert(row.key);
    }
    return keys;
}

AttributeKeys AttributeTable::keysDisallowedUnderRestriction(Access access) const
{
    AttributeKeys keys;
    for (const auto& row : _rows) {
        // Exactly the keys that a restriction takes away: Never is unavailable anyway, and Always
        // stays allowed. Visibility plays no part.
        if (availabilityOf(row, access) == Availability::Unrestricted)
            keys.insert(row.key);
    }
    return keys;
}

bool AttributeTable::check(Access access, std::string_view key, bool isRestricted) const
{
    constexpr std::string_view attempts[] = {
        "Tried to query %@ attribute %@", "Tried to set %@ attribute %@", "Tried to initialize %@ with attribute %@"};
    // The messages above are indexed by Access, so they must keep its order. An unknown key counts
    // as Never, and so gives false even under restriction.
    const auto* row = find(key);
    Availability availability = row ? availabilityOf(*row, access) : Availability::Never;
    if (isRestricted && availability == Availability::Unrestricted)
        refuse(attempts[int(access)], _className, key);
    return availability != Availability::Never;
}

// Throws unconditionally, so the caller must first find out whether the restriction applies.
void AttributeTable::refuseMethod(std::string_view selector) const
{
    refuse("Tried to use %@ method %@", _className, selector);
}

} // namespace lumavex
