/*
 * Checks what format descriptions and sample buffers tell about media and how long they keep its
 * data. The helpers at the top build formats, DV frames and attachments by hand, so that each case
 * differs from its neighbour in a few bytes. A sample buffer wraps such a sample, answers
 * attributes from its attachments or its data, and lets the data go when its use count reaches
 * zero. Pointers it has handed out belong to the buffer, so the tests compare addresses as well as
 * contents. Misuse is reported by exceptions, whose name and reason are compared as text.
 */
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/media/Encoder.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>
#include <tests/support/Frames.h>

#include <gmock/gmock.h>
#include <thread>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TLFormatDescriptionRef shareable(TLFormatDescription format)
{
    return std::make_shared<TLFormatDescription>(std::move(format));
}

// The pixels are narrower than high, 10 to 11, so the 704 clean columns are displayed as 704 × 10
// / 11 = 640, and all 720 as 7200 / 11, about 654.5.
TLFormatDescription widescreenVideo()
{
    return {.mediaType = kTLMediaType_Video,
        .mediaSubType = fourCC("avc1"),
        .video = {720, 480, 24, {.pixelAspectRatio = {10, 11}, .cleanAperture = DWRect(8, 0, 704, 480)}}};
}

TLFormatDescription stereoSound(std::uint32_t flags = 0)
{
    return {.mediaType = kTLMediaType_Audio,
        .mediaSubType = fourCC("sowt"),
        .audio = {AudioStreamBasicDescription::linearPCM(44100, 2, 16, kAudioFormatFlagIsSignedInteger | flags),
            AudioChannelLayout::standard(2)}};
}

// Gives the name and the reason of the exception, or "none" if nothing was thrown. Other kinds of
// exception pass through and fail the test.
std::string complaintOf(const std::function<void()>& misuse)
{
    try {
        misuse();
    } catch (const ZKException& exception) {
        return exception.name() + ' ' + exception.reason();
    }
    return "none";
}

/// Zeros, except at the offsets given.
Data bytesWith(std::size_t size, const std::map<std::size_t, int>& values)
{
    std::vector<std::uint8_t> bytes(size);
    for (auto [offset, value] : values)
        bytes[offset] = std::uint8_t(value);
    return bytes;
}

TLSampleBuffer dvFrame(const std::vector<std::uint8_t>& packs, std::string_view tag = "dvcp")
{
    // Everything but the packs is 0xFF, which means no information in DV. The packs begin at 243,
    // which is three blocks of 80 bytes and the three bytes that open the fourth. They are five
    // bytes long and follow each other; more than 237 bytes of them would run past the frame.
    std::vector<std::uint8_t> frame(480, 0xFF);
    std::ranges::copy(packs, &frame[243]);
    return {shareable({kTLMediaType_Video, fourCC(tag)}), Data(frame)};
}

// Works on its own copy of the sample. The time code is stored as the raw bytes of the structure,
// one hour with the other fields zero apart from the type.
TLSampleBuffer withTimeCode(TLSampleBuffer sample, std::uint32_t type)
{
    SMPTETime timeCode {.mType = type, .mHours = 1};
    sample.attachments.set(kTLIOSampleBufferAttachmentKey_SMPTETime, Data::copying(&timeCode, sizeof timeCode));
    return sample;
}

TLSampleBuffer attached(std::string_view key, Value value) { return {.attachments = {{key, std::move(value)}}}; }

TEST(FormatDescription, AnswersTheAttributesOfItsMediaType)
{
    LVFormatDescription video(shareable(widescreenVideo()));
    EXPECT_EQ(video.mediaType(), LVMediaTypeVideo);
    EXPECT_EQ(video.formatType(), fourCC("avc1"));
    EXPECT_EQ(video.formatDescriptionAttributes(),
        (Dictionary {{"videoEncodedPixelsSize", DWSize {720, 480}},
            {"videoCleanApertureDisplaySize", DWSize {640, 480}},
            {"videoProductionApertureDisplaySize", DWSize {7200.0 / 11, 480}}}));
    EXPECT_EQ(video.valueForKey("videoEncodedPixelsSize"), Value(DWSize {720, 480}));
    // A key that belongs to another media type throws when it is asked for by valueForKey, and
    // isn't answered with null.
    EXPECT_THAT(complaintOf([&] { (void)video.valueForKey("audioMagicCookie"); }), HasSubstr(ZKUnknownKeyException));

    LVFormatDescription sound(shareable(stereoSound()));
    // The type comes from the stream description: the subtype given was sowt, the answer is linear
    // PCM.
    EXPECT_EQ(sound.formatType(), kAudioFormatLinearPCM);
    EXPECT_THAT(
        sound.formatDescriptionAttributes().keys(), ElementsAre("audioChannelLayout", "audioStreamBasicDescription"));
    EXPECT_EQ(AudioChannelLayout::fromBytes(sound.attributeForKey("audioChannelLayout").dataValue().bytes()),
        AudioChannelLayout::standard(2));
    // A media type without a counterpart in this library gives no value.
    EXPECT_EQ(LVFormatDescription(shareable({kTLMediaType_TimeCode})).mediaType(), std::nullopt);
}

