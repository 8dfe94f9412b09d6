/*
 * Measures or joins the blocks by walking them in order, afresh on each call.
 */
#include <lumavex/platform/media/TLBlockBuffer.h>

#include <lumavex/platform/base/ByteWriter.h>

namespace lumavex {

std::size_t TLBlockBuffer::size() const
{
    std::size_t size = 0;
    for (const Data& block : _blocks)
        size += block.size();
    return size;
}

Data TLBlockBuffer::contiguous() const
{
    // With no blocks this is skipped too, and the result comes from a writer given nothing.
    if (_blocks.size() == 1)
        return _blocks.front();
    ByteWriter joined;
    for (const Data& block : _blocks)
        joined.bytes(block.bytes());
    return joined.take();
}

} // namespace lumavex
