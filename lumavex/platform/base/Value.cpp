#include <lumavex/platform/base/Value.h>

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKObject.h>

#include <charconv>
#include <fmt/format.h>
#include <ostream>

namespace lumavex {
namespace {

struct BoxedRecord {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool operator==(const BoxedRecord&) const = default;
};

class ZKNull final : public ZKObject {
    std::string description() const override { return "<null>"; }
};

std::string_view withoutNumberPrefix(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    return text.starts_with('+') ? text.substr(1) : text;
}

/// The number that the text begins with, if it fits a T.
template <class T>
std::optional<T> leadingNumber(std::string_view text)
{
    text = withoutNumberPrefix(text);
    T number {};
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc {})
        return std::nullopt;
    return number;
}

std::size_t combined(std::size_t seed, std::size_t hash) { return seed * 1099511628211u ^ hash; }

std::string hexadecimal(Bytes bytes)
{
    constexpr std::size_t mostShown = 32;
    return fmt::format("<{:02x}{}>", fmt::join(bytes.first(std::min(bytes.size(), mostShown)), ""),
        bytes.size() > mostShown ? fmt::format("… {} bytes", bytes.size()) : "");
}

std::string describeRecord(const Value& value)
{
    if (auto point = value.as<DWPoint>())
        return ZKStringFromPoint(*point);
    if (auto size = value.as<DWSize>())
        return ZKStringFromSize(*size);
    if (auto rect = value.as<DWRect>())
        return ZKStringFromRect(*rect);
    return fmt::format("{} {}", value.recordTypeName(), hexadecimal(value.recordBytes()));
}

} // namespace

Value::Value(std::string text)
    : _kind(Kind::String)
    , _payload(std::make_shared<const std::string>(std::move(text)))
{
}

Value::Value(std::string_view text)
    : Value(std::string(text))
{
}

Value::Value(const char* text)
    : Value(text ? Value(std::string(text)) : Value())
{
}

Value::Value(Data data)
    : _kind(Kind::Data)
    , _payload(std::make_shared<const Data>(std::move(data)))
{
}

Value::Value(ZKURL url)
    : _kind(Kind::URL)
    , _payload(std::make_shared<const ZKURL>(std::move(url)))
{
}

Value::Value(Array array)
    : _kind(Kind::Array)
    , _payload(std::make_shared<const Array>(std::move(array)))
{
}

Value::Value(Dictionary dictionary)
    : _kind(Kind::Dictionary)
    , _payload(std::make_shared<const Dictionary>(std::move(dictionary)))
{
}

Value::Value(std::shared_ptr<const ZKObject> object)
    : _kind(object ? Kind::Object : Kind::Nil)
    , _payload(std::move(object))
{
}

Value Value::withRecord(std::string_view name, Bytes bytes)
{
    Value value;
    value._kind = Kind::Record;
    value._payload = std::make_shared<const BoxedRecord>(BoxedRecord {std::string(name), {bytes.begin(), bytes.end()}});
    return value;
}

Value Value::null()
{
    static const auto& marker = *new Value(std::make_shared<ZKNull>());
    return marker;
}

template <class T>
const T& Value::payload(Kind kind) const
{
    static const auto& empty = *new T();
    return _kind == kind ? *static_cast<const T*>(_payload.get()) : empty;
}

const std::string& Value::stringValue() const { return payload<std::string>(Kind::String); }
const Data& Value::dataValue() const { return payload<Data>(Kind::Data); }
const Array& Value::arrayValue() const { return payload<Array>(Kind::Array); }
const Dictionary& Value::dictionaryValue() const { return payload<Dictionary>(Kind::Dictionary); }
std::string_view Value::recordTypeName() const { return payload<BoxedRecord>(Kind::Record).name; }
Bytes Value::recordBytes() const { return payload<BoxedRecord>(Kind::Record).bytes; }

std::shared_ptr<ZKObject> Value::objectValue() const
{
    if (_kind != Kind::Object)
        return nullptr;
    return std::const_pointer_cast<ZKObject>(std::static_pointer_cast<const ZKObject>(_payload));
}

bool Value::boolValue() const
{
    if (auto text = withoutNumberPrefix(stringValue());
        !text.empty() && std::string_view("YyTt").find(text[0]) != text.npos)
        return true;
    return doubleValue() != 0;
}

std::int64_t Value::integerValue() const
{
    if (_kind == Kind::Bool || _kind == Kind::Integer)
        return _exceedsSigned ? INT64_MAX : _integer;
    return leadingNumber<std::int64_t>(stringValue()).value_or(saturatingCast<std::int64_t>(doubleValue()));
}

