/*
 * Rebuilds values from a property list that holds a top dictionary and a table of objects, which
 * refer to each other by row. decode takes a field from the current scope, and inflated replaces
 * the references in it by way of objectInRow, where an object is decoded when it is first met. Its
 * class can then call decode again, with the scope set to the object's own fields. The first
 * failure is kept in _error, and unarchiveObjectWithData then returns nothing.
 */
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <lumavex/platform/base/ArchiveFormat.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKLocale.h>

#include <algorithm>

namespace lumavex {

std::unique_ptr<ZKUnarchiver> ZKUnarchiver::initForReadingWithData(Bytes bytes, std::shared_ptr<ZKError>* error)
{
    auto list = propertyListFromData(bytes, error);
    if (!list)
        return nullptr;
    if (!list->dictionaryValue().contains(archive::topKey))
        return failWith(error, ZKError::errorWithStatus(errInvalidArgument, "The data is not an archive."));
    return std::unique_ptr<ZKUnarchiver>(new ZKUnarchiver(*list));
}

Value ZKUnarchiver::unarchiveObjectWithData(Bytes bytes, Classes classes, std::shared_ptr<ZKError>* error)
{
    auto unarchiver = initForReadingWithData(bytes, error);
    if (!unarchiver)
        return {};
    Value root = unarchiver->decode(archive::rootKey, classes);
    if (!unarchiver->error())
        return root;
    failWith(error, unarchiver->error());
    return {};
}

// _scope points into _list, so the list must not change as long as it is being read.
ZKUnarchiver::ZKUnarchiver(Value list)
    : _list(std::move(list))
    , _isKeyed(_list.dictionaryValue()[archive::isKeyedKey].boolValue())
    , _rows(_list.dictionaryValue()[archive::objectsKey].arrayValue().size())
    , _allowedClasses {ArchivedClass::of<ZKError>("ZKError"), ArchivedClass::of<ZKLocale>("ZKLocale")}
    , _scope {&_list.dictionaryValue()[archive::topKey].dictionaryValue()}
{
}

bool ZKUnarchiver::containsValueForKey(std::string_view key) const { return _isKeyed && _scope.fields->contains(key); }

Value ZKUnarchiver::decode(std::string_view key, Classes classes)
{
    std::size_t outerClassCount = _allowedClasses.size();
    // Allowed until this call is done, and for objects nested in the value too.
    _allowedClasses.insert(_allowedClasses.end(), classes);
    // Fields of an archive without keys are named "0", "1" and so on, so they must be decoded in
    // the order in which they were written; `key` is ignored.
    Value value = inflated((*_scope.fields)[_isKeyed ? std::string(key) : std::to_string(_scope.nextField++)]);
    _allowedClasses.resize(outerClassCount);
    return value;
}

std::optional<int> ZKUnarchiver::versionForClassName(std::string_view className) const
{
    return _list.dictionaryValue()[archive::versionsKey].dictionaryValue()[className].as<int>();
}

void ZKUnarchiver::willDecodeContentsOf(const std::shared_ptr<ZKObject>& object)
{
    // Lets the object's own contents refer back to it: objectInRow then returns this object, as
    // the row has been started.
    if (_scope.row)
        _scope.row->object = object;
}

Value ZKUnarchiver::inflated(const Value& flat)
{
    if (_depth >= deepestPropertyList)
        return fail("it is nested too deeply");
    _deepest = std::max(_deepest, ++_depth);
    auto reference = flat.as<archive::Reference>();
    Value value = reference ? objectInRow(reference->row)
                            : flat.withElementsReplaced([this](const Value& element) { return inflated(element); });
    --_depth;
    return _didDecode && !value.isNil() ? _didDecode(value) : value;
}

Value ZKUnarchiver::objectInRow(std::uint32_t index)
{
    if (index == archive::nullRow)
        return Value::null();
    if (index >= _rows.size())
        return fail("it refers to an object that it doesn't hold");
    const Value& stored = _list.dictionaryValue()[archive::objectsKey].arrayValue()[index];
    Row& row = _rows[index];
    if (!row.isStarted && !stored.isNil()) {
        const auto& name = stored.dictionaryValue()[archive::classKey].stringValue();
        auto allowed = std::ranges::find(_allowedClasses, name, &ArchivedClass::name);
        if (allowed == _allowedClasses.end())
            return fail(formatString("objects of class %.80@ are not allowed", name));
        // The class is copied because its decoding can call decode, and the insert there may move
        // the vector's elements.
        decodeRow(row, ArchivedClass(*allowed), stored.dictionaryValue()[archive::fieldsKey].dictionaryValue());
    }
    // A long chain of objects can be decoded link by link, but would overflow the stack when destroyed.
    if (_depth + row.height > deepestPropertyList)
        return fail("it is nested too deeply");
    _deepest = std::max(_deepest, _depth + row.height);
    return row.object;
}

void ZKUnarchiver::decodeRow(Row& row, const ArchivedClass& archivedClass, const Dictionary& fields)
{
    row.isStarted = true;
    Scope outerScope = std::exchange(_scope, {&fields, 0, &row});
    // Measures the levels below this object alone. Met at depth 3 and reaching down to 7, it gets
    // height 4; a later reference at depth 10 then counts as 14 without decoding it again.
    int outerDeepest = std::exchange(_deepest, _depth);
    std::shared_ptr<ZKObject> object;
    runCatching([&] { object = archivedClass.decode(*this); });
    // Also clears what willDecodeContentsOf stored if the decoding failed.
    row.object = object;
    row.height = _deepest - _depth;
    _deepest = outerDeepest;
    _scope = outerScope;
    if (!object)
        fail(formatString("its %@ is not sound", archivedClass.name));
}

Value ZKUnarchiver::fail(std::string_view why)
{
    // Decoding can go on after a failure, so later ones may just follow from the first.
    if (!_error)
        _error = ZKError::errorWithStatus(errInvalidArgument, formatString("The archive can't be read: %@.", why));
    return {};
}

} // namespace lumavex
