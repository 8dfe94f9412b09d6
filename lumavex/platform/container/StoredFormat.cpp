/*
 * Chooses the description that a format is stored with, and takes stream framing off its samples
 * to match. A format that brings its own description keeps it, and its samples pass unchanged. For
 * any other, the constructor settles the framing from the codec, the configuration and the first
 * sample, then asks `standardDescription`, and falls back on a box written here. `stored` goes by
 * that framing for each later sample, so description and samples must come from the same object.
 */
#include <lumavex/platform/container/StoredFormat.h>

#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/SampleDescription.h>
#include <lumavex/platform/container/StandardDescription.h>
#include <lumavex/platform/media/Codecs.h>

namespace lumavex {
namespace {

constexpr std::string_view startCode {"\0\0\1", 3};

bool beginsWithStartCode(std::string_view bytes)
{
    std::size_t zeros = bytes.find_first_not_of('\0');
    // Any run of two or more zeros before the 1 will do. Bytes that are all zero, or none, give
    // `npos`, which passes the first test and must be caught before the index is used.
    return zeros >= 2 && zeros != std::string_view::npos && bytes[zeros] == 1;
}

/// Each unit after its length instead of after a start code.
Data withLengths(std::string_view bytes)
{
    // For example, 0 0 0 1 65 88 0 0 1 41 9A becomes length 2, 65 88, length 2, 41 9A. Bytes
    // before the first start code are dropped.
    ByteWriter writer;
    for (std::size_t at = bytes.find(startCode); at != std::string_view::npos;) {
        std::size_t start = at + startCode.size();
        at = bytes.find(startCode, start);
        std::string_view unit = bytes.substr(start, at - start);
        // Zeros at the end belong to a longer start code that follows, or are padding; a unit
        // itself never ends in one. A unit of zeros alone becomes empty and is skipped.
        unit = unit.substr(0, unit.find_last_not_of('\0') + 1);
        if (!unit.empty()) {
            writer.u32(unit.size());
            writer.text(unit);
        }
    }
    return writer.take();
}

/// The size of the ADTS header that an AAC packet begins with; 0 if none.
std::size_t soundHeaderSize(const Data& packet)
{
    // The mask passes over the version bit and the checksum bit, so F0, F1, F8 and F9 all match as
    // second byte.
    if (packet.size() < 7 || packet[0] != 0xFF || (packet[1] & 0xF6) != 0xF0)
        return 0;
    bool hasChecksum = !(packet[1] & 1);
    return hasChecksum ? 9 : 7;
}

// Needs a packet for which `soundHeaderSize` isn't 0. Third and fourth bytes of 50 80 give object
// type 2, rate index 4 and 2 channels, packed as 0x1210.
Data configurationFromSoundHeader(const Data& packet)
{
    unsigned objectType = (packet[2] >> 6) + 1;
    unsigned rateIndex = packet[2] >> 2 & 15;
    unsigned channels = (packet[2] & 1) << 2 | packet[3] >> 6;
    ByteWriter writer;
    writer.u16(objectType << 11 | rateIndex << 7 | channels << 3);
    return writer.take();
}

void writeVideoFields(BoxWriter& writer, const TLFormatDescription::Video& video)
{
    constexpr double dotsPerInch = 72;
    writer.zeros(16);
    writer.u16(video.width);
    writer.u16(video.height);
    writer.u32(toFixed(dotsPerInch));
    writer.u32(toFixed(dotsPerInch));
    writer.zeros(4);
    writer.u16(1); // frames in a sample
    writer.zeros(32); // name
    writer.u16(video.depth);
    writer.u16(UINT16_MAX); // no colour table
    writer.box("pasp", [&] {
        writer.u32(video.traits.pixelAspectRatio.horizontalSpacing);
        writer.u32(video.traits.pixelAspectRatio.verticalSpacing);
    });
}

void writeSoundFields(BoxWriter& writer, const AudioStreamBasicDescription& stream)
{
    writer.zeros(8);
    writer.u16(stream.mChannelsPerFrame);
    writer.u16(stream.mBitsPerChannel);
    writer.zeros(4);
    // A rate too high for the field is left to the media's time scale.
    writer.u16(stream.mSampleRate <= UINT16_MAX ? saturatingCast<std::uint16_t>(stream.mSampleRate) : 0);
    // The rate is 16.16 fixed point, and this is its fraction.
    writer.u16(0);
}

Tetrakind tagFor(const TLFormatDescription& format)
{
    if (format.mediaSubType)
        return format.mediaSubType;
    if (format.codec != "rawvideo")
        return fourCC(untaggedCodecBox);
    // Raw pictures without a tag are bitmaps from an AVI file, which may be stored either way up.
    bool isBottomUp = format.configuration.text().find("BottomUp") != std::string_view::npos;
    // With no "BottomUp" in the configuration, a depth of 16 gives `WRAW`, 24 gives `24BG` and 32
    // gives `BGRA`.
    return fourCC(isBottomUp || format.video.depth < 24 ? "WRAW" : format.video.depth == 24 ? "24BG" : "BGRA");
}

/// For text, and for codecs that have no standard description; those it names in a box of our own.
Data plainDescription(const TLFormatDescription& format)
{
    BoxWriter writer;
    writer.box(tagFor(format), [&] {
        writer.zeros(commonDescriptionFields);
        if (format.mediaType == kTLMediaType_Video)
            writeVideoFields(writer, format.video);
        else if (format.mediaType == kTLMediaType_Audio)
            writeSoundFields(writer, format.audio.stream);
        else
            return writer.bytes(format.configuration.bytes());
        if (!format.configuration.empty())
            writer.leaf(fourCC("glbl"), format.configuration.bytes());
        // Video gets the same fields as sound, so the box has one layout. The name has no length
        // before it and comes last, running to the end of the box.
        writer.box(untaggedCodecBox, [&] {
            writer.u32(format.audio.bitRate);
            writer.u32(format.audio.stream.mBytesPerPacket);
            writer.u32(format.audio.stream.mBitsPerChannel);
            writer.text(codecOf(format));
        });
    });
    return writer.take();
}

} // namespace

StoredFormat::StoredFormat(const TLFormatDescription& format, const Data& firstSample, MovieFileType type)
    : _description(format.sampleDescription)
{
    // The framing stays `None`, so `stored` hands back every sample as it is.
    if (!_description.empty())
        return;
    TLFormatDescription complete = format;
    std::string codec = codecOf(format);
    // A configuration that doesn't begin with a start code means that the samples are taken to
    // have lengths already.
    if ((codec == "h264" || codec == "hevc")
        && (format.configuration.empty() || beginsWithStartCode(format.configuration.text()))) {
        _framing = Framing::StartCodes;
    } else if (codec == "aac" && soundHeaderSize(firstSample) > 0) {
        _framing = Framing::SoundHeaders;
        complete.configuration = configurationFromSoundHeader(firstSample);
    }
    // `stored` depends on the framing set above. AAC goes in without its header, to match the
    // configuration made from it; start codes stay, as the muxer finds the parameter sets by them.
    auto standard
        = standardDescription(complete, _framing == Framing::SoundHeaders ? stored(firstSample) : firstSample, type);
    _description = standard ? *standard : plainDescription(complete);
}

Data StoredFormat::stored(const Data& sample) const
{
    // Looked at sample by sample: one without a start code passes unchanged, and sound headers may
    // be 7 bytes in one packet and 9 or none in the next.
    if (_framing == Framing::StartCodes && beginsWithStartCode(sample.text()))
        return withLengths(sample.text());
    return _framing == Framing::SoundHeaders ? sample.slice(soundHeaderSize(sample)) : sample;
}

} // namespace lumavex
