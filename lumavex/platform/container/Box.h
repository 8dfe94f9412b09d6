#pragma once

#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Numbers.h>

#include <cmath>
#include <optional>

namespace lumavex {

/// The size and type that every box of a movie file begins with.
struct BoxHeader {
    static constexpr std::size_t shortest = 8;
    static constexpr std::size_t longest = 16;

    Tetrakind type = 0;
    /// Of the whole box. One that runs to the end of what holds it has the greatest size.
    std::uint64_t size = 0;
    std::size_t headerSize = 0;

    /// Nothing if the bytes are too few, or the size is less than the header's own.
    [[nodiscard]] static std::optional<BoxHeader> parse(Bytes bytes);
};

/// The fields of a box that begins with a version and flags.
struct VersionedFields : ByteReader {
    explicit VersionedFields(Bytes bytes)
        : ByteReader(bytes)
        , version(u8())
        , flags(std::uint32_t(number(3)))
    {
    }

    /// A field that has 32 bits in version 0, and 64 in later ones.
    std::uint64_t wide() { return version ? u64() : u32(); }

    std::uint8_t version;
    std::uint32_t flags;
};

/// A view of a box in memory. A missing box is false and reads as empty, so lookups can be chained.
class Box {
public:
    Box() = default;

    /// The boxes that follow one another in the bytes, up to any damage. The last may be cut short.
    [[nodiscard]] static std::vector<Box> sequence(Bytes bytes);
    [[nodiscard]] static Box find(Bytes bytes, std::string_view type);
    /// The box at the start of the bytes.
    [[nodiscard]] static Box first(Bytes bytes);

    explicit operator bool() const { return !_whole.empty(); }
    [[nodiscard]] Tetrakind type() const { return _type; }
    [[nodiscard]] bool is(std::string_view type) const { return _type == fourCC(type); }
    [[nodiscard]] Bytes contents() const { return _whole.subspan(_headerSize); }
    /// The contents without the fields at their start.
    [[nodiscard]] Bytes contentsAfter(std::size_t count) const
    {
        return contents().subspan(std::min(count, contents().size()));
    }
    /// With a header that states its true size.
    [[nodiscard]] Data copy() const;
    /// Whether it claims more bytes than what holds it had left for it.
    [[nodiscard]] bool isCutShort() const;
    [[nodiscard]] VersionedFields fields() const { return VersionedFields(contents()); }

    [[nodiscard]] std::vector<Box> children() const { return sequence(contents()); }
    /// The first child of that type.
    [[nodiscard]] Box operator[](std::string_view type) const { return find(contents(), type); }

private:
    Tetrakind _type = 0;
    Bytes _whole;
    std::size_t _headerSize = 0;
};

[[nodiscard]] inline std::string_view asText(Bytes bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
/// Up to the first zero byte.
[[nodiscard]] inline std::string_view terminated(std::string_view text) { return text.substr(0, text.find('\0')); }

/// Conversions of 16.16 and 8.8 fixed-point fields.
[[nodiscard]] constexpr double fromFixed(std::int64_t field) { return double(field) / 0x10000; }
[[nodiscard]] inline std::int32_t toFixed(double value)
{
    return saturatingCast<std::int32_t>(std::round(value * 0x10000));
}
[[nodiscard]] constexpr float fromShortFixed(std::int16_t field) { return float(field) / 0x100; }
[[nodiscard]] inline std::int16_t toShortFixed(float value)
{
    return saturatingCast<std::int16_t>(std::round(value * 0x100));
}

} // namespace lumavex
