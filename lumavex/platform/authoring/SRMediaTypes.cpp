/*
 * Converts media types between codes and strings, splits metadata by its forms, and makes and
 * recognizes the buffers that mark spans without media. The functions keep no state.
 * `SRMakeEmptyMediaSampleBuffer` sets the same attachment that `SRSampleBufferIsEmptyMedia` looks
 * for, so the two must change together.
 */
#include <lumavex/platform/authoring/SRMediaTypes.h>

namespace lumavex {

std::string SRMediaTypeFromTetrakind(Tetrakind type)
{
    if (!type)
        return {};
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

Tetrakind SRTetrakindFromMediaType(std::string_view mediaType)
{
    if (mediaType.size() != 4)
        return 0;
    Tetrakind code = 0;
    // The first character lands in the top byte, so "vide" gives 0x76696465. The unsigned cast
    // keeps a character above 127 from spreading its sign bits over the others.
    for (char c : mediaType)
        code = code << 8 | std::uint8_t(c);
    return code;
}

std::vector<std::string> SRMetadataFormatsOf(const Metadata& metadata)
{
    std::vector<std::string> formats;
    if (!metadata.keyed.empty())
        formats.emplace_back(SRMetadataFormatKeyed);
    if (!metadata.tags.empty())
        formats.emplace_back(SRMetadataFormatTags);
    if (!metadata.userData.empty())
        formats.emplace_back(SRMetadataFormatUserData);
    return formats;
}

Metadata SRMetadataOfFormat(const Metadata& metadata, std::string_view format)
{
    // A name that matches none of the forms gives empty metadata.
    Metadata part;
    if (format == SRMetadataFormatKeyed)
        part.keyed = metadata.keyed;
    else if (format == SRMetadataFormatTags)
        part.tags = metadata.tags;
    else if (format == SRMetadataFormatUserData)
        part.userData = metadata.userData;
    return part;
}

TLSampleBuffer SRMakeEmptyMediaSampleBuffer(TLFormatDescriptionRef format, TLTime presentationTime, TLTime duration)
{
    TLSampleBuffer marker;
    marker.format = std::move(format);
    marker.presentationTime = presentationTime;
    marker.decodeTime = kTLTimeInvalid;
    marker.duration = duration;
    marker.sampleCount = 0;
    marker.attachments.set(SRSampleBufferAttachmentEmptyMedia, true);
    return marker;
}

bool SRSampleBufferIsEmptyMedia(const TLSampleBuffer& buffer)
{
    // The kind is checked as well, so a number 1 doesn't count as the mark.
    const Value& flag = buffer.attachments[SRSampleBufferAttachmentEmptyMedia];
    return flag.kind() == Value::Kind::Bool && flag.boolValue();
}

} // namespace lumavex
