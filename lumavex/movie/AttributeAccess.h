#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/movie/AttributeTable.h>
#include <lumavex/movie/MovieTypes.h>

#include <algorithm>

namespace lumavex {

// What the attribute tables of movies and tracks are written with. Private to the movie model.

namespace attribute {

inline constexpr auto reported = LVAttributeVisibilityReported;
inline constexpr auto extended = LVAttributeVisibilityExtended;
inline constexpr auto internal = LVAttributeVisibilityInternal;
inline constexpr auto never = LVMovieAttributeProps::Availability::Never;
inline constexpr auto unrestricted = LVMovieAttributeProps::Availability::Unrestricted;
inline constexpr auto always = LVMovieAttributeProps::Availability::Always;

/// Ties a key to a helper's typed accessors.
template <class Helper>
struct Accessors {
    std::string_view key;
    std::function<Value(Helper&)> get;
    std::function<void(Helper&, const Value&)> set;
};

/// What a setter is given for a value; nothing when the value is of the wrong kind.
template <class T>
[[nodiscard]] std::optional<T> unboxed(const Value& value)
{
    if constexpr (std::is_arithmetic_v<T>) {
        auto object = value.objectValue();
        bool isNumeric = value.isNil() || value.isNumber() || value.isString() || (object && object->numericValue());
        return isNumeric ? std::optional(value.to<T>()) : std::nullopt;
    } else if constexpr (std::same_as<T, LVTime>) {
        LVTime time = value.isNil() ? LVIndefiniteTime : LVTimeValue(value);
        return value.isNil() || value.as<LVTime>() || !LVTimeIsIndefinite(time) ? std::optional(time) : std::nullopt;
    } else if constexpr (std::same_as<T, LVTimeRange>) {
        return value.isNil() ? LVIndefiniteTimeRange : value.as<T>();
    } else if constexpr (detail::isInstanceOf<T, std::optional>) {
        auto held = value.as<typename T::value_type>();
        return held || value.isNil() ? std::optional<T>(std::in_place, held) : std::nullopt;
    } else if constexpr (std::same_as<T, MatrixRecord> || std::same_as<T, RGBColor>) {
        return value.as<T>();
    } else {
        return value.isNil() ? T {} : value.as<T>();
    }
}

template <class Helper, class Result>
[[nodiscard]] std::function<Value(Helper&)> reader(Result (Helper::*getter)())
{
    return [getter](Helper& helper) { return Value((helper.*getter)()); };
}

template <class Helper, class Argument>
[[nodiscard]] std::function<void(Helper&, const Value&)> writer(
    void (Helper::*setter)(Argument), const Value& forNil = {})
{
    return [setter, forNil](Helper& helper, const Value& value) {
        if (auto argument = unboxed<std::remove_cvref_t<Argument>>(value.isNil() ? forNil : value))
            (helper.*setter)(*argument);
    };
}

template <class Helper>
[[nodiscard]] Value get(const std::vector<Accessors<Helper>>& table, Helper& helper, std::string_view key)
{
    auto row = std::ranges::find(table, key, &Accessors<Helper>::key);
    return row != table.end() && row->get ? row->get(helper) : Value();
}

template <class Helper>
void set(const std::vector<Accessors<Helper>>& table, Helper& helper, std::string_view key, const Value& value)
{
    if (auto row = std::ranges::find(table, key, &Accessors<Helper>::key); row != table.end() && row->set)
        row->set(helper, value);
}

} // namespace attribute

} // namespace lumavex
