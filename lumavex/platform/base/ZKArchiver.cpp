/*
 * Turns a graph of values into a flat property list: objects move into a table of rows, and where
 * one occurred a reference to its row number is stored instead. Encoding an object calls back into
 * this archiver through `encodeWithCoder`, so `_fields` changes hands with each nested object.
 * `encodedData` only gathers what the slots hold, so the values have to be encoded before it is
 * called.
 */
#include <lumavex/platform/base/ZKArchiver.h>

#include <lumavex/platform/base/ArchiveFormat.h>
#include <lumavex/platform/base/PropertyList.h>

namespace lumavex {

ZKArchiver::ZKArchiver(Style style, Substitution willEncode)
    : _style(style)
    , _willEncode(std::move(willEncode))
{
}

Data ZKArchiver::archivedDataWithRootObject(const Value& root, Style style)
{
    ZKArchiver archiver(style);
    archiver.encode(root, archive::rootKey);
    return archiver.encodedData();
}

Data ZKArchiver::encodedData() const
{
    Array rows;
    for (const Slot& slot : _slots) {
        // An object that was met only conditionally keeps a nil row, so that the row numbers after
        // it stay right.
        rows.push_back(slot.isEncoded
                ? Value(Dictionary {{archive::classKey, slot.object->className()}, {archive::fieldsKey, slot.fields}})
                : Value());
    }
    Dictionary list {{archive::isKeyedKey, allowsKeyedCoding()}, {archive::topKey, _fields},
        {archive::objectsKey, std::move(rows)}, {archive::versionsKey, _versions}};
    return dataFromPropertyList(list, PropertyListFormat::Binary);
}

void ZKArchiver::encode(const Value& value, std::string_view key) { store(flattened(value), key); }

void ZKArchiver::encodeConditionalObject(const std::shared_ptr<const ZKObject>& object, std::string_view key)
{
    store(object ? Value(archive::Reference {slotOf(object)}) : Value(), key);
}

void ZKArchiver::setVersionForClassName(std::string_view className, int version) { _versions.set(className, version); }

void ZKArchiver::store(const Value& flat, std::string_view key)
{
    // The third value of a sequential archive or object gets the key "2".
    _fields.set(allowsKeyedCoding() ? std::string(key) : std::to_string(_fieldCount++), flat);
}

std::uint32_t ZKArchiver::slotOf(const std::shared_ptr<const ZKObject>& object)
{
    auto [entry, isNew] = _slotsByObject.emplace(object.get(), std::uint32_t(_slots.size()));
    if (isNew)
        _slots.push_back({object});
    return entry->second;
}

Value ZKArchiver::flattened(const Value& original)
{
    Value value = _willEncode && !original.isNil() ? _willEncode(original) : original;
    auto object = value.objectValue();
    if (!object)
        return value.withElementsReplaced([this](const Value& element) { return flattened(element); });
    if (value == Value::null())
        return archive::Reference {archive::nullRow};

    std::uint32_t row = slotOf(object);
    // Marked before its contents are encoded, so that a cycle back to this object ends in a
    // reference and not in endless recursion.
    if (!std::exchange(_slots[row].isEncoded, true)) {
        Dictionary outerFields = std::exchange(_fields, {});
        std::size_t outerCount = std::exchange(_fieldCount, 0);
        object->encodeWithCoder(*this);
        // The slot is looked up by index again, because nested objects may have grown `_slots` and
        // moved its elements.
        _slots[row].fields = std::exchange(_fields, std::move(outerFields));
        _fieldCount = outerCount;
    }
    return archive::Reference {row};
}

} // namespace lumavex