std::uint64_t Value::unsignedValue() const
{
    if (_kind == Kind::Bool || _kind == Kind::Integer)
        return _exceedsSigned || _integer >= 0 ? std::uint64_t(_integer) : 0;
    return leadingNumber<std::uint64_t>(stringValue()).value_or(saturatingCast<std::uint64_t>(doubleValue()));
}

double Value::doubleValue() const
{
    switch (_kind) {
    case Kind::Bool:
    case Kind::Integer:
        return _exceedsSigned ? double(std::uint64_t(_integer)) : double(_integer);
    case Kind::Real:
        return _real;
    case Kind::String:
        return leadingNumber<double>(stringValue()).value_or(0);
    case Kind::Object:
        return objectValue()->numericValue().value_or(0);
    default:
        return 0;
    }
}

Value Value::withElementsReplaced(const std::function<Value(const Value&)>& replace) const
{
    if (_kind == Kind::Array) {
        Array array;
        std::ranges::transform(arrayValue(), std::back_inserter(array), replace);
        return array;
    }
    if (_kind == Kind::Dictionary) {
        Dictionary dictionary;
        for (const auto& [key, element] : dictionaryValue())
            dictionary.set(key, replace(element));
        return dictionary;
    }
    return *this;
}

std::string Value::description() const
{
    std::vector<std::string> parts;
    switch (_kind) {
    case Kind::Nil:
        break;
    case Kind::Bool:
    case Kind::Integer:
        return _exceedsSigned ? std::to_string(unsignedValue()) : std::to_string(_integer);
    case Kind::Real:
        return fmt::format("{}", _real);
    case Kind::String:
        return stringValue();
    case Kind::Data:
        return hexadecimal(dataValue().bytes());
    case Kind::URL:
        return std::string(as<ZKURL>()->absoluteString());
    case Kind::Array:
        for (const Value& element : arrayValue())
            parts.push_back(element.description());
        return fmt::format("({})", fmt::join(parts, ", "));
    case Kind::Dictionary:
        for (const auto& [key, element] : dictionaryValue())
            parts.push_back(key + " = " + element.description());
        return fmt::format("{{{}}}", fmt::join(parts, "; "));
    case Kind::Record:
        return describeRecord(*this);
    case Kind::Object:
        return objectValue()->description();
    }
    return "(null)";
}

std::size_t Value::hash() const
{
    std::size_t seed = 0;
    switch (_kind) {
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real:
        return std::hash<double> {}(doubleValue());
    case Kind::Data:
        return std::hash<std::string_view> {}(dataValue().text());
    case Kind::Array:
        for (const Value& element : arrayValue())
            seed = combined(seed, element.hash());
        return seed;
    case Kind::Dictionary:
        for (const auto& [key, element] : dictionaryValue())
            seed = combined(combined(seed, std::hash<std::string> {}(key)), element.hash());
        return seed;
    case Kind::Object:
        return objectValue()->hash();
    default:
        return std::hash<std::string> {}(description());
    }
}

bool Value::operator==(const Value& other) const
{
    if (_kind != other._kind) {
        bool areIntegerAndReal = isNumber() && other.isNumber() && _kind != Kind::Bool && other._kind != Kind::Bool;
        return areIntegerAndReal && doubleValue() == other.doubleValue() && integerValue() == other.integerValue();
    }
    switch (_kind) {
    case Kind::Nil:
        break;
    case Kind::Bool:
    case Kind::Integer:
        return _integer == other._integer && _exceedsSigned == other._exceedsSigned;
    case Kind::Real:
        // A value equals itself even when it is NaN, or it would count as changed forever.
        return _real == other._real || (std::isnan(_real) && std::isnan(other._real));
    case Kind::String:
        return stringValue() == other.stringValue();
    case Kind::Data:
        return dataValue() == other.dataValue();
    case Kind::URL:
        return as<ZKURL>() == other.as<ZKURL>();
    case Kind::Array:
        return arrayValue() == other.arrayValue();
    case Kind::Dictionary:
        return dictionaryValue() == other.dictionaryValue();
    case Kind::Record:
        return payload<BoxedRecord>(Kind::Record) == other.payload<BoxedRecord>(Kind::Record);
    case Kind::Object:
        return _payload == other._payload || objectValue()->isEqual(*other.objectValue());
    }
    return true;
}

std::ostream& operator<<(std::ostream& stream, const Value& value) { return stream << value.description(); }

} // namespace lumavex
