/*
 * Rewrites an H.264 movie in memory so that its sequence header no longer states reordering limits
 * and its picture order counts run half as fast. `withoutReorderingLimits` finds the header in the
 * configuration box and parses it for the field widths that slices depend on, then passes the
 * units of the media data in file order through one `OrderCountHalver`. Last it shortens the
 * header and adjusts the boxes around it. Slices must keep their length and the media data its
 * place, because the offsets and sample sizes in the movie box aren't updated. A layout that the
 * code can't handle ends in an exception through `refuse`.
 */
#include <tests/support/SequenceHeaders.h>

#include <lumavex/platform/base/Files.h>
#include <tests/support/Clips.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

namespace lumavex::test {
namespace {

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error("can't rewrite the H.264 header: " + why); }

/// The payload of a unit, without the bytes that keep start codes out of it.
std::vector<bool> payloadBits(std::string_view unit)
{
    // Bits go in from the highest of each byte, the order in which `BitReader` takes them. The
    // unit's own first byte is included, which is why the parsers start by skipping eight bits.
    std::vector<bool> bits;
    int zeros = 0;
    for (unsigned char byte : unit) {
        // A 3 after two zero bytes is padding: 00 00 03 01 in the unit stands for 00 00 01 in the
        // payload.
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        for (int bit = 7; bit >= 0; --bit)
            bits.push_back(byte >> bit & 1);
    }
    return bits;
}

// The inverse of `payloadBits`: packs the bits into bytes and puts the padding back.
std::string unitOf(const std::vector<bool>& bits)
{
    std::string unit;
    int zeros = 0;
    for (std::size_t start = 0; start < bits.size(); start += 8) {
        unsigned char byte = 0;
        // Past the last bit the byte is filled up with zeros.
        for (std::size_t bit = start; bit < start + 8; ++bit)
            byte = byte << 1 | (bit < bits.size() && bits[bit]);
        // After two zeros, a byte from 0 to 3 could pass for a start code or for padding. The
        // inserted 3 ends the run of zeros, and the byte itself then counts anew, so four zeros
        // become 00 00 03 00 00.
        if (zeros >= 2 && byte <= 3) {
            unit += '\3';
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        unit += char(byte);
    }
    return unit;
}

class BitReader {
public:
    // Keeps a reference, so the vector must outlive the reader and can't be a temporary.
    explicit BitReader(const std::vector<bool>& bits)
        : _bits(bits)
    {
    }

    [[nodiscard]] std::size_t position() const { return _position; }

    // Takes the highest bit first; `count` is at most 32, the width of the result.
    std::uint32_t bits(int count)
    {
        if (_position + count > _bits.size())
            refuse("the sequence header ends early");
        std::uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | _bits[_position++];
        return value;
    }
    bool flag() { return bits(1); }
    /// Exp-Golomb, of which signed values differ only in what the number means.
    std::uint32_t number()
    {
        // The number of leading zeros tells how many bits follow the first 1. For 00101 there are
        // two zeros, and 3 plus the bits 01 gives 4; a lone 1 gives 0.
        int zeros = 0;
        while (!flag())
            ++zeros;
        return zeros ? (1u << zeros) - 1 + bits(zeros) : 0;
    }

private:
    const std::vector<bool>& _bits;
    std::size_t _position = 0;
};

// The values don't matter, but the widths do: one bit too many or too few here would misplace
// `restrictionFlag` and cut the header in the wrong spot.
void skipHypotheticalDecoder(BitReader& reader)
{
    // The stored count is one less than the number of entries, so 0 still means one.
    std::uint32_t count = reader.number() + 1;
    reader.bits(8);
    for (std::uint32_t index = 0; index < count; ++index) {
        reader.number();
        reader.number();
        reader.flag();
    }
    reader.bits(20);
}

/// What a sequence header says that the rest needs.
struct SequenceHeader {
    // Slices then carry two more bits before the frame number, which `rewrite` has to step over.
    bool hasColourPlanes = false;
    int frameNumberBits = 0;
    /// Those of the low bits of the picture order count, which slices carry, if they do.
    int orderBits = 0;
    // If false, a slice has a flag for a single field after its frame number, and a second flag
    // when the first is set.
    bool hasOnlyFrames = true;
    /// Where the flag that says that the reordering limits follow is, in the bits of the unit.
    std::size_t restrictionFlag = 0;
};

// Walks the header field by field, since the variable lengths leave no other way to find a
// position. It stops in front of the restriction flag without reading it.
SequenceHeader sequenceHeaderOf(BitReader& reader)
{
    SequenceHeader header;
    reader.bits(8);
    const std::uint32_t profile = reader.bits(8);
    reader.bits(16);
    reader.number();
    // Headers of these profiles hold extra fields on the colour format and bit depths; in others
    // the frame number's width comes next.
    constexpr std::uint32_t withChromaFormat[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::ranges::find(withChromaFormat, profile) != std::end(withChromaFormat)) {
        if (reader.number() == 3)
            header.hasColourPlanes = reader.flag();
        reader.number();
        reader.number();
        reader.flag();
        // The matrices have a variable length that this parser doesn't walk, so the position after
        // them would be unknown.
        if (reader.flag())
            refuse("it has scaling matrices");
    }
    // Stored as four less than the width: 0 means 4 bits.
    header.frameNumberBits = int(reader.number()) + 4;
    // Only order type 0 puts low bits in the slices. For the others `orderBits` stays 0, which the
    // caller refuses.
    if (std::uint32_t order = reader.number(); order == 0) {
        header.orderBits = int(reader.number()) + 4;
    } else if (order == 1) {
        reader.flag();
        reader.number();
        reader.number();
        for (std::uint32_t count = reader.number(); count > 0; --count)
            reader.number();
    }
    reader.number();
    reader.flag();
    reader.number();
    reader.number();
    header.hasOnlyFrames = reader.flag();
    if (!header.hasOnlyFrames)
        reader.flag();
    reader.flag();
    if (reader.flag())
        for (int side = 0; side < 4; ++side)
            reader.number();
    if (!reader.flag())
        refuse("it has no usability information");

    constexpr std::uint32_t extendedAspectRatio = 255;
    // The eight bits are there only if the flag is set, and the short circuit skips them
    // otherwise. The extended value is followed by two 16-bit numbers.
    if (reader.flag() && reader.bits(8) == extendedAspectRatio)
        reader.bits(32);
    if (reader.flag())
        reader.flag();
    if (reader.flag()) {
        reader.bits(4);
        if (reader.flag())
            reader.bits(24);
    }
    if (reader.flag()) {
        reader.number();
        reader.number();
    }
    if (reader.flag())
        reader.bits(32), reader.bits(32), reader.flag();
    const bool hasNetworkDecoder = reader.flag();
    if (hasNetworkDecoder)
        skipHypotheticalDecoder(reader);
    const bool hasCodingDecoder = reader.flag();
    if (hasCodingDecoder)
        skipHypotheticalDecoder(reader);
    // One flag serves both decoder descriptions, so it is there once if either of them is.
    if (hasNetworkDecoder || hasCodingDecoder)
        reader.flag();
    reader.flag();
    header.restrictionFlag = reader.position();
    return header;
}

/// The header, ending where its reordering limits began.
std::string withoutLimits(std::string_view unit, const SequenceHeader& header)
{
    std::vector<bool> bits = payloadBits(unit);
    // Without limits there would be nothing to take out, and the clip wouldn't test what it is
    // meant to.
    if (!bits.at(header.restrictionFlag))
        refuse("it states no reordering limits");
    // The limits are the last part of the header, so it can simply end after the flag. With the
    // flag at bit 100, 101 bits are kept, the stop bit makes 102, and `unitOf` fills them up to 13
    // bytes.
    bits.resize(header.restrictionFlag + 1);
    bits[header.restrictionFlag] = false;
    bits.push_back(true); // Where the payload stops.
    return unitOf(bits);
}

/// Halves the picture order count of each slice, in place. The encoder counts two for each picture,
/// which lets a decoder see from the gap after a key frame that a picture will come between; counting
/// one, as other encoders do, it can't.
class OrderCountHalver {
public:
    explicit OrderCountHalver(const SequenceHeader& header)
        : _header(header)
    {
    }

    // Needs the units in decoding order from one halver, because each count is worked out from an
    // earlier picture's. Units other than slices pass through untouched.
    void rewrite(std::span<char> unit)
    {
        constexpr int slice = 1, keySlice = 5;
        const int type = unit[0] & 31;
        if (type != slice && type != keySlice)
            return;
        std::vector<bool> bits = payloadBits(std::string_view(unit.data(), unit.size()));
        BitReader reader(bits);
        reader.bits(8);
        reader.number();
        reader.number();
        reader.number();
        if (_header.hasColourPlanes)
            reader.bits(2);
        reader.bits(_header.frameNumberBits);
        if (!_header.hasOnlyFrames && reader.flag())
            reader.flag();
        // Key slices alone carry this number in front of the order count.
        if (type == keySlice)
            reader.number();
        const std::size_t at = reader.position();
        // Halving the low bits alone would go wrong after they wrap. With 6 bits, a count of 66 is
        // stored as 2; its half is 33, not 1.
        const std::int64_t count = countOf(reader.bits(_header.orderBits), type == keySlice, unit[0] >> 5 & 3);
        if (count % 2 != 0)
            refuse("a picture order count is odd");
        const std::int64_t modulus = std::int64_t(1) << _header.orderBits;
        // `%` keeps the sign in C++, so the modulus is added for counts below zero: -2 halves to
        // -1, which 6 bits store as 63.
        const std::int64_t halved = ((count / 2) % modulus + modulus) % modulus;
        for (int bit = 0; bit < _header.orderBits; ++bit)
            bits[at + bit] = halved >> (_header.orderBits - 1 - bit) & 1;
        const std::string rewritten = unitOf(bits);
        // New bits can call for more or fewer padding bytes. A different length would make the
        // unit's length prefix and the sample sizes in the movie box wrong.
        if (rewritten.size() != unit.size())
            refuse("a slice would change its length");
        std::ranges::copy(rewritten, unit.begin());
    }

private:
    /// The whole count, from its low bits and those of the last picture that others refer to.
    std::int64_t countOf(std::uint32_t low, bool isKey, int referenceLevel)
    {
        if (isKey)
            _previousHigh = _previousLow = 0;
        const std::int64_t modulus = std::int64_t(1) << _header.orderBits;
        std::int64_t high = _previousHigh;
        // A jump of half the range or more means that the low bits wrapped. With 6 bits, going
        // from 60 to 2 adds 64 and gives 66; going back from there to 60 takes the 64 off again.
        if (low < _previousLow && _previousLow - low >= modulus / 2)
            high += modulus;
        else if (low > _previousLow && low - _previousLow > modulus / 2)
            high -= modulus;
        // Pictures that others don't refer to leave the state alone. Further slices of one picture
        // repeat its low bits and so get the same count.
        if (referenceLevel != 0)
            std::tie(_previousHigh, _previousLow) = std::pair(high, std::int64_t(low));
        return high + low;
    }

    const SequenceHeader _header;
    std::int64_t _previousHigh = 0;
    std::int64_t _previousLow = 0;
};

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, int size = 4)
{
    std::uint32_t value = 0;
    for (int index = 0; index < size; ++index)
        value = value << 8 | std::uint8_t(bytes.at(at + index));
    return value;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size = 4)
{
    // Writes from the last byte backwards; bits of `value` beyond `size` bytes are dropped.
    for (int index = size - 1; index >= 0; --index, value >>= 8)
        bytes.at(at + index) = char(value & 0xff);
}

/// Where each box's children begin, from its start, for the boxes on the way to the header.
std::size_t childrenOffsetOf(std::string_view type)
{
    // 8 bytes of size and type, 4 of version and flags, and 4 for the number of entries.
    if (type == "stsd")
        return 16;
    if (type == "avc1")
        return 8 + 78;
    // 0 stops the descent: such a box changes its own size, but nothing inside it is touched.
    return type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl" ? 8 : 0;
}

/// Grows or shrinks by `change` every box from `from` to `end` that holds `place`.
void resizeBoxesAround(std::string& bytes, std::size_t from, std::size_t end, std::size_t place, int change)
{
    while (from + 8 <= end) {
        std::uint32_t size = bigEndian(bytes, from);
        std::string type = bytes.substr(from + 4, 4);
        // This also refuses the special sizes 0 and 1, for a box that runs to the end of the file
        // and for one with a 64-bit size.
        if (size < 8 || from + size > end)
            refuse("a box runs past its parent");
        if (place >= from && place < from + size) {
            // Media data behind the movie box would move with the change, and the chunk offsets
            // that point to it would be wrong.
            if (type == "moov" && bytes.find("mdat", from) != std::string::npos)
                refuse("the movie box comes before the media data");
            // The descent still uses the old `size` as its bound, since the bytes themselves
            // haven't moved yet. A negative `change` works too, as the unsigned sum wraps: 100 and
            // -3 give 97.
            putBigEndian(bytes, from, size + change);
            if (std::size_t offset = childrenOffsetOf(type))
                resizeBoxesAround(bytes, from + offset, from + size, place, change);
            return;
        }
        from += size;
    }
}

} // namespace

