#pragma once

#include <lumavex/platform/base/ZKException.h>

#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace lumavex {

/// Bits of the masks by which attribute keys are listed.
enum LVAttributeVisibility : std::uint64_t {
    /// What `movieAttributes` and `trackAttributes` report.
    LVAttributeVisibilityReported = 1,
    LVAttributeVisibilityExtended = 2,
    LVAttributeVisibilityInternal = 4,
    LVAttributeVisibilityAll = 7,
};

using AttributeKeys = std::set<std::string_view>;

/// The rules for one attribute key.
struct LVMovieAttributeProps {
    enum class Availability { Never, Unrestricted, Always };

    std::string_view key;
    LVAttributeVisibility visibility;
    Availability availabilityForGetting;
    Availability availabilityForSetting;
    Availability availabilityForInitializing = Availability::Never;
    std::string_view didChangeNotificationName;
    std::string_view willChangeNotificationName;
};

/// The attribute keys of movies or of tracks, and what may be done with each. "Restricted" is a
/// movie that was opened for playback only, or a track of one.
class AttributeTable {
public:
    enum class Access { Get, Set, Initialize };

    [[nodiscard]] static const AttributeTable& ofMovies();
    [[nodiscard]] static const AttributeTable& ofTracks();

    constexpr AttributeTable(std::string_view className, std::span<const LVMovieAttributeProps> rows)
        : _className(className)
        , _rows(rows)
    {
    }

    /// Null for a key that is not in the table.
    [[nodiscard]] const LVMovieAttributeProps* find(std::string_view key) const;
    [[nodiscard]] AttributeKeys keys(Access access, std::uint64_t visibility, bool isRestricted = false) const;
    [[nodiscard]] AttributeKeys keysDisallowedUnderRestriction(Access access) const;

    /// False for a key that is unknown or never available. Raises when only the restriction forbids it.
    bool check(Access access, std::string_view key, bool isRestricted) const;
    /// Raises for a method that the restriction forbids.
    [[noreturn]] void refuseMethod(std::string_view selector) const;

private:
    std::string_view _className;
    std::span<const LVMovieAttributeProps> _rows;
};

} // namespace lumavex
