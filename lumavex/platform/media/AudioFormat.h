#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/FourCharCode.h>

#include <optional>

namespace lumavex {

inline constexpr Tetrakind kAudioFormatLinearPCM = fourCC("lpcm");
inline constexpr Tetrakind kAudioFormatAAC = fourCC("aac ");

enum AudioFormatFlags : std::uint32_t {
    kAudioFormatFlagIsFloat = 1,
    kAudioFormatFlagIsBigEndian = 2,
    kAudioFormatFlagIsSignedInteger = 4,
    kAudioFormatFlagIsPacked = 8,
    kAudioFormatFlagIsNonInterleaved = 32,
};

/// The layout of a stream of sound. A frame is one sample of each channel, and a packet is the least
/// number of frames that can be decoded; a field that varies is 0.
struct AudioStreamBasicDescription {
    static constexpr std::string_view recordName = "AudioStreamBasicDescription";
    double mSampleRate = 0;
    /// `kAudioFormatLinearPCM` for all uncompressed sound, whatever its tag in the file.
    Tetrakind mFormatID = 0;
    std::uint32_t mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;

    /// Interleaved and packed.
    [[nodiscard]] static constexpr AudioStreamBasicDescription linearPCM(
        double rate, std::uint32_t channels, std::uint32_t bits, std::uint32_t flags)
    {
        std::uint32_t frameSize = channels * (bits / 8);
        return {rate, kAudioFormatLinearPCM, flags | kAudioFormatFlagIsPacked, frameSize, 1, frameSize, channels, bits};
    }

    bool operator==(const AudioStreamBasicDescription&) const = default;
};

struct AudioStreamPacketDescription {
    std::int64_t mStartOffset = 0;
    std::uint32_t mVariableFramesInPacket = 0;
    std::uint32_t mDataByteSize = 0;
};

/// Speakers are labelled from 1 (left, right, centre, low frequency, …); bit n of a bitmap is label n + 1.
struct AudioChannelDescription {
    std::uint32_t mChannelLabel = 0;
    std::uint32_t mChannelFlags = 0;
    float mCoordinates[3] = {};

    bool operator==(const AudioChannelDescription&) const = default;
};

/// Which speaker each channel is for: by a tag, whose low 16 bits count the channels, by a bitmap, or
/// one by one.
struct AudioChannelLayout {
    static constexpr std::uint32_t useDescriptions = 0;
    static constexpr std::uint32_t useBitmap = 1 << 16;
    static constexpr std::uint32_t mono = 100 << 16 | 1;
    static constexpr std::uint32_t stereo = 101 << 16 | 2;
    enum class ByteOrder { Host, BigEndian };

    std::uint32_t mChannelLayoutTag = useDescriptions;
    std::uint32_t mChannelBitmap = 0;
    std::vector<AudioChannelDescription> mChannelDescriptions;

    /// The usual speakers for that many channels.
    [[nodiscard]] static AudioChannelLayout standard(std::uint32_t channelCount);
    /// Nothing unless the bytes cover the header and all the descriptions that it counts.
    [[nodiscard]] static std::optional<AudioChannelLayout> fromBytes(Bytes bytes, ByteOrder order = ByteOrder::Host);

    [[nodiscard]] Data bytes(ByteOrder order = ByteOrder::Host) const;
    [[nodiscard]] std::uint32_t channelCount() const;
    /// Such as "Stereo" or "5.1".
    [[nodiscard]] std::string name() const;

    bool operator==(const AudioChannelLayout&) const = default;
};

} // namespace lumavex
