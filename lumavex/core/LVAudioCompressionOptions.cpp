/*
 * Builds sound options from a preset's binary entries, and compares and describes them. The
 * factory decodes the entries and the constructor stores them in const members.
 * LVCompressionOptions calls the factory for sound presets and sets the identifier afterwards,
 * which the localized summary needs.
 */
#include <lumavex/core/LVAudioCompressionOptions.h>

#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/media/Codecs.h>

#include <bit>

namespace lumavex {
namespace {

/// From big-endian fields; those that are missing are zero.
AudioStreamBasicDescription streamFromBytes(Bytes bytes)
{
    ByteReader in(bytes);
    // Braces evaluate from left to right, so the reads follow the field order: 8 bytes for the
    // rate, then eight fields of 4, 40 in all.
    return {std::bit_cast<double>(in.u64()), in.u32(), in.u32(), in.u32(), in.u32(), in.u32(), in.u32(), in.u32(),
        in.u32()};
}

} // namespace

LVAudioCompressionOptions::LVAudioCompressionOptions(
    const AudioStreamBasicDescription& stream, std::optional<Data> channelLayout, std::optional<Data> magicCookie)
    : _stream(stream)
    , _channelLayout(std::move(channelLayout))
    , _magicCookie(std::move(magicCookie))
{
}

std::shared_ptr<LVAudioCompressionOptions> LVAudioCompressionOptions::compressionOptionsWithDescription(
    const Dictionary& preset)
{
    auto layout = AudioChannelLayout::fromBytes(
        preset["channelLayout"].dataValue().bytes(), AudioChannelLayout::ByteOrder::BigEndian);
    // The constructor accepts options without a layout, but a preset must have one. The stream
    // isn't checked.
    if (!layout)
        return nullptr;
    return std::make_shared<LVAudioCompressionOptions>(
        streamFromBytes(preset["asbd"].dataValue().bytes()), layout->bytes(), preset["magicCookie"].as<Data>());
}

std::string LVAudioCompressionOptions::mediaType() const { return std::string(LVMediaTypeSound); }

std::string LVAudioCompressionOptions::localizedCompressionOptionsSummary() const
{
    std::string summary = LVCompressionOptions::localizedCompressionOptionsSummary();
    // Falls back from the localized summary to the format's name, and then to its four-character
    // code.
    return summary.empty() ? audioFormatName(_stream).value_or(LVStringForTetrakind(_stream.mFormatID)) : summary;
}

bool LVAudioCompressionOptions::isEqualToCompressionOptions(const LVCompressionOptions& other) const
{
    const auto* audio = dynamic_cast<const LVAudioCompressionOptions*>(&other);
    return audio == this
        || (audio && _stream == audio->_stream && _channelLayout == audio->_channelLayout
            && _magicCookie == audio->_magicCookie);
}

} // namespace lumavex
