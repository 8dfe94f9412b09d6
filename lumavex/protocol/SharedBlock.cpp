/*
 * Sizes one new shared block to the sum of the parts, then copies them in order, each starting
 * where the last ended.
 */
#include <lumavex/protocol/SharedBlock.h>

#include <algorithm>

namespace lumavex {

std::shared_ptr<SharedMemory> sharedBlockOf(std::initializer_list<Bytes> parts)
{
    std::size_t size = 0;
    for (Bytes part : parts)
        size += part.size();
    auto block = SharedMemory::create(size);
    if (!block)
        return nullptr;
    std::uint8_t* next = block->bytes().data();
    for (Bytes part : parts)
        next = std::ranges::copy(part, next).out;
    return block;
}

} // namespace lumavex