TEST(FormatDescription, SummarisesEachKindOfMedia)
{
    // The summary uses what is known and falls back in steps. The display size is added in
    // brackets where it differs from the encoded one, an unknown codec becomes the name of the
    // media type, and a media type that isn't supported becomes the unknown format.
    const std::pair<TLFormatDescription, std::string_view> summaries[] = {
        {widescreenVideo(), "H.264, 720 × 480 (640 × 480)"},
        {{.mediaType = kTLMediaType_Video, .mediaSubType = fourCC("????"), .video = {64, 48}}, "Video, 64 × 48"},
        {stereoSound(), "Linear PCM, 16-bit, 44100 Hz, Stereo"},
        {{kTLMediaType_Audio}, "Sound"},
        {{kTLMediaType_Muxed, fourCC("mp2t")}, "MPEG-2 transport stream"},
        {{kTLMediaType_Muxed}, "Video and sound"},
        {{kTLMediaType_Text}, "Text"},
        {{kTLMediaType_TimeCode}, "Unknown format"},
    };
    for (const auto& [format, summary] : summaries)
        EXPECT_EQ(LVFormatDescription(shareable(format)).localizedFormatSummary(), summary);
}

TEST(FormatDescription, GivesItsSampleDescriptionInHostOrder)
{
    // The type of the last argument sets how many bytes are read, four for 0u and two for short();
    // its value doesn't matter. The bytes are copied because the offsets needn't suit the type's
    // alignment. Nothing is swapped, so a description in file order would fail here on a
    // little-endian machine.
    auto fieldOf = []<class Field>(const Data& description, std::size_t offset, Field field) {
        std::memcpy(&field, description.data() + offset, sizeof field);
        return field;
    };
    // A real encoder is used because the description has to carry its avcC extension, which a
    // format built by hand lacks.
    Data video = LVFormatDescription(VideoEncoder::create({fourCC("avc1"), 160, 96})->format())
                     .kestraneSampleDescription()
                     .value();
    // The first field is the length of the whole description, extensions included.
    EXPECT_EQ(fieldOf(video, 0, 0u), video.size());
    EXPECT_EQ(fieldOf(video, 4, 0u), fourCC("avc1"));
    EXPECT_EQ(fieldOf(video, 34, short()), 96);
    EXPECT_EQ(fieldOf(video, 82, short()), 24);
    EXPECT_THAT(video.text(), HasSubstr("avcC"));

    Data sound = LVFormatDescription(shareable(stereoSound())).kestraneSampleDescription().value();
    EXPECT_EQ(fieldOf(sound, 24, short()), 2);
    // The rate is a fixed-point number with 16 bits of fraction. The u matters: 44100 × 65536
    // doesn't fit a signed int.
    EXPECT_EQ(fieldOf(sound, 32, 0u), 44100u << 16);
    EXPECT_FALSE(LVFormatDescription(shareable({kTLMediaType_Muxed})).kestraneSampleDescription());
}

TEST(FormatDescription, EmptyOnesEqualOnlyEachOther)
{
    auto empty = LVFormatDescription::initEmptyFormatDescriptionWithMediaType;
    LVFormatDescription video(shareable(widescreenVideo()));
    EXPECT_EQ(empty("muxx")->mediaType(), "muxx");
    EXPECT_TRUE(empty("vide")->formatDescriptionAttributes().empty());
    EXPECT_TRUE(empty("vide")->isEqual(*empty("vide")));
    EXPECT_FALSE(empty("vide")->isEqual(*empty("soun")));
    // Having the same media type isn't enough, as one of them has a format and the other has none.
    // Two full descriptions are compared by content, even if they were made separately.
    EXPECT_FALSE(empty("vide")->isEqual(video));
    EXPECT_TRUE(video.isEqual(LVFormatDescription(shareable(widescreenVideo()))));
    EXPECT_FALSE(video.isEqual(LVFormatDescription(shareable(stereoSound()))));
}

