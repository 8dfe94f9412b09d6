/*
 * Takes the fields of a message in order from two streams, the descriptors and the inline bytes,
 * each call consuming what it reads. The calls must follow the order in which MessageWriter put
 * the fields. Faults are gathered in two flags that are never cleared, and finish turns them into
 * one status.
 */
#include <lumavex/protocol/MessageReader.h>

#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/PayloadArchive.h>

namespace lumavex {

MessageReader::MessageReader(const MachMessage& message, Direction direction)
    : _direction(direction)
    , _descriptors(message.descriptors)
    , _rest(message.body())
{
    // An empty body has no NDR record. Otherwise its 8 bytes are skipped without a look at their
    // contents.
    if (!_rest.empty())
        take<std::remove_const_t<decltype(NDR_record)>>();
}

Errstat MessageReader::finish() const
{
    // Missing or left-over data takes precedence over a wrong shape; a missing descriptor sets
    // both flags and so gives errBadArguments.
    if (_isShort || !_rest.empty() || !_descriptors.empty())
        return errBadArguments;
    return _isMisshapen ? errWrongShape : noErr;
}

template <class T>
const T* MessageReader::takeDescriptor()
{
    if (_descriptors.empty()) {
        _isShort = true;
        return nullptr;
    }
    const T* descriptor = std::get_if<T>(&_descriptors.front());
    // A descriptor of the wrong kind is consumed as well, so the following ones keep their places.
    _descriptors = _descriptors.subspan(1);
    return descriptor;
}

MachRight MessageReader::takeRight(MachDisposition disposition)
{
    const auto* port = takeDescriptor<MachPortDescriptor>();
    _isMisshapen |= !port || port->disposition != disposition;
    // Tests the flag rather than this port alone: after one misshapen field, all later rights and
    // blocks come back empty.
    return _isMisshapen ? MachRight() : port->right;
}

Data MessageReader::takeBlock(std::size_t elementSize)
{
    const auto* block = takeDescriptor<Data>();
    // The count is read even when the block is missing, to keep the inline stream in step. It
    // counts elements: 3 planes call for a block of three times the size of a PlaneDescription.
    std::size_t size = take<std::uint32_t>() * elementSize;
    _isMisshapen |= !block || block->size() != size;
    return _isMisshapen ? Data() : *block;
}

Value MessageReader::takeArchive(std::string_view kind) { return deSerialize(takeBlock(1).bytes(), kind); }

// Braces evaluate from left to right, which keeps the three reads in wire order: 8, 4 and 4 bytes.
void MessageReader::get(LVTime& time) { time = {take<std::int64_t>(), take<std::int32_t>(), take<std::int32_t>()}; }

void MessageReader::get(LVTimeRange& range)
{
    get(range.time);
    get(range.duration);
}

void MessageReader::getCoordinates(std::initializer_list<double*> coordinates)
{
    // Coordinates are doubles in a request but floats in a reply, so a rectangle takes 32 bytes
    // one way and 16 the other.
    for (double* coordinate : coordinates)
        *coordinate = _direction == Direction::Request ? take<double>() : take<float>();
}

void MessageReader::get(MatrixRecord& matrix) { matrix = take<MatrixRecord>(); }
void MessageReader::get(DWPoint& point) { getCoordinates({&point.x, &point.y}); }
void MessageReader::get(DWSize& size) { getCoordinates({&size.width, &size.height}); }
void MessageReader::get(DWAffineTransform& t) { getCoordinates({&t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty}); }

void MessageReader::get(DWRect& rect)
{
    get(rect.origin);
    get(rect.size);
}

void MessageReader::get(Data& block) { block = takeBlock(1); }

void MessageReader::get(wire::PlaneDescriptions& planes)
{
    Data block = takeBlock(sizeof(wire::PlaneDescription));
    Bytes rest = block.bytes();
    // Ends exactly at the end of the block, whose size takeBlock has matched to a whole number of
    // planes.
    while (auto plane = takeNative<wire::PlaneDescription>(rest))
        planes.push_back(*plane);
}

void MessageReader::get(Value& value)
{
    value = takeArchive(_direction == Direction::Request ? lumavexObjectArchive : LumavexAttributeKey);
}

void MessageReader::get(wire::Attributes& attributes)
{
    // If the archive holds no dictionary, the caller's attributes are left as they were.
    if (auto archived = takeArchive(lumavexDictionaryArchive).as<Dictionary>())
        attributes = lumavexDictionary(*archived);
}

void MessageReader::get(wire::Proxies& proxies)
{
    proxies = takeArchive(lumavexArrayArchive).as<std::vector<wire::Proxy>>();
}
void MessageReader::get(wire::Text& text) { text = takeArchive(lumavexStringArchive).as<std::string>(); }
void MessageReader::get(wire::List& list) { list = takeArchive(lumavexArrayArchive).as<Array>(); }
void MessageReader::get(wire::Blob& data) { data = takeArchive(lumavexDataArchive).as<Data>(); }
void MessageReader::get(wire::URL& url) { url = takeArchive(lumavexURLArchive).as<ZKURL>(); }
void MessageReader::get(wire::Date& date) { date = takeArchive(lumavexDateArchive).as<ZKDate>(); }
void MessageReader::get(wire::Color& color) { color = takeArchive(lumavexColorArchive).as<ZKColor>(); }
void MessageReader::get(wire::Image& image) { image = takeArchive(lumavexImageArchive).object<ZKImage>(); }
void MessageReader::get(wire::Error& error) { error = takeArchive(lumavexErrorArchive).object<ZKError>(); }

} // namespace lumavex
