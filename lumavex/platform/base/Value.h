#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/Errstat.h>
#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/ZKURL.h>

#include <concepts>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumavex {

class Dictionary;
class Value;
class ZKObject;

/// What a Value holds. Declared ahead of `Array`, so that its enumerator of that name hides nothing.
enum class ValueKind : std::uint8_t { Nil, Bool, Integer, Real, String, Data, URL, Array, Dictionary, Record, Object };

using Array = std::vector<Value>;

/// A plain struct that a Value can box, such as a size or a time. It names itself with
/// `static constexpr std::string_view recordName`. Records are compared and archived by their
/// bytes, so they hold only numbers, with no padding between them.
template <class T>
concept Record = std::is_trivially_copyable_v<T> && requires { std::string_view(T::recordName); };

/// One value of an attribute dictionary, a notification or a key. Immutable and cheap to copy.
///
/// Reading never fails: asking a value for a kind that it doesn't hold gives zero, empty or null.
/// `as<T>()` tells such a mismatch from a real zero.
class Value {
public:
    using Kind = ValueKind;

    Value() = default;
    Value(std::nullptr_t) { }
    Value(std::nullopt_t) { }
    template <class T>
        requires std::is_arithmetic_v<T>
    Value(T number)
    {
        if constexpr (std::floating_point<T>) {
            _kind = Kind::Real;
            _real = number;
        } else {
            _kind = std::same_as<T, bool> ? Kind::Bool : Kind::Integer;
            _integer = static_cast<std::int64_t>(number); // NOLINT(bugprone-signed-char-misuse): a number
            _exceedsSigned = std::unsigned_integral<T> && _integer < 0;
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    Value(T enumerator)
        : Value(static_cast<std::underlying_type_t<T>>(enumerator))
    {
    }
    Value(Errstat status)
        : Value(std::int32_t(status))
    {
    }
    Value(std::string text);
    Value(std::string_view text);
    Value(const char* text);
    Value(Data data);
    Value(ZKURL url);
    Value(Array array);
    Value(Dictionary dictionary);
    template <Record T>
    Value(const T& record)
        : Value(withRecord(T::recordName, Bytes(reinterpret_cast<const std::uint8_t*>(&record), sizeof record)))
    {
    }
    /// A null pointer gives nil.
    Value(std::shared_ptr<const ZKObject> object);
    template <class T>
        requires std::convertible_to<T*, const ZKObject*>
    Value(std::shared_ptr<T> object)
        : Value(std::shared_ptr<const ZKObject>(std::move(object)))
    {
    }
    template <class T>
    Value(const std::optional<T>& optional)
        : Value(optional ? Value(*optional) : Value())
    {
    }
    /// An array of the elements.
    template <class T>
        requires(!std::same_as<T, Value>)
    Value(const std::vector<T>& elements)
        : Value(Array(elements.begin(), elements.end()))
    {
    }
    /// A record by its name and bytes, for readers of archives.
    [[nodiscard]] static Value withRecord(std::string_view name, Bytes bytes);
    /// The object that stands for nil where nil itself would mean "no entry".
    [[nodiscard]] static Value null();

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] bool isNil() const { return _kind == Kind::Nil; }
    /// True of booleans too.
    [[nodiscard]] bool isNumber() const { return _kind == Kind::Bool || _kind == Kind::Integer || _kind == Kind::Real; }
    [[nodiscard]] bool isString() const { return _kind == Kind::String; }

    /// These read numbers, numeric text ("12", "0.5", "YES") and objects that stand for a number.
    /// Out-of-range numbers saturate, and NaN gives the integer 0.
    [[nodiscard]] bool boolValue() const;
    [[nodiscard]] int intValue() const { return saturatingCast<int>(integerValue()); }
    [[nodiscard]] std::int64_t integerValue() const;
    [[nodiscard]] std::uint64_t unsignedValue() const;
    [[nodiscard]] float floatValue() const { return static_cast<float>(doubleValue()); }
    [[nodiscard]] double doubleValue() const;

    /// The references last as long as this value or a copy of it.
    [[nodiscard]] const std::string& stringValue() const;
    [[nodiscard]] const Data& dataValue() const;
    [[nodiscard]] const Array& arrayValue() const;
    [[nodiscard]] const Dictionary& dictionaryValue() const;
    [[nodiscard]] std::string_view recordTypeName() const;
    [[nodiscard]] Bytes recordBytes() const;
    [[nodiscard]] std::shared_ptr<ZKObject> objectValue() const;
    /// Null unless this holds an object of that class.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> object() const
    {
        return std::dynamic_pointer_cast<T>(objectValue());
    }

    /// The value as a number, enumeration, std::string, Data, ZKURL, Array, Dictionary, record,
    /// shared pointer, or a vector or optional of those. Nothing when it is of another kind; text
    /// is not a number here. A vector leaves out the elements of another kind.
    template <class T>
    [[nodiscard]] std::optional<T> as() const;
    /// The same with the lenient reading of numbers, and `T {}` for another kind.
    template <class T>
    [[nodiscard]] T to() const;

    /// An array or dictionary with each element replaced; any other value as it is.
    [[nodiscard]] Value withElementsReplaced(const std::function<Value(const Value&)>& replace) const;

    /// Text for people and logs. A string gives itself, and nil gives "(null)".
    [[nodiscard]] std::string description() const;
    [[nodiscard]] std::size_t hash() const;
    /// Deep. Integers and reals compare by value; a boolean equals only a boolean.
    bool operator==(const Value& other) const;

private:
    template <class T>
    const T& payload(Kind kind) const;

    Kind _kind = Kind::Nil;
    bool _exceedsSigned = false;
    union {
        std::int64_t _integer = 0;
        double _real;
    };
    std::shared_ptr<const void> _payload;
};

/// Values by string key, in the order of their keys. It holds no nil: storing nil removes the key.
class Dictionary {
public:
    using Entries = std::map<std::string, Value, std::less<>>;

