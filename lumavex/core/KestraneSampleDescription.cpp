#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/container/StoredFormat.h>

#include <algorithm>
#include <bit>

namespace lumavex {
namespace {

using FieldSizes = std::vector<int>;

/// The sizes of a description's fixed fields, after the header that all have. Negative ones are runs
/// of bytes, which keep their order.
std::optional<FieldSizes> fieldsOf(Tetrakind mediaType, const Data& description)
{
    constexpr std::size_t versionField = 16;
    switch (mediaType) {
    case kTLMediaType_Video:
        return FieldSizes {2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2, -32, 2, 2};
    case kTLMediaType_Text:
        return FieldSizes {4, 4, 2, 2, 2, 2, 2, 2, 2, 4, 2, 2, 2, -2, 2, 2, 2, 2};
    case kTLMediaType_Audio: {
        FieldSizes fields {2, 2, 4, 2, 2, 2, 2, 4};
        if (int version = ByteReader(description.slice(versionField).bytes()).u16(); version == 1)
            fields.insert(fields.end(), {4, 4, 4, 4});
        else if (version == 2)
            fields.insert(fields.end(), {4, 8, 4, 4, 4, 4, 4, 4});
        return fields;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Data> inHostOrder(const Data& description, FieldSizes fields)
{
    fields.insert(fields.begin(), {4, 4, 4, 2, 2}); // The size, the codec, padding and the data reference.
    std::vector<std::uint8_t> bytes(description.begin(), description.end());
    std::span rest = bytes;
    for (int field : fields) {
        std::size_t size = std::abs(field);
        if (size > rest.size())
            return std::nullopt;
        if (field > 0 && std::endian::native == std::endian::little)
            std::ranges::reverse(rest.first(size));
        rest = rest.subspan(size);
    }
    return bytes;
}

} // namespace

std::optional<Data> LVFormatDescription::kestraneSampleDescription() const
{
    if (!_format)
        return std::nullopt;
    // Without a sample to go by, the codec's own set-up boxes would be left out.
    Data blankSample(std::vector<std::uint8_t>(std::clamp(_format->audio.stream.mBytesPerPacket, 1u, 4096u)));
    Data description = StoredFormat(*_format, blankSample, MovieFileType::MOV).description();
    auto fields = fieldsOf(_format->mediaType, description);
    return fields ? inHostOrder(description, *fields) : std::nullopt;
}

} // namespace lumavex
