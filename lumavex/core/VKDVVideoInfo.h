#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

// What a DV camera notes in the auxiliary packs of each frame (IEC 61834). A field is −1 where its
// pack has no information.

struct VKDVVideoSource {
    std::int32_t channel = 0;
    std::int32_t blackAndWhite = 0;
    std::int32_t colorFramesEnable = 0;
    std::int32_t colorFramesId = 0;
    std::int32_t sourceCode = 0;
    std::int32_t fieldRate = 0;
    std::int32_t signalType = 0;
    std::int32_t tunerCategoryHigh = 0;
    std::int32_t tunerCategoryLow = 0;
};

struct VKDVVideoSourceControl {
    std::int32_t copyGeneration = 0;
    std::int32_t inputSource = 0;
    std::int32_t compressionCount = 0;
    std::int32_t sourceSituation = 0;
    /// 1 in the first frames of a take.
    std::int32_t recordingStart = 0;
    std::int32_t recordingMode = 0;
    std::int32_t broadcastSystem = 0;
    /// The picture's shape; 0 is 4:3.
    std::int32_t display = 0;
    std::int32_t frameField = 0;
    std::int32_t firstSecond = 0;
    std::int32_t frameChange = 0;
    std::int32_t interlaced = 0;
    std::int32_t stillField = 0;
    std::int32_t stillCamera = 0;
    std::int32_t genre = 0;
};

struct VKDVRecDate {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t weekday = 0;
    std::int32_t timeZoneHours = 0;
    std::int32_t thirtyMinutes = 0;
    std::int32_t daylightSaving = 0;
};

struct VKDVRecTime {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t frames = 0;
};

struct VKDVVideoInfo {
    bool hasSource = false;
    bool hasSourceControl = false;
    bool hasRecDate = false;
    bool hasRecTime = false;
    VKDVVideoSource source;
    VKDVVideoSourceControl sourceControl;
    VKDVRecDate recDate;
    VKDVRecTime recTime;
};

/// An identifier and four bytes of data.
using VKDVPack = std::span<const std::uint8_t, 5>;

[[nodiscard]] VKDVVideoSource VKUnpackVideoSource(VKDVPack pack);
[[nodiscard]] VKDVVideoSourceControl VKUnpackVideoSourceControl(VKDVPack pack);
[[nodiscard]] VKDVRecDate VKUnpackRecDate(VKDVPack pack);
[[nodiscard]] VKDVRecTime VKUnpackRecTime(VKDVPack pack);

// A frame that is too short for what is asked has no packs, and a speed of 0.

[[nodiscard]] VKDVVideoInfo VKGetDVVideoInfo(Bytes frame);
[[nodiscard]] bool VKGetWidescreenBit(Bytes frame);
[[nodiscard]] std::uint8_t VKGetDVAudioSpeed(Bytes frame);
[[nodiscard]] bool VKDVFrameIsNormalPlaySpeed(Bytes frame);

} // namespace lumavex
