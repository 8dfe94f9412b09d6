/*
 * Reads size-and-type boxes as views into the caller's bytes, without copying them. A parsed
 * header is clamped to the bytes at hand, and sequence and find step by that clamped size until no
 * header parses.
 */
#include <lumavex/platform/container/Box.h>

#include <lumavex/platform/container/BoxWriter.h>

namespace lumavex {

std::optional<BoxHeader> BoxHeader::parse(Bytes bytes)
{
    constexpr std::uint32_t toTheEnd = 0;
    constexpr std::uint32_t largeSizeFollows = 1;
    ByteReader reader(bytes);
    std::uint32_t size = reader.u32();
    BoxHeader header {reader.u32(), size == toTheEnd ? UINT64_MAX : size, shortest};
    if (size == largeSizeFollows)
        header = {header.type, reader.u64(), longest};
    // An accepted box covers at least its header, so contents() stays in range and the loops below
    // always advance. A size field of 5 is refused, being less than 8.
    if (reader.failed() || header.size < header.headerSize)
        return std::nullopt;
    return header;
}

Box Box::first(Bytes bytes)
{
    Box box;
    if (auto header = BoxHeader::parse(bytes)) {
        box._type = header->type;
        box._whole = bytes.first(std::min<std::uint64_t>(header->size, bytes.size()));
        box._headerSize = header->headerSize;
    }
    return box;
}

std::vector<Box> Box::sequence(Bytes bytes)
{
    std::vector<Box> boxes;
    while (Box box = first(bytes)) {
        boxes.push_back(box);
        bytes = bytes.subspan(box._whole.size());
    }
    return boxes;
}

Box Box::find(Bytes bytes, std::string_view type)
{
    while (Box box = first(bytes)) {
        if (box.is(type))
            return box;
        bytes = bytes.subspan(box._whole.size());
    }
    return {};
}

bool Box::isCutShort() const
{
    auto header = BoxHeader::parse(_whole);
    return header && header->size != UINT64_MAX && header->size > _whole.size();
}

Data Box::copy() const
{
    BoxWriter writer;
    // The writer counts the size afresh: a box that claims 100 bytes but has 60, 8 of them header,
    // is written as 60.
    if (*this)
        writer.leaf(_type, contents());
    return writer.take();
}

} // namespace lumavex
