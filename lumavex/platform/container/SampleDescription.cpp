#include <lumavex/platform/container/SampleDescription.h>

#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/Palette.h>
#include <lumavex/platform/container/StoredText.h>
#include <lumavex/platform/media/FFmpeg.h>

#include <bit>

namespace lumavex {
namespace {

constexpr std::uint32_t integer = kAudioFormatFlagIsSignedInteger;
constexpr std::uint32_t real = kAudioFormatFlagIsFloat;
constexpr std::uint32_t bigEndian = kAudioFormatFlagIsBigEndian;
constexpr std::uint32_t mostChannels = 512;

struct LinearTag {
    std::string_view tag;
    /// 0 where the description's own field counts.
    std::uint32_t bits;
    std::uint32_t flags;
};
constexpr LinearTag linearTags[]
    = {{"twos", 0, integer | bigEndian}, {"NONE", 0, integer | bigEndian}, {"sowt", 0, integer}, {"raw ", 0, 0},
        {"in24", 24, integer | bigEndian}, {"in32", 32, integer | bigEndian}, {"fl32", 32, real | bigEndian},
        {"fl64", 64, real | bigEndian}, {"ipcm", 0, integer | bigEndian}, {"fpcm", 0, real | bigEndian}};

/// Old codecs whose descriptions needn't state their packets. The bytes are for each channel.
constexpr std::pair<std::string_view, SoundPacking> fixedPackets[]
    = {{"ulaw", {1, 1}}, {"alaw", {1, 1}}, {"ima4", {64, 34}}, {"MAC3", {6, 2}}, {"MAC6", {6, 1}}, {"agsm", {160, 33}}};

using NumberedCodec = std::pair<std::uint32_t, std::string_view>;
/// Tags that are "ms" and a WAVE format number.
constexpr NumberedCodec waveCodecs[] = {{0x6D730002, "adpcm_ms"}, {0x6D730011, "adpcm_ima_wav"}, {0x6D730031, "gsm_ms"},
    {0x6D730050, "mp2"}, {0x6D730055, "mp3"}, {0x6D732000, "ac3"}};
/// The object types of an elementary stream descriptor.
constexpr NumberedCodec objectTypes[] = {{0x20, "mpeg4"}, {0x21, "h264"}, {0x23, "hevc"}, {0x40, "aac"},
    {0x60, "mpeg2video"}, {0x61, "mpeg2video"}, {0x62, "mpeg2video"}, {0x63, "mpeg2video"}, {0x64, "mpeg2video"},
    {0x65, "mpeg2video"}, {0x66, "aac"}, {0x67, "aac"}, {0x68, "aac"}, {0x69, "mp3"}, {0x6A, "mpeg1video"},
    {0x6B, "mp3"}, {0x6C, "mjpeg"}, {0x6D, "png"}, {0x6E, "jpeg2000"}, {0xA3, "vc1"}, {0xA4, "dirac"}, {0xA5, "ac3"},
    {0xA6, "eac3"}, {0xA9, "dts"}, {0xAD, "opus"}, {0xB1, "vp9"}, {0xC1, "flac"}, {0xDD, "vorbis"}, {0xE1, "qcelp"}};

std::string codecNumbered(std::span<const NumberedCodec> codecs, std::uint32_t number)
{
    auto found = std::ranges::find(codecs, number, &NumberedCodec::first);
    return std::string(found == codecs.end() ? "" : found->second);
}

/// Length fields of a description that claim more bytes than hold them, each with what it is cut to.
/// A copy of a damaged description then says no more than it has, which readers that take lengths at
/// their word need; the lengths keep their places and sizes.
class LengthFits {
public:
    /// Of the contents of a description, whose copy has a header of its own before them.
    explicit LengthFits(Bytes contents)
        : _contents(contents)
    {
    }

    /// A field of 7-bit groups, the high bit set on all but the last.
    void fit(Bytes field, std::size_t length)
    {
        std::vector<std::uint8_t> groups(field.size());
        for (std::size_t at = groups.size(); at-- > 0; length >>= 7)
            groups[at] = std::uint8_t((length & 0x7F) | (at + 1 < groups.size() ? 0x80 : 0));
        _fits.emplace_back(std::size_t(field.data() - _contents.data()), std::move(groups));
    }

