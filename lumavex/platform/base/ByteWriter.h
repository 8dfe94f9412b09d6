/*
 * Appends big-endian fields to a growing buffer, which `take` moves out. A number is written as
 * zeros that `patch` then fills, so a length that isn't known yet can be written as 0 and patched
 * later at its offset.
 */
#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

/// Builds bytes from big-endian fields.
class ByteWriter {
public:
    [[nodiscard]] std::size_t size() const { return _bytes.size(); }
    /// Leaves the writer empty.
    [[nodiscard]] Data take() { return std::move(_bytes); }

    void bytes(Bytes bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }
    void text(std::string_view text) { _bytes.insert(_bytes.end(), text.begin(), text.end()); }
    void zeros(std::size_t count) { _bytes.resize(size() + count); }

    // Higher bits that don't fit are dropped: 0x1FF in one byte is written as FF.
    void number(std::uint64_t value, std::size_t byteCount)
    {
        zeros(byteCount);
        patch(size() - byteCount, value, byteCount);
    }
    void u8(std::uint64_t value) { number(value, 1); }
    void u16(std::uint64_t value) { number(value, 2); }
    void u32(std::uint64_t value) { number(value, 4); }
    void u64(std::uint64_t value) { number(value, 8); }

    /// Overwrites a field whose value wasn't known when it was written.
    void patch(std::size_t offset, std::uint64_t value, std::size_t byteCount)
    {
        // Fills from the last byte back: 0x1234 in two bytes puts 34 at `offset + 1`, then 12 at
        // `offset`. The field must already exist.
        for (; byteCount > 0; value >>= 8)
            _bytes[offset + --byteCount] = std::uint8_t(value);
    }

private:
    std::vector<std::uint8_t> _bytes;
};

} // namespace lumavex
