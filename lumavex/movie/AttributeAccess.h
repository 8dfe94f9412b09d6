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

/// One key of a class: its rules, and the helper's typed accessors, either of which may be absent.
template <class Helper>
struct Row {
    LVMovieAttributeProps rules;
    std::function<Value(Helper&)> get;
    std::function<void(Helper&, const Value&)> set;
};

/// A class's attribute table and the accessors behind it, both made from one list of rows.
template <class Helper>
class Rows {
public:
    Rows(std::string_view className, std::vector<Row<Helper>> rows)
        : _rows(std::move(rows))
        , _rules(_rows.size())
        , _table(className, _rules)
    {
        std::ranges::transform(_rows, _rules.begin(), &Row<Helper>::rules);
    }

    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    [[nodiscard]] const AttributeTable& table() const { return _table; }

    /// Nil for a key that is unknown or has no reader.
    [[nodiscard]] Value get(Helper& helper, std::string_view key) const
    {
        const auto* row = find(key);
        return row && row->get ? row->get(helper) : Value();
    }

    /// Ignored for a key that is unknown or has no writer.
    void set(Helper& helper, std::string_view key, const Value& value) const
    {
        if (const auto* row = find(key); row && row->set)
            row->set(helper, value);
    }

private:
    [[nodiscard]] const Row<Helper>* find(std::string_view key) const
    {
        auto row = std::ranges::find(_rows, key, [](const Row<Helper>& row) { return row.rules.key; });
        return row == _rows.end() ? nullptr : &*row;
    }

    std::vector<Row<Helper>> _rows;
    std::vector<LVMovieAttributeProps> _rules;
    AttributeTable _table;
};

} // namespace attribute

} // namespace lumavex
