#pragma once

#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

/// Writes values and graphs of objects into bytes that a ZKUnarchiver reads.
class ZKArchiver final : public ZKCoder {
public:
    enum class Style { Keyed, Sequential };
    /// Given each value before it is encoded, elements and entries included; answers what to encode instead.
    using Substitution = std::function<Value(const Value&)>;

    explicit ZKArchiver(Style style = Style::Keyed, Substitution willEncode = nullptr);

    [[nodiscard]] static Data archivedDataWithRootObject(const Value& root, Style style = Style::Keyed);
    [[nodiscard]] Data encodedData() const;

    [[nodiscard]] bool allowsKeyedCoding() const override { return _style == Style::Keyed; }
    void encode(const Value& value, std::string_view key = {}) override;
    void encodeConditionalObject(const std::shared_ptr<const ZKObject>& object, std::string_view key = {}) override;
    void setVersionForClassName(std::string_view className, int version) override;

private:
    struct Slot {
        /// Held so that no later object can take its address.
        std::shared_ptr<const ZKObject> object;
        bool isEncoded = false;
        Dictionary fields;
    };

    Value flattened(const Value& value);
    std::uint32_t slotOf(const std::shared_ptr<const ZKObject>& object);
    void store(const Value& flat, std::string_view key);

    const Style _style;
    const Substitution _willEncode;
    /// Of the object that is being encoded, or of the archive itself.
    Dictionary _fields;
    std::size_t _fieldCount = 0;
    std::vector<Slot> _slots;
    std::map<const ZKObject*, std::uint32_t> _slotsByObject;
    Dictionary _versions;
};

} // namespace lumavex