TEST(SampleBuffer, GivesItsDataBackWhenTheUseCountReachesZero)
{
    auto pixels = barCodeFrame(7);
    std::weak_ptr held = pixels;
    // Read before the pixels are moved into the buffer. After the move the test has just a weak
    // reference, which can tell when the buffer lets them go.
    const void* address = pixels->baseAddress();
    LVSampleBuffer buffer({.format = shareable(widescreenVideo()),
        .imageBuffer = std::move(pixels),
        .presentationTime = TLTimeMake(3, 30),
        .decodeTime = TLTimeMake(2, 30),
        .duration = TLTimeMake(1, 30),
        .attachments = {{kTLIOSampleBufferAttachmentKey_HostTime, 99}}});
    // A new buffer counts as used once: this makes two, the first decrement makes one and leaves
    // the data in place, and the second one further down makes zero.
    buffer.incrementSampleUseCount();
    buffer.decrementSampleUseCount();
    EXPECT_EQ(buffer.bytesForAllSamples(), address);
    // Four bytes for each of the 160 × 96 pixels.
    EXPECT_EQ(buffer.lengthForAllSamples(), 160 * 96 * 4);
    EXPECT_EQ(buffer.presentationTime(), LVMakeTime(3, 30));
    EXPECT_EQ(buffer.decodeTime(), LVMakeTime(2, 30));

    buffer.decrementSampleUseCount();
    EXPECT_TRUE(held.expired());
    // The times go with the samples; the format and the attachments stay.
    EXPECT_EQ(buffer.numberOfSamples(), 0);
    EXPECT_EQ(buffer.presentationTime(), LVIndefiniteTime);
    EXPECT_EQ(buffer.decodeTime(), LVIndefiniteTime);
    EXPECT_EQ(buffer.duration(), LVIndefiniteTime);
    EXPECT_EQ(buffer.formatDescription()->formatType(), fourCC("avc1"));
    EXPECT_EQ(buffer.valueForKey(LVSampleBufferHostTimeAttribute), Value(99));
    // At zero, asking for the bytes is an error, while the number of samples and the times can
    // still be read.
    EXPECT_THAT(complaintOf([&] { (void)buffer.bytesForAllSamples(); }), HasSubstr("decremented to 0"));
    // Counting up again ends the error but doesn't bring the data back: the answer is now null.
    buffer.incrementSampleUseCount();
    EXPECT_EQ(buffer.bytesForAllSamples(), nullptr);
}

TEST(SampleBuffer, JoinsScatteredDataOnceForAllThreads)
{
    // Two separate pieces have to be joined before one address can be given for them.
    LVSampleBuffer buffer({.data = TLBlockBuffer({Data::copying("scat"), Data::copying("tered")})});
    std::array<const void*, 4> answers {};
    {
        // The threads are joined at the end of this block, so the answers are complete when they
        // are compared. Each thread writes to an element of its own.
        std::vector<std::jthread> readers;
        readers.reserve(answers.size());
        for (const void*& answer : answers)
            readers.emplace_back([&] { answer = buffer.bytesForAllSamples(); });
    }
    // One address for all four shows that the pieces were joined once and that no thread got a
    // copy of its own.
    EXPECT_THAT(answers, testing::Each(answers[0]));
    EXPECT_EQ(Data::copying(answers[0], buffer.lengthForAllSamples()).text(), "scattered");

    // The second buffer is given the planes one by one and keeps the first as their owner. Its
    // bytes must come out in the same order as those of the buffer that is in one piece.
    auto whole = barCodeFrame(5, kPXPixelFormatType_420YpCbCr8Planar);
    LVSampleBuffer planes(
        {.imageBuffer = std::make_shared<PXPixelBuffer>(160, 96, whole->pixelFormat(), whole->planes(), whole)});
    EXPECT_EQ(Data::copying(planes.bytesForAllSamples(), planes.lengthForAllSamples()),
        Data::copying(whole->contiguousBytes()));
}

