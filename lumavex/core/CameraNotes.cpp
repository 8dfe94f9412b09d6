/*
 * Reads what a camera noted about a frame from three places: the HDV attachments, the DV data of
 * the frame itself, and an SMPTE time code attachment. Dates and take marks are looked for in the
 * HDV notes first, and in DV only if those give no answer. The time code is offered on its own,
 * and also supplies the frame rate that turns a frame count into a fraction of a second.
 */
#include <lumavex/core/CameraNotes.h>

#include <lumavex/core/VKDVVideoInfo.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Where one format of HDV notes keeps each of its one-byte fields.
struct HDVLayout {
    std::string_view attachmentKey;
    std::size_t hasTakeMark, continuesTake;
    std::size_t hasDate, hasTime;
    std::size_t zoneHours, day, month, year, frames, seconds, minutes, hours;
};

// Each row follows the field order of HDVLayout. The length checks test one offset only, so hours
// must stay the greatest of the date and time offsets, and continuesTake must stay greater than
// hasTakeMark.
constexpr HDVLayout hdvLayouts[] = {
    {kTLIOSampleBufferAttachmentKey_HDV1_PackData, 14, 19, 27, 33, 28, 29, 31, 32, 34, 35, 36, 37},
    {kTLIOSampleBufferAttachmentKey_HDV2_VAUX, 50, 69, 49, 50, 59, 60, 61, 63, 64, 65, 66, 67},
};

constexpr std::string_view dvFormats[]
    = {"dvc ", "dv5n", "dv5p", "dvcp", "dvpp", "dvh2", "dvh3", "dvh5", "dvh6", "dvhp", "dvhq"};

/// By the type of the time code.
constexpr double frameRates[]
    = {24, 25, 30, 30, 30000 / 1001.0, 30000 / 1001.0, 60, 60000 / 1001.0, 60, 60000 / 1001.0, 50, 24000 / 1001.0};

/// A reading of the camera's clock.
struct Stamp {
    ZKDate second;
    int frames = 0;
};

VKDVVideoInfo dvNotesOf(const TLSampleBuffer& sample)
{
    bool isDV = sample.format && std::ranges::count(dvFormats, sample.format->mediaSubType, fourCC) > 0;
    return isDV && sample.data.isContiguous() ? VKGetDVVideoInfo(sample.data.contiguous().bytes()) : VKDVVideoInfo {};
}

std::optional<Stamp> hdvStampOf(const TLSampleBuffer& sample)
{
    constexpr int firstYear = 2000;
    for (const HDVLayout& at : hdvLayouts) {
        const Data& notes = sample.attachments[at.attachmentKey].dataValue();
        if (notes.size() <= at.hours || !notes[at.hasDate] || !notes[at.hasTime])
            continue;
        // The year byte counts from 2000, so 12 means 2012, and the zone is turned from hours into
        // seconds.
        return Stamp {ZKDate::withComponents(firstYear + notes[at.year], notes[at.month], notes[at.day],
                          notes[at.hours], notes[at.minutes], notes[at.seconds], notes[at.zoneHours] * 3600),
            notes[at.frames]};
    }
    return std::nullopt;
}

std::optional<Stamp> dvStampOf(const TLSampleBuffer& sample)
{
    VKDVVideoInfo notes = dvNotesOf(sample);
    const VKDVRecDate& date = notes.recDate;
    const VKDVRecTime& time = notes.recTime;
    // A negative field is unknown. The frame count isn't tested, as it falls back on 0 below.
    bool isKnown = std::min({date.year, date.month, date.day, time.hours, time.minutes, time.seconds}) >= 0;
    if (!notes.hasRecDate || !notes.hasRecTime || !isKnown)
        return std::nullopt;
    // Adds the zone's half hour to its hours: 5 and 1 give 330 minutes. Negative hours count as no
    // offset.
    int zoneMinutes = date.timeZoneHours < 0 ? 0 : date.timeZoneHours * 60 + date.thirtyMinutes * 30;
    return Stamp {ZKDate::withComponents(
                      date.year, date.month, date.day, time.hours, time.minutes, time.seconds, zoneMinutes * 60),
        std::max(time.frames, 0)};
}

} // namespace

std::optional<SMPTETime> timeCodeOf(const TLSampleBuffer& sample)
{
    const Data& bytes = sample.attachments[kTLIOSampleBufferAttachmentKey_SMPTETime].dataValue();
    return Value::withRecord(SMPTETime::recordName, bytes.bytes()).as<SMPTETime>();
}

std::optional<ZKDate> dateRecordedOf(const TLSampleBuffer& sample)
{
    auto stamp = hdvStampOf(sample);
    if (!stamp)
        stamp = dvStampOf(sample);
    if (!stamp)
        return std::nullopt;
    auto timeCode = timeCodeOf(sample);
    // The type is an index into frameRates, so its range must be checked first. Type 1 is 25
    // frames a second, where 10 frames add 0.4 seconds; without a rate the date stays at the whole
    // second.
    bool hasRate = timeCode && timeCode->mType < std::size(frameRates);
    return ZKDate {stamp->second.secondsSince1970 + (hasRate ? stamp->frames / frameRates[timeCode->mType] : 0)};
}

bool startsTake(const TLSampleBuffer& sample)
{
    for (const HDVLayout& at : hdvLayouts) {
        const Data& notes = sample.attachments[at.attachmentKey].dataValue();
        // A take starts where the mark is present and the byte for a continued take is zero.
        if (notes.size() > at.continuesTake && notes[at.hasTakeMark] && !notes[at.continuesTake])
            return true;
    }
    VKDVVideoInfo notes = dvNotesOf(sample);
    return notes.hasSourceControl && notes.sourceControl.recordingStart;
}

} // namespace lumavex