    [[nodiscard]] Data applied(const Data& copy) const
    {
        if (_fits.empty())
            return copy;
        std::vector<std::uint8_t> bytes(copy.bytes().begin(), copy.bytes().end());
        const std::size_t header = BoxHeader::parse(copy.bytes())->headerSize;
        for (const auto& [offset, groups] : _fits) {
            if (header + offset + groups.size() <= bytes.size())
                std::ranges::copy(groups, bytes.begin() + std::ptrdiff_t(header + offset));
        }
        return Data(std::move(bytes));
    }

private:
    Bytes _contents;
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> _fits;
};

/// The contents of the descriptor that comes next, if it has that tag.
Bytes descriptor(ByteReader& reader, std::uint8_t tag, LengthFits& fits)
{
    if (reader.u8() != tag)
        return {};
    const Bytes field = reader.rest();
    std::size_t length = 0;
    int count = 0;
    for (int byte = 0x80; count < 4 && (byte & 0x80); ++count) {
        byte = reader.u8();
        length = length << 7 | (byte & 0x7F);
    }
    if (length > reader.remaining() && !reader.failed())
        fits.fit(field.first(count), reader.remaining());
    return reader.bytes(std::min(length, reader.remaining()));
}

void readStreamDescriptor(const Box& esds, TLFormatDescription& format, LengthFits& fits)
{
    enum { streamTag = 3, decoderTag = 4, decoderSpecificTag = 5 };
    enum { hasDependency = 0x80, hasURL = 0x40, hasClockStream = 0x20 };
    auto fields = esds.fields();
    ByteReader stream(descriptor(fields, streamTag, fits));
    stream.skip(2);
    std::uint8_t flags = stream.u8();
    stream.skip(flags & hasDependency ? 2 : 0);
    stream.skip(flags & hasURL ? stream.u8() : 0);
    stream.skip(flags & hasClockStream ? 2 : 0);

    ByteReader decoder(descriptor(stream, decoderTag, fits));
    format.codec = codecNumbered(objectTypes, decoder.u8());
    decoder.skip(12);
    format.configuration = Data::copying(descriptor(decoder, decoderSpecificTag, fits));
}

void readUntaggedCodec(const Box& box, TLFormatDescription& format)
{
    ByteReader fields(box.contents());
    format.audio.bitRate = fields.u32();
    format.audio.stream.mBytesPerPacket = fields.u32();
    format.audio.stream.mBitsPerChannel = fields.u32();
    format.codec = terminated(asText(fields.rest()));
}

/// The boxes that video and sound have in common.
void readCodecBoxes(Bytes boxes, TLFormatDescription& format, LengthFits& fits)
{
    for (const Box& box : Box::sequence(boxes)) {
        if (box.is("avcC") || box.is("hvcC") || box.is("av1C") || box.is("glbl"))
            format.configuration = Data::copying(box.contents());
        else if (box.is("esds"))
            readStreamDescriptor(box, format, fits);
        else if (box.is("alac") || box.is("SMI "))
            format.configuration = box.copy();
        else if (box.is(untaggedCodecBox))
            readUntaggedCodec(box, format);
    }
}

std::optional<DWRect> cleanAperture(const Box& clap, DWSize picture)
{
    ByteReader fields(clap.contents());
    auto fraction = [&] {
        double numerator = fields.i32();
        return numerator / std::max(fields.u32(), 1u);
    };
    DWSize size {fraction(), fraction()};
    DWPoint offCentre {fraction(), fraction()};
    DWPoint centred {(picture.width - size.width) / 2, (picture.height - size.height) / 2};
    DWRect rect = DWRect(centred + offCentre, size).intersection({{}, picture});
    return rect.isEmpty() ? std::nullopt : std::optional(rect);
}

PictureTraits pictureTraits(Bytes boxes, DWSize picture)
{
    PictureTraits traits;
    for (const Box& box : Box::sequence(boxes)) {
        ByteReader fields(box.contents());
        if (box.is("pasp")) {
            traits.pixelAspectRatio = {fields.u32(), fields.u32()};
        } else if (box.is("fiel")) {
            traits.fieldCount = std::min<int>(fields.u8(), 2);
        } else if (box.is("clap")) {
            traits.cleanAperture = cleanAperture(box, picture);
        } else if (box.is("colr")) {
            if (std::string_view kind = fields.text(4); kind == "nclx" || kind == "nclc")
                traits.color = {fields.u16(), fields.u16(), fields.u16(), (fields.u8() & 0x80) != 0};
        }
    }
    return traits;
}

/// Answers the boxes that follow the fields.
Bytes readVideo(ByteReader fields, TLFormatDescription& format, LengthFits& fits)
{
    constexpr std::size_t nameFieldSize = 31;
    fields.skip(16);
    format.video.width = fields.u16();
    format.video.height = fields.u16();
    fields.skip(14);
    std::size_t nameLength = fields.u8();
    format.formatName = textFromStoredBytes(fields.text(nameFieldSize).substr(0, nameLength));
    format.video.depth = fields.u16();
    format.video.palette = readPalette(format.video.depth, fields);
    format.video.traits = pictureTraits(fields.rest(), format.encodedSize());
    readCodecBoxes(fields.rest(), format, fits);
    return fields.rest();
}

/// Reads up to the boxes that follow.
AudioStreamBasicDescription readSoundFields(ByteReader& fields)
{
    AudioStreamBasicDescription stream;
    int version = fields.u16();
    fields.skip(6);
    stream.mChannelsPerFrame = fields.u16();
    stream.mBitsPerChannel = fields.u16();
    fields.skip(4);
    stream.mSampleRate = fromFixed(fields.u32());
    // ISO's version 1 has no more fields, and must be followed by this box.
    if (version == 1 && !Box::find(fields.rest(), "srat")) {
        stream.mFramesPerPacket = fields.u32();
        fields.skip(4);
        stream.mBytesPerPacket = fields.u32();
        fields.skip(4);
    } else if (version == 2) {
        fields.skip(4);
        stream.mSampleRate = std::bit_cast<double>(fields.u64());
        stream.mChannelsPerFrame = fields.u32();
        fields.skip(4);
        stream.mBitsPerChannel = fields.u32();
        stream.mFormatFlags = fields.u32();
        stream.mBytesPerPacket = fields.u32();
        stream.mFramesPerPacket = fields.u32();
    }
    return stream;
}

/// The decoder takes the header of an Ogg stream, which has the box's fields in the other byte order.
Data opusHeader(const Box& dOps)
{
    ByteReader fields(dOps.contentsAfter(1));
    ByteWriter header;
    header.text("OpusHead");
    header.u8(1);
    header.u8(fields.u8());
    header.u16(__builtin_bswap16(fields.u16()));
    header.u32(__builtin_bswap32(fields.u32()));
    header.u16(__builtin_bswap16(fields.u16()));
    header.bytes(fields.rest());
    return header.take();
}

/// ISO files often claim two channels whatever they have; the codec's own set-up knows better.
void readCodecLayout(Bytes boxes, TLFormatDescription& format)
{
    constexpr std::uint32_t channelsByAC3Mode[] = {2, 1, 2, 3, 3, 4, 4, 5};
    AudioStreamBasicDescription& stream = format.audio.stream;
    auto takeAC3Mode
        = [&](std::uint32_t bits) { stream.mChannelsPerFrame = channelsByAC3Mode[bits >> 1 & 7] + (bits & 1); };

    if (format.codec == "aac") {
        constexpr std::uint32_t lowComplexity = 2;
        std::uint32_t bits = ByteReader(format.configuration.bytes()).u16();
        if (std::uint32_t channels = bits >> 3 & 15; bits >> 11 == lowComplexity && channels >= 1 && channels <= 7)
            stream.mChannelsPerFrame = channels == 7 ? 8 : channels;
        stream.mFormatID = kAudioFormatAAC;
        stream.mFramesPerPacket = stream.mFramesPerPacket ? stream.mFramesPerPacket : 1024;
    } else if (format.mediaSubType == fourCC("mp4a") && !format.codec.empty()) {
        // The entry's object type says what it holds, such as MP3 or DTS, and the sound is named for that.
        if (Tetrakind tag = movieFileTagOf(codecIDOf(format)))
            stream.mFormatID = tag;
    } else if (Box dOps = Box::find(boxes, "dOps")) {
        format.configuration = opusHeader(dOps);
        stream.mChannelsPerFrame = ByteReader(dOps.contentsAfter(1)).u8();
    } else if (Box dfLa = Box::find(boxes, "dfLa")) {
        constexpr std::size_t streamInfoSize = 34;
        format.configuration = Data::copying(dfLa.contentsAfter(8)).slice(0, streamInfoSize);
    } else if (format.mediaSubType == fourCC("samr") || format.mediaSubType == fourCC("sawb")) {
        // Adaptive multi-rate speech is mono at a rate of its own, whatever the entry's fields say: they
        // are placeholders, often two channels at the media's clock of 50 ticks a second. The decoder
        // would take two channels for two frames side by side in each sample.
        stream.mSampleRate = format.mediaSubType == fourCC("sawb") ? 16000 : 8000;
        stream.mChannelsPerFrame = 1;
    } else if (Box dac3 = Box::find(boxes, "dac3")) {
        takeAC3Mode(ByteReader(dac3.contentsAfter(1)).u8() >> 2);
    } else if (Box dec3 = Box::find(boxes, "dec3")) {
        takeAC3Mode(ByteReader(dec3.contentsAfter(3)).u8());
    }
}

void readPacketLayout(Bytes boxes, Bytes waveBoxes, TLFormatDescription& format)
{
    AudioStreamBasicDescription& stream = format.audio.stream;
    auto becomeLinear = [&](std::uint32_t bits, std::uint32_t flags) {
        stream = AudioStreamBasicDescription::linearPCM(
            stream.mSampleRate, stream.mChannelsPerFrame, std::min(bits, 64u), flags);
    };
    auto hasTag = [&](std::string_view tag) { return fourCC(tag) == format.mediaSubType; };

    if (auto linear = std::ranges::find_if(linearTags, hasTag, &LinearTag::tag); linear != std::end(linearTags)) {
        std::uint32_t bits = linear->bits ? linear->bits : stream.mBitsPerChannel;
        bool isLittleEndian = ByteReader(Box::find(waveBoxes, "enda").contents()).u16() != 0;
        if (Box pcmC = Box::find(boxes, "pcmC")) {
            auto fields = pcmC.fields();
            isLittleEndian = fields.u8() & 1;
            bits = fields.u8();
        }
        std::uint32_t flags = hasTag("raw ") && bits > 8 ? integer | bigEndian : linear->flags;
        becomeLinear(bits, isLittleEndian ? flags & ~bigEndian : flags);
    } else if (hasTag("lpcm")) {
        becomeLinear(stream.mBitsPerChannel, stream.mFormatFlags & (integer | real | bigEndian));
    }
    for (auto [tag, packet] : fixedPackets) {
        if (hasTag(tag)) {
            stream.mFramesPerPacket = packet.frames;
            stream.mBytesPerPacket = packet.bytes * stream.mChannelsPerFrame;
        }
    }
}

/// Answers the boxes that follow the fields.
Bytes readSound(ByteReader fields, std::int32_t timescale, TLFormatDescription& format, LengthFits& fits)
{
    AudioStreamBasicDescription& stream = format.audio.stream = readSoundFields(fields);
    stream.mFormatID = format.mediaSubType;
    if (!(stream.mSampleRate > 1 && stream.mSampleRate < INT32_MAX))
        stream.mSampleRate = timescale;
    stream.mChannelsPerFrame = std::min(stream.mChannelsPerFrame, mostChannels);

    Bytes boxes = fields.rest();
    Bytes waveBoxes = Box::find(boxes, "wave").contents();
    format.codec = codecNumbered(waveCodecs, format.mediaSubType);
    if (format.codec.starts_with("adpcm"))
        stream.mBitsPerChannel = 4;
    if (format.mediaSubType == fourCC("QDM2") || format.mediaSubType == fourCC("QDMC"))
        format.configuration = Data::copying(waveBoxes);
    readCodecBoxes(waveBoxes, format, fits);
    readCodecBoxes(boxes, format, fits);
    readCodecLayout(boxes, format);
    readPacketLayout(boxes, waveBoxes, format);

    auto layout = AudioChannelLayout::fromBytes(
        Box::find(boxes, "chan").contentsAfter(4), AudioChannelLayout::ByteOrder::BigEndian);
    bool layoutFits = layout && layout->channelCount() == stream.mChannelsPerFrame;
    format.audio.layout = layoutFits ? *layout : AudioChannelLayout::standard(stream.mChannelsPerFrame);
    return boxes;
}

struct BoxRun {
    /// Of the boxes that end within the bytes, from their start.
    std::size_t length = 0;
    /// Whether nothing follows them but a few bytes, too few to be a box.
    bool isWhole = true;
};

/// A box that claims less than its own header, or more than follows it, would lead a reader astray, or past the
/// description and into whatever comes next; a copy ends before it.
BoxRun wholeBoxes(Bytes boxes)
{
    std::size_t length = 0;
    while (boxes.size() - length >= BoxHeader::shortest) {
        auto header = BoxHeader::parse(boxes.subspan(length));
        if (!header || (header->size != UINT64_MAX && header->size > boxes.size() - length))
            return {length, false};
        if (header->size == UINT64_MAX)
            break;
        length += std::size_t(header->size);
    }
    return {boxes.size(), true};
}

/// The boxes that follow the fields of a picture's or a sound's description.
Bytes boxesOf(const Box& entry, Tetrakind mediaType)
{
    TLFormatDescription read {.mediaType = mediaType, .mediaSubType = entry.type()};
    ByteReader fields(entry.contentsAfter(commonDescriptionFields));
    LengthFits fits(entry.contents());
    if (mediaType == kTLMediaType_Video)
        return readVideo(fields, read, fits);
    return mediaType == kTLMediaType_Audio ? readSound(fields, 1, read, fits) : Bytes();
}

} // namespace

TLFormatDescription parseSampleDescription(const Box& entry, Tetrakind mediaType, std::int32_t timescale)
{
    TLFormatDescription format {
        .mediaType = mediaType, .mediaSubType = entry.type(), .sampleDescription = entry.copy()};
    ByteReader fields(entry.contentsAfter(commonDescriptionFields));
    LengthFits fits(entry.contents());
    Bytes boxes;
    if (mediaType == kTLMediaType_Video)
        boxes = readVideo(fields, format, fits);
    else if (mediaType == kTLMediaType_Audio)
        boxes = readSound(fields, timescale, format, fits);
    else
        format.configuration = Data::copying(fields.rest());
    // What a damaged file cut short is lost, and the rest can still be copied. A box that runs past the end of a
    // whole description is damage of another kind, which no copy can mend.
    if (std::size_t cut = boxes.size() - wholeBoxes(boxes).length; cut && entry.isCutShort()) {
        BoxWriter writer;
        writer.leaf(entry.type(), entry.contents().first(entry.contents().size() - cut));
        format.sampleDescription = writer.take();
    }
    format.sampleDescription = fits.applied(format.sampleDescription);
    return format;
}

bool holdsItsFields(const TLFormatDescription& format)
{
    // After the common fields: a picture's size, resolution, name and depth; a sound's channels, bits and rate.
    constexpr std::size_t pictureFields = 70, soundFields = 20;
    const Data& entry = format.sampleDescription;
    std::size_t fields = format.mediaType == kTLMediaType_Video ? pictureFields
        : format.mediaType == kTLMediaType_Audio                ? soundFields
                                                                : 0;
    if (fields == 0)
        return true;
    // A track whose table lost its one entry has nothing at all to say what its samples are.
    if (format.mediaSubType == 0 && format.codec.empty())
        return false;
    if (entry.empty())
        return true;
    auto header = BoxHeader::parse(entry.bytes());
    return header && entry.size() >= header->headerSize + commonDescriptionFields + fields
        && wholeBoxes(boxesOf(Box::first(entry.bytes()), format.mediaType)).isWhole;
}

std::optional<SoundPacking> SoundPacking::of(const TLFormatDescription& format)
{
    const AudioStreamBasicDescription& stream = format.audio.stream;
    if (format.mediaType != kTLMediaType_Audio || stream.mChannelsPerFrame == 0)
        return std::nullopt;
    if (format.mediaSubType == fourCC("ulaw") || format.mediaSubType == fourCC("alaw"))
        return SoundPacking {1, stream.mChannelsPerFrame};

    constexpr std::size_t compressionField = 28;
    constexpr std::int16_t variableCompression = -2;
    const Data& entry = format.sampleDescription;
    bool isFixed = stream.mFormatID == kAudioFormatLinearPCM
        || (!entry.empty() && ByteReader(entry.slice(compressionField).bytes()).i16() != variableCompression);
    if (!isFixed || stream.mFramesPerPacket == 0 || stream.mBytesPerPacket == 0)
        return std::nullopt;
    return SoundPacking {stream.mFramesPerPacket, stream.mBytesPerPacket};
}

} // namespace lumavex
