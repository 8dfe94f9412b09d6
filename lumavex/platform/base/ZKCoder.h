#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

// Archiving has two sides: `encodeWithCoder` writes to a ZKCoder, and `initWithCoder` reads from a
// ZKDecoder. A keyed archive stores values by key; a sequential one stores them in order, and
// ignores the keys.

class ZKCoder {
public:
    virtual ~ZKCoder() = default;

    [[nodiscard]] virtual bool allowsKeyedCoding() const = 0;
    /// An object that is encoded twice is stored once.
    virtual void encode(const Value& value, std::string_view key = {}) = 0;
    /// Decodes as nil unless something else in the archive encodes the object outright.
    virtual void encodeConditionalObject(const std::shared_ptr<const ZKObject>& object, std::string_view key = {}) = 0;
    virtual void setVersionForClassName(std::string_view className, int version) = 0;
};

/// How to bring back the objects of one class from an archive.
struct ArchivedClass {
    std::string_view name;
    /// Null when the archive doesn't describe a sound object.
    std::shared_ptr<ZKObject> (*decode)(ZKDecoder&);

    /// For a class with `static std::shared_ptr<T> initWithCoder(ZKDecoder&)`.
    template <class T>
    [[nodiscard]] static constexpr ArchivedClass of(std::string_view name)
    {
        return {name, [](ZKDecoder& coder) -> std::shared_ptr<ZKObject> { return T::initWithCoder(coder); }};
    }
};

/// Archives may be hostile. Reading never raises: an absent, damaged or disallowed value is nil.
class ZKDecoder {
public:
    using Classes = std::initializer_list<ArchivedClass>;

    virtual ~ZKDecoder() = default;

    [[nodiscard]] virtual bool allowsKeyedCoding() const = 0;
    [[nodiscard]] virtual bool containsValueForKey(std::string_view key) const = 0;
    /// Objects in the value may be of `classes`, or of the classes that are allowed further out.
    [[nodiscard]] virtual Value decode(std::string_view key = {}, Classes classes = {}) = 0;
    /// Nothing when the archive records no version under that name.
    [[nodiscard]] virtual std::optional<int> versionForClassName(std::string_view className) const = 0;
    /// Called by `initWithCoder` as soon as its object exists, so that what it goes on to decode
    /// can refer back to it.
    virtual void willDecodeContentsOf(const std::shared_ptr<ZKObject>& object) = 0;
};

} // namespace lumavex