// Works on its own copy, so a refusal halfway leaves the caller's data as it was.
std::string withoutReorderingLimits(std::string movieFile)
{
    // This is the place of the type, four bytes into the box. The search goes by bytes and could
    // match inside the media data by chance, so a second match is refused.
    const std::size_t box = movieFile.find("avcC");
    if (box == std::string::npos || box < 4 || movieFile.find("avcC", box + 1) != std::string::npos)
        refuse("there isn't one configuration box");
    // The box's version, profile, compatibility and level, then the length size and the count of headers.
    const int lengthSize = (movieFile.at(box + 4 + 4) & 3) + 1;
    const std::size_t count = box + 4 + 5;
    if ((movieFile.at(count) & 31) != 1)
        refuse("there isn't one sequence header");
    const std::size_t length = bigEndian(movieFile, count + 1, 2);
    // Points into `movieFile`, so it must not be used after the `replace` below. The halver writes
    // in place and doesn't disturb it.
    const std::string_view unit = std::string_view(movieFile).substr(count + 3, length);
    std::vector<bool> bits = payloadBits(unit);
    BitReader reader(bits);
    const SequenceHeader header = sequenceHeaderOf(reader);
    if (header.orderBits == 0)
        refuse("its slices don't count pictures");

    const std::size_t media = movieFile.find("mdat");
    if (media < 4 || media == std::string::npos || bigEndian(movieFile, media - 4) < 8)
        refuse("there is no media data of a known size");
    const std::size_t end = media - 4 + bigEndian(movieFile, media - 4);
    OrderCountHalver halver(header);
    // Takes the media data for units back to back, each behind its length; samples of another kind
    // in between would be misread as lengths.
    for (std::size_t at = media + 4; at + lengthSize <= end;) {
        const std::size_t size = bigEndian(movieFile, at, lengthSize);
        if (size == 0 || at + lengthSize + size > end)
            refuse("a unit runs past the media data");
        halver.rewrite(std::span(movieFile).subspan(at + lengthSize, size));
        at += lengthSize + size;
    }

    const std::string rewritten = withoutLimits(unit, header);
    // The boxes are resized first, while their sizes still agree with what they hold.
    resizeBoxesAround(movieFile, 0, movieFile.size(), box, int(rewritten.size()) - int(length));
    // `count` lies before the replaced bytes, so it still leads to the two-byte length that is
    // updated next.
    movieFile.replace(count + 3, length, rewritten);
    putBigEndian(movieFile, count + 1, std::uint32_t(rewritten.size()), 2);
    return movieFile;
}

// The source clip stays as it is; the changed copy goes to `path`.
void writeClipOfUnstatedReordering(const std::string& path)
{
    // The B-frame makes the pictures' decoding order differ from their display order, without
    // which there would be no reordering to leave unstated.
    const ClipRecipe recipe {.container = "mov", .bFrames = 1, .audioCodec = ""};
    std::string bytes = withoutReorderingLimits(std::string(contentsOfFile(clip(recipe))->text()));
    if (!writeFile(path, Data::copying(std::string_view(bytes)).bytes()))
        throw std::runtime_error("can't write " + path);
}

} // namespace lumavex::test
