/*
 * Gathers fields in a scratch message and then wraps them in the final one. Numbers go inline;
 * rights go into descriptors; blocks use both, a descriptor for the bytes and an inline count.
 * Archived kinds are serialized first and then sent as blocks. Each layout here has its
 * counterpart in MessageReader, and the two must change together.
 */
#include <lumavex/protocol/MessageWriter.h>

#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/PayloadArchive.h>

namespace lumavex {

MachMessage MessageWriter::finish(std::int32_t identifier, Errstat returnCode)
{
    MachMessage message(identifier);
    // A reply with descriptors carries no return code. One without fields is 12 bytes, 8 of NDR
    // record and 4 of code, while a request without inline fields has no body at all.
    bool hasReturnCode = _direction == Direction::Reply && _fields.descriptors.empty();
    if (hasReturnCode || !_fields.body().empty())
        message.append(NDR_record);
    if (hasReturnCode)
        message.append(nativeBytes(returnCode));
    message.append(_fields.body());
    // Leaves the writer without its descriptors, so finish is for one call only.
    message.descriptors = std::move(_fields.descriptors);
    return message;
}

void MessageWriter::put(const LVTime& time)
{
    put(time.timeValue);
    // The casts fix the width on the wire, since put takes it from the type of its argument.
    put(std::int32_t(time.timeScale));
    put(std::int32_t(time.flags));
}

void MessageWriter::put(const LVTimeRange& range)
{
    put(range.time);
    put(range.duration);
}

void MessageWriter::putCoordinates(std::initializer_list<double> coordinates)
{
    for (double coordinate : coordinates) {
        if (_direction == Direction::Request)
            put(coordinate);
        else
            put(float(coordinate));
    }
}

void MessageWriter::put(const MatrixRecord& matrix) { _fields.append(nativeBytes(matrix)); }
void MessageWriter::put(const DWPoint& point) { putCoordinates({point.x, point.y}); }
void MessageWriter::put(const DWSize& size) { putCoordinates({size.width, size.height}); }
// The same order in which the reader takes the origin and then the size.
void MessageWriter::put(const DWRect& rect) { putCoordinates({rect.minX(), rect.minY(), rect.width(), rect.height()}); }
void MessageWriter::put(const DWAffineTransform& t) { putCoordinates({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

void MessageWriter::put(const Data& block)
{
    _fields.descriptors.emplace_back(block);
    put(std::uint32_t(block.size()));
}

void MessageWriter::put(const wire::PlaneDescriptions& planes)
{
    _fields.descriptors.emplace_back(Data::copying(planes.data(), std::span(planes).size_bytes()));
    // The number of planes, not of bytes; the reader multiplies it by the size of one.
    put(std::uint32_t(planes.size()));
}

void MessageWriter::put(const Value& value)
{
    // The archive kind differs by direction, and the reader chooses between the same two.
    put(serialize(value, _direction == Direction::Request ? lumavexObjectArchive : LumavexAttributeKey));
}

void MessageWriter::put(const wire::Attributes& attributes)
{
    // Absent attributes travel as a block of 0 bytes, whereas a dictionary that is present but
    // empty is still archived.
    put(attributes ? serialize(archivableDictionary(*attributes), lumavexDictionaryArchive) : Data());
}

void MessageWriter::put(const wire::Proxies& proxies) { put(serialize(proxies, lumavexArrayArchive)); }
void MessageWriter::put(const wire::Text& text) { put(serialize(text, lumavexStringArchive)); }
void MessageWriter::put(const wire::List& list) { put(serialize(list, lumavexArrayArchive)); }
void MessageWriter::put(const wire::Blob& data) { put(serialize(data, lumavexDataArchive)); }
void MessageWriter::put(const wire::URL& url) { put(serialize(url, lumavexURLArchive)); }
void MessageWriter::put(const wire::Date& date) { put(serialize(date, lumavexDateArchive)); }
void MessageWriter::put(const wire::Color& color) { put(serialize(color, lumavexColorArchive)); }
void MessageWriter::put(const wire::Image& image) { put(serialize(archivableImage(image), lumavexImageArchive)); }
void MessageWriter::put(const wire::Error& error) { put(serialize(error, lumavexErrorArchive)); }

} // namespace lumavex