    Dictionary();
    Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries);
    Dictionary(const Dictionary&);
    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(const Dictionary&);
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

    /// Nil for an absent key.
    [[nodiscard]] const Value& operator[](std::string_view key) const;
    [[nodiscard]] bool contains(std::string_view key) const { return !(*this)[key].isNil(); }
    [[nodiscard]] std::vector<std::string> keys() const;
    [[nodiscard]] std::size_t size() const { return _entries.size(); }
    [[nodiscard]] bool empty() const { return _entries.empty(); }
    [[nodiscard]] Entries::const_iterator begin() const { return _entries.begin(); }
    [[nodiscard]] Entries::const_iterator end() const { return _entries.end(); }

    void set(std::string_view key, Value value);
    /// Answers the value that was there.
    Value remove(std::string_view key);
    /// Entries of `other` replace ours.
    void merge(const Dictionary& other);

    bool operator==(const Dictionary& other) const;

private:
    Entries _entries;
};

std::ostream& operator<<(std::ostream& stream, const Value& value);

namespace detail {
template <class T, template <class...> class Template>
inline constexpr bool isInstanceOf = false;
template <template <class...> class Template, class... Arguments>
inline constexpr bool isInstanceOf<Template<Arguments...>, Template> = true;
} // namespace detail

template <class T>
std::optional<T> Value::as() const
{
    auto ifKind = [this](Kind kind, const auto& held) { return _kind == kind ? std::optional<T>(held) : std::nullopt; };
    if constexpr (std::same_as<T, Value>) {
        return std::optional<T>(std::in_place, *this);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return isNumber() ? std::optional(to<T>()) : std::nullopt;
    } else if constexpr (std::same_as<T, std::string> || std::same_as<T, std::string_view>) {
        return ifKind(Kind::String, stringValue());
    } else if constexpr (std::same_as<T, Data>) {
        return ifKind(Kind::Data, dataValue());
    } else if constexpr (std::same_as<T, Dictionary>) {
        return ifKind(Kind::Dictionary, dictionaryValue());
    } else if constexpr (std::same_as<T, ZKURL>) {
        return _kind == Kind::URL ? std::optional(*static_cast<const ZKURL*>(_payload.get())) : std::nullopt;
    } else if constexpr (Record<T>) {
        if (recordTypeName() != T::recordName || recordBytes().size() != sizeof(T))
            return std::nullopt;
        T record;
        std::memcpy(static_cast<void*>(&record), recordBytes().data(), sizeof record);
        return record;
    } else if constexpr (detail::isInstanceOf<T, std::shared_ptr>) {
        auto held = object<typename T::element_type>();
        return held ? std::optional(held) : std::nullopt;
    } else if constexpr (detail::isInstanceOf<T, std::optional>) {
        return std::optional<T>(std::in_place, as<typename T::value_type>());
    } else {
        static_assert(detail::isInstanceOf<T, std::vector>, "A Value can't hold this type");
        T elements;
        for (const Value& element : arrayValue()) {
            if (auto converted = element.as<typename T::value_type>())
                elements.push_back(std::move(*converted));
        }
        return ifKind(Kind::Array, elements);
    }
}

template <class T>
T Value::to() const
{
    if constexpr (std::same_as<T, Value>)
        return *this;
    else if constexpr (std::same_as<T, bool>)
        return boolValue();
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(to<std::underlying_type_t<T>>());
    else if constexpr (std::floating_point<T>)
        return static_cast<T>(doubleValue());
    else if constexpr (std::unsigned_integral<T>)
        return saturatingCast<T>(unsignedValue());
    else if constexpr (std::integral<T>)
        return saturatingCast<T>(integerValue());
    else {
        auto converted = as<T>();
        return converted ? std::move(*converted) : T {};
    }
}

} // namespace lumavex

template <>
struct std::hash<lumavex::Value> {
    std::size_t operator()(const lumavex::Value& value) const { return value.hash(); }
};
