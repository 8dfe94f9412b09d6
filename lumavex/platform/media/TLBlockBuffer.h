#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

/// A run of bytes that may be scattered over several blocks. Immutable and cheap to copy.
class TLBlockBuffer {
public:
    TLBlockBuffer() = default;
    TLBlockBuffer(Data block) { _blocks.push_back(std::move(block)); }
    explicit TLBlockBuffer(std::vector<Data> blocks)
        : _blocks(std::move(blocks))
    {
    }

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool isContiguous() const { return _blocks.size() <= 1; }
    /// Copies only when the bytes are scattered.
    [[nodiscard]] Data contiguous() const;
    /// The contiguous pieces, in order.
    [[nodiscard]] const std::vector<Data>& blocks() const { return _blocks; }

private:
    std::vector<Data> _blocks;
};

} // namespace lumavex
