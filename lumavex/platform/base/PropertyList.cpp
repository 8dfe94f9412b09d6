#include <lumavex/platform/base/PropertyList.h>

#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/base/ZKException.h>

#include <bit>
#include <pugixml.hpp>
#include <sstream>

namespace lumavex {
namespace {

using Kind = Value::Kind;

constexpr std::string_view binarySignature = "LVPLIST1";
/// Binary values are tagged with their kind, or with this for an integer above the signed range.
constexpr std::uint8_t unsignedTag = 0x80;
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Malformed {
    std::string why;
};

[[noreturn]] void refuse(const Value& value)
{
    throw ZKException(ZKInvalidArgumentException, "A property list can't hold " + value.description());
}

void checkDepth(int depth)
{
    if (depth > deepestPropertyList)
        throw Malformed {"it is nested too deeply"};
}

void writeCounted(ByteWriter& out, std::string_view text)
{
    out.u32(text.size());
    out.text(text);
}

void writeBinary(ByteWriter& out, const Value& value)
{
    bool isUnsigned = value.kind() == Kind::Integer && value.unsignedValue() > INT64_MAX;
    out.u8(isUnsigned ? unsignedTag : std::uint8_t(value.kind()));
    switch (value.kind()) {
    case Kind::Nil:
        return;
    case Kind::Bool:
        return out.u8(value.boolValue());
    case Kind::Integer:
        return out.u64(isUnsigned ? value.unsignedValue() : std::uint64_t(value.integerValue()));
    case Kind::Real:
        return out.u64(std::bit_cast<std::uint64_t>(value.doubleValue()));
    case Kind::String:
    case Kind::URL:
        return writeCounted(out, value.description());
    case Kind::Data:
        return writeCounted(out, value.dataValue().text());
    case Kind::Array:
        out.u32(value.arrayValue().size());
        for (const Value& element : value.arrayValue())
            writeBinary(out, element);
        return;
    case Kind::Dictionary:
        out.u32(value.dictionaryValue().size());
        for (const auto& [key, element] : value.dictionaryValue()) {
            writeCounted(out, key);
            writeBinary(out, element);
        }
        return;
    case Kind::Record:
        writeCounted(out, value.recordTypeName());
        out.u32(value.recordBytes().size());
        return out.bytes(value.recordBytes());
    case Kind::Object:
        refuse(value);
    }
}

Value readBinary(ByteReader& in, int depth)
{
    checkDepth(depth);
    std::uint8_t tag = in.u8();
    if (in.failed())
        throw Malformed {"it ends too soon"};
    if (tag == unsignedTag)
        return in.u64();
    switch (Kind(tag)) {
    case Kind::Nil:
        return {};
    case Kind::Bool:
        return in.u8() != 0;
    case Kind::Integer:
        return in.i64();
    case Kind::Real:
        return std::bit_cast<double>(in.u64());
    case Kind::String:
        return in.text(in.u32());
    case Kind::URL:
        return ZKURL::URLWithString(in.text(in.u32())).value_or(ZKURL());
    case Kind::Data:
        return Data::copying(in.bytes(in.u32()));
    case Kind::Array: {
        Array array;
        for (auto count = in.u32(); count > 0; --count)
            array.push_back(readBinary(in, depth + 1));
        return array;
    }
    case Kind::Dictionary: {
        Dictionary dictionary;
        for (auto count = in.u32(); count > 0; --count) {
            auto key = in.text(in.u32());
            dictionary.set(key, readBinary(in, depth + 1));
        }
        return dictionary;
    }
    case Kind::Record: {
        auto name = in.text(in.u32());
        return Value::withRecord(name, in.bytes(in.u32()));
    }
    default:
        throw Malformed {formatString("%d is no kind of value", tag)};
    }
}

std::string toBase64(Bytes bytes)
{
    std::string text;
    for (ByteReader in(bytes); in.remaining() > 0;) {
        std::size_t count = std::min<std::size_t>(in.remaining(), 3);
        std::uint64_t group = in.number(count) << 8 * (3 - count);
        for (std::size_t digit = 0; digit < 4; ++digit)
            text += digit <= count ? base64Digits[group >> (18 - 6 * digit) & 63] : '=';
    }
    return text;
}

Data fromBase64(std::string_view text)
{
    ByteWriter out;
    unsigned bits = 0, bitCount = 0;
    for (char character : text) {
        auto digit = base64Digits.find(character);
        if (digit == text.npos)
            continue;
        bits = bits << 6 | unsigned(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.u8(bits >> bitCount);
        }
    }
    return out.take();
}

void writeXML(pugi::xml_node parent, const Value& value)
{
    auto leaf = [&](const char* name, const std::string& text) { parent.append_child(name).text() = text.c_str(); };
    if (auto date = value.as<ZKDate>())
        return leaf("date", date->iso8601());
    switch (value.kind()) {
    case Kind::Bool:
        parent.append_child(value.boolValue() ? "true" : "false");
        return;
    case Kind::Integer:
        return leaf("integer", value.description());
    case Kind::Real:
        return leaf("real", value.description());
    case Kind::String:
        return leaf("string", value.stringValue());
    case Kind::Data:
        return leaf("data", toBase64(value.dataValue().bytes()));
    case Kind::Array:
        parent = parent.append_child("array");
        for (const Value& element : value.arrayValue())
            writeXML(parent, element);
        return;
    case Kind::Dictionary:
        parent = parent.append_child("dict");
        for (const auto& [key, element] : value.dictionaryValue()) {
            leaf("key", key);
            writeXML(parent, element);
        }
        return;
    default:
        refuse(value);
    }
}

Value readXMLLeaf(std::string_view name, const Value& text)
{
    if (name == "true" || name == "false")
        return name == "true";
    if (name == "integer")
        return text.integerValue() < 0 ? Value(text.integerValue()) : Value(text.unsignedValue());
    if (name == "real")
        return text.doubleValue();
    if (name == "string")
        return text;
    if (name == "data")
        return fromBase64(text.stringValue());
    if (auto date = ZKDate::fromString(text.stringValue()); date && name == "date")
        return *date;
    throw Malformed {formatString("<%@> is no value", name)};
}

Value readXML(pugi::xml_node node, int depth)
{
    checkDepth(depth);
    std::string_view name = node.name();
    if (name != "array" && name != "dict")
        return readXMLLeaf(name, node.child_value());

    Array array;
    Dictionary dictionary;
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (name == "array") {
            array.push_back(readXML(child, depth + 1));
        } else if (std::string_view(child.name()) == "key") {
            const char* key = child.child_value();
            child = child.next_sibling();
            dictionary.set(key, readXML(child, depth + 1));
        } else {
            throw Malformed {"a dictionary's value has no key"};
        }
    }
    return name == "array" ? Value(std::move(array)) : Value(std::move(dictionary));
}

Value read(Bytes bytes)
{
    if (ByteReader in(bytes); in.text(binarySignature.size()) == binarySignature) {
        Value list = readBinary(in, 0);
        if (in.failed() || in.remaining() > 0)
            throw Malformed {"its length is wrong"};
        return list;
    }
    pugi::xml_document document;
    auto result = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result)
        throw Malformed {formatString("%@ at byte %d", result.description(), result.offset)};
    return readXML(document.child("plist").first_child(), 0);
}

} // namespace

Data dataFromPropertyList(const Value& list, PropertyListFormat format)
{
    if (format == PropertyListFormat::Binary) {
        ByteWriter out;
        out.text(binarySignature);
        writeBinary(out, list);
        return out.take();
    }
    pugi::xml_document document;
    writeXML(document.append_child("plist"), list);
    std::ostringstream text;
    document.save(text, "  ");
    // A reader would take a bare carriage return for a line feed.
    std::string escaped;
    for (char character : text.view())
        escaped += character == '\r' ? std::string_view("&#13;") : std::string_view(&character, 1);
    return Data::copying(escaped);
}

std::optional<Value> propertyListFromData(Bytes bytes, std::shared_ptr<ZKError>* error)
{
    try {
        return std::optional<Value>(std::in_place, read(bytes));
    } catch (const Malformed& malformed) {
        failWith(error,
            ZKError::errorWithStatus(errInvalidArgument, "The property list is damaged: " + malformed.why + "."));
        return std::nullopt;
    }
}

Dictionary dictionaryWithContentsOfFile(const std::string& path)
{
    auto data = contentsOfFile(path);
    return data ? propertyListFromData(data->bytes()).value_or(Value()).dictionaryValue() : Dictionary();
}

} // namespace lumavex
