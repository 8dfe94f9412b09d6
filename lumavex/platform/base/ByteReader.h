#pragma once

#include <lumavex/platform/base/Data.h>

#include <algorithm>

namespace lumavex {

/// Reads big-endian fields from bytes that can't be trusted. Reading past the end gives zeros and
/// marks the reader as failed, so a parser may read a whole record and check once.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes)
        : _rest(bytes)
    {
    }

    [[nodiscard]] bool failed() const { return _failed; }
    [[nodiscard]] std::size_t remaining() const { return _rest.size(); }
    [[nodiscard]] Bytes rest() const { return _rest; }

    Bytes bytes(std::uint64_t count)
    {
        if (count > _rest.size()) {
            _failed = true;
            _rest = {};
            return {};
        }
        Bytes taken = _rest.first(count);
        _rest = _rest.subspan(count);
        return taken;
    }
    std::string_view text(std::uint64_t count)
    {
        Bytes taken = bytes(count);
        return {reinterpret_cast<const char*>(taken.data()), taken.size()};
    }
    void skip(std::uint64_t count) { bytes(count); }

    std::uint64_t number(std::size_t byteCount)
    {
        std::uint64_t value = 0;
        for (std::uint8_t byte : bytes(byteCount))
            value = value << 8 | byte;
        return value;
    }
    std::uint8_t u8() { return std::uint8_t(number(1)); }
    std::uint16_t u16() { return std::uint16_t(number(2)); }
    std::uint32_t u32() { return std::uint32_t(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::int16_t i16() { return std::int16_t(number(2)); }
    std::int32_t i32() { return std::int32_t(number(4)); }
    std::int64_t i64() { return std::int64_t(number(8)); }

    /// A 32-bit count of entries, lowered to the number that the remaining bytes can hold.
    std::size_t count(std::size_t entrySize)
    {
        std::size_t stated = u32();
        return std::min(stated, remaining() / entrySize);
    }

private:
    Bytes _rest;
    bool _failed = false;
};

} // namespace lumavex
