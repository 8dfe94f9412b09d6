/*
 * Recycles the memory behind pixel buffers. A request works out the layout, borrows a block of
 * that size under the state's lock, and wraps it in a buffer whose backing is a lease; when the
 * last holder lets the lease go, the block returns to the spare list.
 */
#include <lumavex/platform/media/PXPixelBufferPool.h>

#include <lumavex/platform/base/SharedMemory.h>

extern "C" {
#include <libavutil/mem.h>
}

namespace lumavex {

struct PXPixelBufferPool::Block {
    std::shared_ptr<std::uint8_t> privateBytes;
    std::shared_ptr<SharedMemory> sharedBytes;
    std::size_t size = 0;
};

struct PXPixelBufferPool::State {
    Memory memory;
    std::size_t mostBuffers;
    std::mutex mutex;
    std::vector<Block> spare;
    std::size_t lentCount = 0;

    std::optional<Block> lend(std::size_t size)
    {
        std::scoped_lock lock(mutex);
        // A change of picture size frees the old spares here; blocks still lent at that time come
        // back later and go at a following call.
        std::erase_if(spare, [size](const Block& block) { return block.size != size; });
        if (lentCount >= mostBuffers)
            return std::nullopt;
        Block block {.size = size};
        if (!spare.empty()) {
            block = std::move(spare.back());
            spare.pop_back();
        } else if (memory == Memory::Shared) {
            block.sharedBytes = SharedMemory::create(size);
        } else {
            block.privateBytes.reset(static_cast<std::uint8_t*>(av_malloc(size)), av_free);
        }
        if (!block.sharedBytes && !block.privateBytes)
            return std::nullopt;
        // Counted only once there is memory, so a failed allocation uses up no place.
        ++lentCount;
        return block;
    }

    void takeBack(const Block& block)
    {
        std::scoped_lock lock(mutex);
        --lentCount;
        spare.push_back(block);
    }
};

PXPixelBufferPool::PXPixelBufferPool(Memory memory, std::size_t mostBuffers)
    : _state(std::make_shared<State>(memory, mostBuffers))
{
}

PXPixelBufferRef PXPixelBufferPool::createPixelBuffer(int width, int height, PixelFormat format)
{
    auto layout = PXPixelBuffer::Layout::of(width, height, format);
    auto block = layout ? _state->lend(layout->size) : std::nullopt;
    if (!block)
        return nullptr;
    // The weak pointer lets buffers outlive the pool, while the captured block keeps their bytes
    // alive. If the buffer below can't be made, dropping the lease gives the block back.
    auto lease = std::make_shared<Subscription>([pool = std::weak_ptr(_state), block = *block] {
        if (auto state = pool.lock())
            state->takeBack(block);
    });
    if (block->sharedBytes)
        return PXPixelBuffer::createWithSharedMemory(width, height, format, block->sharedBytes, *layout, lease);
    return PXPixelBuffer::createWithBytes(
        width, height, format, {block->privateBytes.get(), block->size}, *layout, lease);
}

} // namespace lumavex
