/*
 * Extracts what a DV camera recorded about a frame: its source, control settings, date and time.
 * VKGetDVVideoInfo walks three blocks near the start of the frame and cuts them into five-byte
 * packs; readPack picks the unpacker by the first byte and sets the matching flag. Check that flag
 * before using a struct, because a pack that never appeared leaves zeros rather than −1. The audio
 * speed is read separately, from a single byte further on.
 */
#include <lumavex/core/VKDVVideoInfo.h>

namespace lumavex {
namespace {

constexpr int unknown = -1;

constexpr std::size_t blockSize = 80;
constexpr std::size_t blockHeaderSize = 3;
constexpr std::size_t packsPerBlock = 15;
// Blocks 3, 4 and 5 are read, bytes 240 to 479. In each, the 3 header bytes and 15 packs of 5 take
// up 78 of the 80 bytes.
constexpr std::size_t firstAuxiliaryBlock = 3;
constexpr std::size_t auxiliaryBlocksEnd = 6;
constexpr std::size_t audioSpeedOffset = 5606;
constexpr std::uint8_t normalSpeed = 0xA0;

enum PackIdentifier : std::uint8_t { Source = 0x60, SourceControl, RecordingDate, RecordingTime };

int bit(int byte, int position) { return byte >> position & 1; }
int ifBelow(int limit, int value) { return value < limit ? value : unknown; }
// Each half of the byte is a decimal digit: 0x59 gives 5 × 10 + 9 = 59.
int decimal(int digits) { return (digits >> 4) * 10 + (digits & 0x0F); }
/// A field with all its bits set is empty.
int decimalField(int byte, int mask) { return (byte & mask) == mask ? unknown : decimal(byte & mask); }

// A pack that occurs again overwrites the earlier one, so the last in the frame wins. Other
// identifiers are skipped.
void readPack(VKDVVideoInfo& info, VKDVPack pack)
{
    switch (pack[0]) {
    case Source:
        info.hasSource = true;
        info.source = VKUnpackVideoSource(pack);
        break;
    case SourceControl:
        info.hasSourceControl = true;
        info.sourceControl = VKUnpackVideoSourceControl(pack);
        break;
    case RecordingDate:
        info.hasRecDate = true;
        info.recDate = VKUnpackRecDate(pack);
        break;
    case RecordingTime:
        info.hasRecTime = true;
        info.recTime = VKUnpackRecTime(pack);
        break;
    default:
        break;
    }
}

} // namespace

VKDVVideoSource VKUnpackVideoSource(VKDVPack pack)
{
    constexpr int noChannel = 1665; // The digits F, F, F.
    constexpr int lineInput = 1554; // The digits E, E, E.
    // The hundreds come from the low half of byte 2 and the rest from byte 1: 0x03 and 0x12 give
    // channel 312. Digits of F make 1500 + 150 + 15 = 1665, beyond any real three-digit channel.
    int channel = (pack[2] & 0x0F) * 100 + decimal(pack[1]);
    bool hasTuner = pack[4] != 0xFF;
    return {
        .channel = channel == noChannel ? unknown
            : channel == lineInput      ? 0
                                        : channel,
        .blackAndWhite = bit(pack[2], 7),
        .colorFramesEnable = bit(pack[2], 6),
        .colorFramesId = pack[2] >> 4 & 3,
        .sourceCode = pack[3] >> 6,
        .fieldRate = bit(pack[3], 5) ? 50 : 60,
        .signalType = ifBelow(3, pack[3] & 0x1F),
        .tunerCategoryHigh = hasTuner ? pack[4] >> 5 : unknown,
        .tunerCategoryLow = hasTuner ? pack[4] & 0x1F : unknown,
    };
}

VKDVVideoSourceControl VKUnpackVideoSourceControl(VKDVPack pack)
{
    // Needed first, because it sets the range of `display`: up to 2 for system 0, up to 7 for
    // system 1, and unknown for the rest.
    int system = ifBelow(2, pack[3] & 3);
    return {
        .copyGeneration = pack[1] >> 6,
        .inputSource = ifBelow(2, pack[1] >> 4 & 3),
        .compressionCount = ifBelow(4, (pack[1] >> 2 & 3) + 1),
        .sourceSituation = ifBelow(3, pack[1] & 3),
        .recordingStart = !bit(pack[2], 7),
        .recordingMode = bit(pack[2], 4) ? unknown : pack[2] >> 4 & 3,
        .broadcastSystem = system,
        .display = system == unknown ? unknown : ifBelow(system == 0 ? 3 : 8, pack[2] & 7),
        .frameField = bit(pack[3], 7),
        .firstSecond = bit(pack[3], 6),
        .frameChange = bit(pack[3], 5),
        .interlaced = bit(pack[3], 4),
        .stillField = !bit(pack[3], 3),
        .stillCamera = !bit(pack[3], 2),
        .genre = pack[4] & 0x7F,
    };
}

VKDVRecDate VKUnpackRecDate(VKDVPack pack)
{
    int year = decimalField(pack[4], 0xFF);
    // The unknown year is tested before the century is added, or −1 would turn into 1999. Years 00
    // to 49 fall in the 2000s and 50 to 99 in the 1900s. Month and weekday share byte 3: 0x52 is
    // month 12, weekday 2.
    return {
        .year = year == unknown ? unknown : year + (year < 50 ? 2000 : 1900),
        .month = decimalField(pack[3], 0x1F),
        .day = decimalField(pack[2], 0x3F),
        .weekday = ifBelow(7, pack[3] >> 5),
        .timeZoneHours = decimalField(pack[1], 0x3F),
        .thirtyMinutes = bit(pack[1], 6),
        .daylightSaving = bit(pack[1], 7),
    };
}

VKDVRecTime VKUnpackRecTime(VKDVPack pack)
{
    // The fields run backwards, from frames in byte 1 to hours in byte 4. The masks strip the bits
    // above the digits, so a byte of 0xFF is empty in all four.
    return {
        .hours = decimalField(pack[4], 0x3F),
        .minutes = decimalField(pack[3], 0x7F),
        .seconds = decimalField(pack[2], 0x7F),
        .frames = decimalField(pack[1], 0x3F),
    };
}

VKDVVideoInfo VKGetDVVideoInfo(Bytes frame)
{
    VKDVVideoInfo info;
    // All the blocks must be present, 480 bytes, since the subspans below don't check their
    // bounds.
    if (frame.size() < auxiliaryBlocksEnd * blockSize)
        return info;
    for (std::size_t block = firstAuxiliaryBlock; block < auxiliaryBlocksEnd; ++block) {
        Bytes packs = frame.subspan(block * blockSize + blockHeaderSize);
        for (std::size_t index = 0; index < packsPerBlock; ++index)
            readPack(info, packs.subspan(index * VKDVPack::extent).first<VKDVPack::extent>());
    }
    return info;
}

bool VKGetWidescreenBit(Bytes frame)
{
    VKDVVideoInfo info = VKGetDVVideoInfo(frame);
    return info.hasSourceControl && info.sourceControl.display != 0;
}

// A short frame yields 0, which differs from normalSpeed, so it doesn't pass as normal play.
std::uint8_t VKGetDVAudioSpeed(Bytes frame) { return frame.size() > audioSpeedOffset ? frame[audioSpeedOffset] : 0; }
bool VKDVFrameIsNormalPlaySpeed(Bytes frame) { return VKGetDVAudioSpeed(frame) == normalSpeed; }

} // namespace lumavex
