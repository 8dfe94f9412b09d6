/*
 * Builds metadata items from the modern engine's attributes or from an archive, reads their values
 * as one kind or another, and filters, compares and copies them. All state is in `Fields`, which a
 * copy duplicates whole. Engine attributes that have no field of their own stay in
 * `extraAttributes`. The value accessors convert on each call and leave the stored value as it is.
 * The two archive methods must agree on keys and version.
 */
#include <lumavex/movie/LVMetadataItem.h>

#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/oxil/OxilMetadata.h>

namespace lumavex {
namespace {

constexpr int classVersion = 1;
constexpr std::string_view keyKey = "kLVMetadataCoderKey";
constexpr std::string_view valueKey = "kLVMetadataCoderValue";
constexpr std::string_view keySpaceKey = "kLVMetadataCoderKeySpace";
constexpr std::string_view localeKey = "kLVMetadataCoderLocale";
constexpr std::string_view timeKey = "kLVMetadataCoderTime";
constexpr std::string_view extrasKey = "kLVMetadataCoderExtras";

} // namespace

std::shared_ptr<LVMetadataItem> LVMetadataItem::initWithAttributes(Dictionary attributes, Value value)
{
    // The value comes as its own argument, so one among the attributes is dropped here. Each later
    // `remove` takes out a known property, and the initializers run in order, so the final move
    // picks up just what is left.
    attributes.remove(kOxilMetadataItemProperty_Value);
    Fields fields {
        .key = attributes.remove(kOxilMetadataItemProperty_Key),
        .keySpace = attributes.remove(kOxilMetadataItemProperty_Keyspace).as<std::string>(),
        .locale = attributes.remove(kOxilMetadataItemProperty_Locale).object<ZKLocale>(),
        .time = LVTimeFromOxilTime(attributes.remove(kOxilMetadataItemProperty_Timestamp).to<TLTime>()),
        .value = std::move(value),
        .extraAttributes = std::move(attributes),
    };
    // `Fields` allows a numeric key only where there is no key space, so inside one the number is
    // turned into its string form.
    if (fields.keySpace && fields.key.isNumber())
        fields.key = LVStringForTetrakind(Tetrakind(fields.key.integerValue()));
    return std::make_shared<LVMetadataItem>(std::move(fields));
}

std::shared_ptr<LVMetadataItem> LVMetadataItem::initWithCoder(ZKDecoder& coder)
{
    if (coder.versionForClassName("LVMetadataItem") != classVersion)
        return nullptr;
    // `encodeWithCoder` writes no fields without keyed coding, so the answer is an empty item, not
    // null.
    if (!coder.allowsKeyedCoding())
        return std::make_shared<LVMetadataItem>();
    return std::make_shared<LVMetadataItem>(Fields {coder.decode(keyKey), coder.decode(keySpaceKey).as<std::string>(),
        coder.decode(localeKey).object<ZKLocale>(), LVTimeFromString(coder.decode(timeKey).stringValue()),
        coder.decode(valueKey), coder.decode(extrasKey).dictionaryValue()});
}

std::shared_ptr<LVMutableMetadataItem> LVMutableMetadataItem::initWithCoder(ZKDecoder& coder)
{
    auto item = LVMetadataItem::initWithCoder(coder);
    // Decoding goes through the immutable class, so both classes read one archive format.
    return item ? item->mutableCopy() : nullptr;
}

void LVMetadataItem::encodeWithCoder(ZKCoder& coder) const
{
    // Written even when no fields follow, because decoding checks the version before anything
    // else.
    coder.setVersionForClassName("LVMetadataItem", classVersion);
    if (!coder.allowsKeyedCoding())
        return;
    coder.encode(key(), keyKey);
    coder.encode(value(), valueKey);
    coder.encode(keySpace(), keySpaceKey);
    coder.encode(locale(), localeKey);
    coder.encode(LVStringFromTime(time()), timeKey);
    coder.encode(extraAttributes(), extrasKey);
}

std::optional<std::string> LVMetadataItem::stringValue() const
{
    // Text, numbers and data qualify; a nil value or a date gives no string.
    bool hasText = value().isString() || value().isNumber() || value().kind() == Value::Kind::Data;
    return hasText ? std::optional(value().description()) : std::nullopt;
}

Value LVMetadataItem::numberValue() const
{
    if (!value().isString())
        return value().isNumber() ? value() : Value();
    // The point decides the kind: "42" becomes the integer 42, and "4.5" the double 4.5.
    return value().stringValue().find('.') == std::string::npos ? Value(value().integerValue())
                                                                : Value(value().doubleValue());
}

std::optional<ZKDate> LVMetadataItem::dateValue() const
{
    // Only a whole moment will do: the date, the time to the second, and a zone.
    constexpr std::string_view form = "yyyy-MM-ddTHH:mm:ssZ";
    const std::string& text = value().stringValue();
    // The form has 20 characters, with its `T` at index 10 and its zone at 19. Looking for the
    // zone from 19 on skips the hyphens inside the date and leaves room for fractions of a second
    // before it. A bare date has 10 characters, so it fails the length test and isn't parsed.
    if (text.size() >= form.size() && text[form.find('T')] == 'T'
        && text.find_first_of("Z+-", form.find('Z')) != text.npos)
        return ZKDate::fromString(text);
    return value().as<ZKDate>();
}

std::optional<Data> LVMetadataItem::dataValue() const
{
    if (value().isNil() || value().kind() == Value::Kind::Data)
        return value().as<Data>();
    // A value that a property list can't hold raises, which the caller sees as no data.
    try {
        return dataFromPropertyList(value(), PropertyListFormat::Binary);
    } catch (const ZKException&) {
        return std::nullopt;
    }
}

LVMetadataItem::Items LVMetadataItem::metadataItemsFromArray(Items items, const std::shared_ptr<ZKLocale>& locale)
{
    // A null locale matches nothing, whereas a nil key in the other overload matches all. Wrapping
    // in `Value` avoids the pointer comparison that two shared pointers would get.
    std::erase_if(items, [&](const auto& item) { return !item || !locale || Value(item->locale()) != Value(locale); });
    return items;
}

LVMetadataItem::Items LVMetadataItem::metadataItemsFromArray(
    Items items, const Value& key, std::optional<std::string_view> keySpace)
{
    std::erase_if(items, [&](const auto& item) {
        // An item without a key space fails whenever one is asked for.
        return !item || (!key.isNil() && item->key() != key) || (keySpace && item->keySpace() != *keySpace);
    });
    return items;
}

std::shared_ptr<LVMutableMetadataItem> LVMetadataItem::mutableCopy() const
{
    return std::make_shared<LVMutableMetadataItem>(_fields);
}

bool LVMetadataItem::isEqual(const ZKObject& other) const
{
    // The cast accepts both classes, so a mutable and an immutable item with the same fields are
    // equal.
    const auto* item = dynamic_cast<const LVMetadataItem*>(&other);
    return item && item->key() == key() && item->keySpace() == keySpace() && Value(item->locale()) == Value(locale())
        && LVTimeCompare(item->time(), time()) == 0 && item->value() == value()
        && item->extraAttributes() == extraAttributes();
}

std::size_t LVMetadataItem::hash() const
{
    // Time and extra attributes are left out; items that differ only there collide, and `isEqual`
    // separates them. A mutable item's hash follows its fields, so it must not change while a
    // hashed collection holds it.
    return key().hash() ^ Value(keySpace()).hash() ^ Value(locale()).hash() ^ value().hash();
}

std::string LVMetadataItem::description() const
{
    return formatString("<%@: %p key = %@, keySpace = %@, locale = %@, time = %@, value = %@, extraAttributes = %@>",
        className(), this, key(), keySpace(), locale(), LVStringFromTime(time()), value(), extraAttributes());
}

} // namespace lumavex
