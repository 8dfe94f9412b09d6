#pragma once

#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVTime.h>
#include <lumavex/core/SMPTETime.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/media/AudioBufferList.h>

#include <mutex>

namespace lumavex {

/// An SMPTETime.
inline constexpr std::string_view LVSampleBufferSMPTETimeAttribute = "SMPTETime";
/// A ZKDate, by the camera's clock.
inline constexpr std::string_view LVSampleBufferDateRecordedAttribute = "dateRecorded";
/// A number: when the samples were captured.
inline constexpr std::string_view LVSampleBufferHostTimeAttribute = "hostTime";
/// One of the two strings below, where a new scene begins.
inline constexpr std::string_view LVSampleBufferSceneChangeTypeAttribute = "sceneChangeType";
inline constexpr std::string_view LVSampleBufferExplicitSceneChange = "LVSampleBufferExplicitSceneChange";
inline constexpr std::string_view LVSampleBufferTimeStampDiscontinuitySceneChange
    = "LVSampleBufferTimeStampDiscontinuitySceneChange";

/// An option of `audioBufferListWithOptions`.
inline constexpr std::uint64_t LVSampleBufferAudioBufferListOptionAssure16ByteAlignment = 1;

/// Captured video or sound, with its format and times. Any thread may use it.
///
/// Devices have few buffers, so the data is given back when the use count drops to 0, even if this
/// object lives on; only the format and the attachments remain. To read the data after the call that
/// delivered it, increment the count during that call and decrement it when done.
class LVSampleBuffer final : public ZKObject {
public:
    /// The use count starts at 1.
    explicit LVSampleBuffer(TLSampleBuffer samples);
    [[nodiscard]] static std::shared_ptr<LVSampleBuffer> sampleBufferWithOxilSampleBuffer(TLSampleBuffer samples);

    /// Keeps the data alive, whatever becomes of the use count.
    [[nodiscard]] std::shared_ptr<const TLSampleBuffer> retainedOxilSampleBuffer() const;
    [[nodiscard]] std::shared_ptr<LVFormatDescription> formatDescription() const;
    [[nodiscard]] LVTime duration() const;
    [[nodiscard]] LVTime decodeTime() const;
    [[nodiscard]] LVTime presentationTime() const;
    [[nodiscard]] std::int64_t numberOfSamples() const;

    // The data. What these answer is valid while the use count is above 0; at 0 they raise
    // ZKInternalInconsistencyException.

    [[nodiscard]] const void* bytesForAllSamples() const { return allBytes().data(); }
    [[nodiscard]] std::size_t lengthForAllSamples() const { return allBytes().size(); }
    /// Null without data. Raises for anything but sound.
    [[nodiscard]] const AudioBufferList* audioBufferListWithOptions(std::uint64_t options) const;

    /// Copies `length` descriptions, from the one at `location`, unless `descriptions` is null. False for
    /// a format that has none. Raises for anything but sound, and ZKRangeException beyond the last.
    bool getAudioStreamPacketDescriptions(
        AudioStreamPacketDescription* descriptions, std::size_t location, std::size_t length) const;

    /// Those of the attributes above that have values.
    [[nodiscard]] Dictionary sampleBufferAttributes() const;
    [[nodiscard]] Value attributeForKey(std::string_view key) const { return sampleBufferAttributes()[key]; }

    [[nodiscard]] std::int64_t sampleUseCount() const { return _useCount; }
    void incrementSampleUseCount() { ++_useCount; }
    void decrementSampleUseCount() { decrementSampleUseCount(false); }
    /// As `decrementSampleUseCount`, but an emptied buffer still answers its times: capture hands on such a
    /// buffer for a frame that it dropped, whose listener wants to know when that frame was.
    void decrementSampleUseCountKeepingTimes() { decrementSampleUseCount(true); }

    // Deprecated in favour of `attributeForKey`; each says so in the log, once.

    /// All zeros without a time code.
    [[nodiscard]] lumavex::SMPTETime SMPTETime() const;
    [[nodiscard]] std::optional<ZKDate> dateRecorded() const;
    /// 1 for a break in the time stamps, 2 for an explicit change, else 0.
    [[nodiscard]] int sceneChangeType() const;

    [[nodiscard]] const KeyTable& keyTable() const override;
    /// Also answers the attributes that have values.
    [[nodiscard]] Value valueForKey(std::string_view key) override;

private:
    /// The forms in which the data has been handed out.
    struct Views {
        std::optional<Data> bytes;
        std::optional<AudioBufferList> alignedBuffers;
        std::optional<AudioBufferList> buffers;
    };

    void decrementSampleUseCount(bool keepsTimes);
    [[nodiscard]] Bytes allBytes() const;
    void requireData() const;
    void requireSound(std::string_view method) const;

    std::atomic<std::int64_t> _useCount = 1;
    mutable std::mutex _mutex;
    std::shared_ptr<const TLSampleBuffer> _samples;
    mutable Views _views;
};

} // namespace lumavex
