#include <lumavex/platform/oxil/Line21Decoder.h>
#include <lumavex/platform/oxil/OxilSubtitleSample.h>
#include <lumavex/platform/oxil/OxilTimedMetadata.h>

namespace lumavex {
namespace {

/// The first byte says how many of the others are the format's; the rest are the sample.
void decode(const Data& input)
{
    std::size_t formatSize = input.empty() ? 0 : input[0];
    TLFormatDescription format {.mediaSubType = fourCC("tx3g"), .configuration = input.slice(1, formatSize)};
    Data sample = input.slice(1 + formatSize);

    std::ignore = OxilSubtitleSample::decode(format, sample.bytes());
    format.mediaSubType = fourCC("mebx");
    std::ignore = OxilTimedMetadataValues(format, sample);
    Line21Decoder([](OxilCaptionCommand, const OxilCaptionCommandData&) { }).decodeSample(sample.bytes());
}

} // namespace

} // namespace lumavex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    lumavex::decode(lumavex::Data::copying(bytes, size));
    return 0;
}