TEST(SampleBuffer, ListsItsChannelsWithoutACopyUnlessTheyMustBeAligned)
{
    // Starts one byte into its memory, so the sound isn't aligned by chance. Without interleaving,
    // the first four of the eight bytes are the left channel and the last four the right.
    Data bytes = Data::copying("-leftrite").slice(1);
    LVSampleBuffer buffer({shareable(stereoSound(kAudioFormatFlagIsNonInterleaved)), bytes});
    // The second channel points into the original bytes, four further on, so nothing was copied.
    EXPECT_EQ(buffer.audioBufferListWithOptions(0)->mBuffers.at(1).mData.data(), bytes.data() + 4);

    // Two channels four bytes apart can't both begin at a multiple of 16, so this option needs a
    // copy wherever the data lies.
    const auto* aligned = buffer.audioBufferListWithOptions(LVSampleBufferAudioBufferListOptionAssure16ByteAlignment);
    EXPECT_EQ(aligned->mBuffers.at(1).mData.text(), "rite");
    for (const AudioBuffer& channel : aligned->mBuffers)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(channel.mData.data()) % 16, 0);
    // Once made, the aligned list is kept and also given to callers who don't ask for alignment.
    EXPECT_EQ(buffer.audioBufferListWithOptions(0), aligned);

    // Interleaved sound has one buffer that holds both channels.
    EXPECT_EQ(
        LVSampleBuffer({shareable(stereoSound()), bytes}).audioBufferListWithOptions(0)->mBuffers.at(0).mNumberChannels,
        2);
    EXPECT_THAT(complaintOf([] { (void)LVSampleBuffer({shareable(widescreenVideo())}).audioBufferListWithOptions(0); }),
        HasSubstr("*** -[LVSampleBuffer audioBufferListWithOptions:] cannot be used on sample buffers whose"));
}

TEST(SampleBuffer, CopiesPacketDescriptionsOnlyWithinBounds)
{
    LVSampleBuffer buffer(
        {.format = shareable({kTLMediaType_Audio}), .packetDescriptions = {{0, 0, 5}, {5, 0, 6}, {11, 0, 7}}});
    AudioStreamPacketDescription packets[2];
    // Two descriptions from the second on, so the last one copied is the third, which starts at
    // 11.
    ASSERT_TRUE(buffer.getAudioStreamPacketDescriptions(packets, 1, 2));
    EXPECT_EQ(packets[1].mStartOffset, 11);
    // Two from index 2 is one too many for three packets. In the other ranges the sum of start and
    // count wraps round to 1, so a check of the sum alone would let them through.
    for (auto range : {std::pair<std::size_t, std::size_t>(2, 2), {2, SIZE_MAX}, {SIZE_MAX, 2}})
        EXPECT_THAT(complaintOf([&] { buffer.getAudioStreamPacketDescriptions(packets, range.first, range.second); }),
            HasSubstr(ZKRangeException));
    // With no descriptions at all the answer is false, even though the range would be out of
    // bounds.
    EXPECT_FALSE(LVSampleBuffer({shareable(stereoSound())}).getAudioStreamPacketDescriptions(packets, 0, 1));
}

