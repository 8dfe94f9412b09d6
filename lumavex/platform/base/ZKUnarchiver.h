#pragma once

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

/// Reads what a ZKArchiver wrote. It makes errors, locales, and objects of the classes that its
/// caller or their `initWithCoder` allow, and nothing else.
class ZKUnarchiver final : public ZKDecoder {
public:
    /// Given each value once it is decoded, elements and entries included; answers what to use instead.
    using Substitution = std::function<Value(const Value&)>;

    /// Null when the bytes aren't an archive.
    [[nodiscard]] static std::unique_ptr<ZKUnarchiver> initForReadingWithData(
        Bytes bytes, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static Value unarchiveObjectWithData(
        Bytes bytes, Classes classes = {}, std::shared_ptr<ZKError>* error = nullptr);

    void allowClass(ArchivedClass archivedClass) { _allowedClasses.push_back(archivedClass); }
    void setSubstitution(Substitution didDecode) { _didDecode = std::move(didDecode); }
    /// The first reason why something decoded as nil that the archive did hold.
    [[nodiscard]] const std::shared_ptr<ZKError>& error() const { return _error; }

    [[nodiscard]] bool allowsKeyedCoding() const override { return _isKeyed; }
    [[nodiscard]] bool containsValueForKey(std::string_view key) const override;
    [[nodiscard]] Value decode(std::string_view key = {}, Classes classes = {}) override;
    [[nodiscard]] std::optional<int> versionForClassName(std::string_view className) const override;
    void willDecodeContentsOf(const std::shared_ptr<ZKObject>& object) override;

private:
    struct Row {
        bool isStarted = false;
        std::shared_ptr<ZKObject> object;
        /// How deeply values nest below the object.
        int height = 0;
    };
    /// The object that is being decoded, or the archive itself.
    struct Scope {
        const Dictionary* fields = nullptr;
        std::size_t nextField = 0;
        Row* row = nullptr;
    };

    explicit ZKUnarchiver(Value list);
    Value inflated(const Value& flat);
    Value objectInRow(std::uint32_t index);
    void decodeRow(Row& row, const ArchivedClass& archivedClass, const Dictionary& fields);
    Value fail(std::string_view why);

    const Value _list;
    const bool _isKeyed;
    std::vector<Row> _rows;
    std::vector<ArchivedClass> _allowedClasses;
    Substitution _didDecode;
    Scope _scope;
    int _depth = 0;
    int _deepest = 0;
    std::shared_ptr<ZKError> _error;
};

} // namespace lumavex
