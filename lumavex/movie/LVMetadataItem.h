#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/base/ZKLocale.h>

namespace lumavex {

inline constexpr std::string_view LVMetadataKeySpaceCommon = "comn";

inline constexpr std::string_view LVMetadataFormatID3Metadata = "LVMetadataFormatID3Metadata";
inline constexpr std::string_view LVMetadataFormatKestraneMetadata = "LVMetadataFormatKestraneMetadata";
inline constexpr std::string_view LVMetadataFormatKestraneUserData = "LVMetadataFormatKestraneUserData";
inline constexpr std::string_view LVMetadataFormatMelorackMetadata = "LVMetadataFormatMelorackMetadata";

class LVMutableMetadataItem;

/// One entry of a movie's or track's metadata: a value under a key in some key space. Immutable, so
/// threads may share it.
class LVMetadataItem : public ZKObject {
public:
    using Items = std::vector<std::shared_ptr<LVMetadataItem>>;

    struct Fields {
        /// A string; a number only where there is no key space.
        Value key;
        std::optional<std::string> keySpace;
        std::shared_ptr<ZKLocale> locale;
        LVTime time = LVIndefiniteTime;
        Value value;
        Dictionary extraAttributes;
    };

    LVMetadataItem() = default;
    explicit LVMetadataItem(Fields fields)
        : _fields(std::move(fields))
    {
    }
    /// From the modern engine's description of an item.
    [[nodiscard]] static std::shared_ptr<LVMetadataItem> initWithAttributes(Dictionary attributes, Value value);
    [[nodiscard]] static std::shared_ptr<LVMetadataItem> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const Value& key() const { return _fields.key; }
    [[nodiscard]] const std::optional<std::string>& keySpace() const { return _fields.keySpace; }
    [[nodiscard]] const std::shared_ptr<ZKLocale>& locale() const { return _fields.locale; }
    /// Indefinite for an item that is about the whole movie.
    [[nodiscard]] LVTime time() const { return _fields.time; }
    [[nodiscard]] const Value& value() const { return _fields.value; }
    [[nodiscard]] const Dictionary& extraAttributes() const { return _fields.extraAttributes; }

    // The value as one kind, where it can be read so.
    [[nodiscard]] std::optional<std::string> stringValue() const;
    [[nodiscard]] Value numberValue() const;
    [[nodiscard]] std::optional<ZKDate> dateValue() const;
    /// Anything but data comes as a binary property list.
    [[nodiscard]] std::optional<Data> dataValue() const;

    [[nodiscard]] static Items metadataItemsFromArray(Items items, const std::shared_ptr<ZKLocale>& locale);
    /// A nil key, or no key space, matches all.
    [[nodiscard]] static Items metadataItemsFromArray(
        Items items, const Value& key, std::optional<std::string_view> keySpace);

    [[nodiscard]] virtual std::shared_ptr<LVMetadataItem> copy() { return shared(this); }
    [[nodiscard]] std::shared_ptr<LVMutableMetadataItem> mutableCopy() const;
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    [[nodiscard]] std::string description() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

protected:
    Fields _fields;
};

/// An item that can be changed, by one thread at a time.
class LVMutableMetadataItem final : public LVMetadataItem {
public:
    using LVMetadataItem::LVMetadataItem;
    [[nodiscard]] static std::shared_ptr<LVMutableMetadataItem> initWithCoder(ZKDecoder& coder);

    void setKey(Value key) { _fields.key = std::move(key); }
    void setKeySpace(std::optional<std::string> keySpace) { _fields.keySpace = std::move(keySpace); }
    void setLocale(std::shared_ptr<ZKLocale> locale) { _fields.locale = std::move(locale); }
    void setTime(LVTime time) { _fields.time = time; }
    using LVMetadataItem::setValue;
    void setValue(Value value) { _fields.value = std::move(value); }
    void setExtraAttributes(Dictionary attributes) { _fields.extraAttributes = std::move(attributes); }

    /// An immutable one.
    [[nodiscard]] std::shared_ptr<LVMetadataItem> copy() override { return std::make_shared<LVMetadataItem>(_fields); }
};

} // namespace lumavex