TEST(SampleBuffer, ReadsTheCamerasClock)
{
    // Plain numbers: day 9 at 29, month 3 at 31, year 7 at 32, then frame 6, second 30, minute 20
    // and hour 10 from 34 on. The zone of two hours at 28 is taken off, which turns 10:20:30 into
    // 08:20:30. The hour is the last byte, so all 38 are needed.
    Data hdv1
        = bytesWith(38, {{27, 1}, {33, 1}, {28, 2}, {29, 9}, {31, 3}, {32, 7}, {34, 6}, {35, 30}, {36, 20}, {37, 10}});
    Data hdv2 = bytesWith(68, {{49, 1}, {50, 1}, {59, 1}, {60, 9}, {61, 3}, {63, 8}, {65, 30}, {66, 20}, {67, 10}});
    // Here the digits are decimal, one in each half byte, and 0x98 is 1998. Zone 0x45 is five
    // hours and, by its bit 0x40, another half: 10:20 becomes 04:50. A zone or frame of 0xFF is
    // unknown and leaves its part out, but a date can't do without its day. The tag has to be one
    // of DV for the packs to be read.
    auto dv = [](std::uint8_t zone, std::uint8_t day, std::uint8_t frames, std::string_view tag = "dvcp") {
        return withTimeCode(dvFrame({0x62, zone, day, 0x03, 0x98, 0x63, frames, 0x30, 0x20, 0x10}, tag), 1);
    };
    // The frame number becomes a fraction of a second only if the time code tells the rate: frame
    // 6 of 24 is .25 for type 0, frame 5 of 25 is .2 for type 1. Type 12 gives no fraction.
    const std::pair<TLSampleBuffer, std::string_view> dates[] = {
        {attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, hdv1), "2007-03-09T08:20:30Z"},
        {withTimeCode(attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, hdv1), 0), "2007-03-09T08:20:30.25Z"},
        {withTimeCode(attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, hdv1), 12), "2007-03-09T08:20:30Z"},
        {attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, hdv1.slice(0, 37)), ""},
        {attached(kTLIOSampleBufferAttachmentKey_HDV2_VAUX, hdv2), "2008-03-09T09:20:30Z"},
        {attached(kTLIOSampleBufferAttachmentKey_HDV2_VAUX, hdv2.slice(0, 67)), ""},
        {dv(0x45, 0x09, 0x05), "1998-03-09T04:50:30.2Z"},
        {dv(0xFF, 0x09, 0xFF), "1998-03-09T10:20:30Z"},
        {dv(0x45, 0xFF, 0x05), ""},
        {dv(0x45, 0x09, 0x05, "avc1"), ""},
    };
    for (const auto& [sample, date] : dates)
        EXPECT_EQ(LVSampleBuffer(sample).attributeForKey(LVSampleBufferDateRecordedAttribute),
            Value(ZKDate::fromString(date)))
            << date;
}

TEST(SampleBuffer, TellsWhereASceneBegins)
{
    const Value explicitly = LVSampleBufferExplicitSceneChange;
    // Of the flags, the bit worth 2 decides: 6 contains it and 4 doesn't. In the HDV1 data, byte
    // 19 cancels the start that byte 14 announces. The HDV2 data counts from 70 bytes on. In DV a
    // cleared top bit marks the start of a recording, the one difference between 0x7A and 0xFA.
    const std::pair<TLSampleBuffer, Value> changes[] = {
        {attached(kTLIOSampleBufferAttachmentKey_DiscontinuityFlags, 6),
            LVSampleBufferTimeStampDiscontinuitySceneChange},
        {attached(kTLIOSampleBufferAttachmentKey_DiscontinuityFlags, 4), {}},
        {attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, bytesWith(20, {{14, 1}})), explicitly},
        {attached(kTLIOSampleBufferAttachmentKey_HDV1_PackData, bytesWith(20, {{14, 1}, {19, 1}})), {}},
        {attached(kTLIOSampleBufferAttachmentKey_HDV2_VAUX, bytesWith(70, {{50, 1}})), explicitly},
        {attached(kTLIOSampleBufferAttachmentKey_HDV2_VAUX, bytesWith(69, {{50, 1}})), {}},
        {dvFrame({0x61, 0, 0x7A}), explicitly},
        {dvFrame({0x61, 0, 0xFA}), {}},
    };
    for (int row = 0; const auto& [sample, change] : changes)
        EXPECT_EQ(LVSampleBuffer(sample).attributeForKey(LVSampleBufferSceneChangeTypeAttribute), change) << row++;
}

TEST(SampleBuffer, DeprecatedAccessorsWarnOnce)
{
    std::vector<std::string> lines;
    auto capture = captureLog([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(LVSampleBuffer(withTimeCode({}, 0)).SMPTETime().mHours, 1);
    // One byte short of a whole time code, the attachment is ignored, although a byte in it is
    // set.
    EXPECT_EQ(LVSampleBuffer(attached(kTLIOSampleBufferAttachmentKey_SMPTETime, bytesWith(23, {{16, 1}}))).SMPTETime(),
        SMPTETime {});
    EXPECT_EQ(LVSampleBuffer(dvFrame({0x61, 0, 0x7A})).sceneChangeType(), 2);
    // Two buffers were asked for their SMPTETime and one line was logged, so the warning isn't
    // counted for each buffer. An earlier call in the same process could use it up.
    EXPECT_THAT(lines, ElementsAre(HasSubstr("SMPTETime] is deprecated"), HasSubstr("sceneChangeType] is deprecated")));
}

} // namespace

} // namespace lumavex::test
