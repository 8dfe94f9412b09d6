#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace lumavex {

/// A unit in a media graph. Node numbers start at 1 and are never reused within a graph.
using GraphNode = std::uint32_t;
/// What the capture classes answer for a node they don't have.
inline constexpr GraphNode kNoGraphNode = 0xFFFFFFFF;

/// What a node does: its type and subtype, such as "tefc" / "vsyn". The maker's code, flags and
/// mask of a full unit description are the same for every unit we make, so they are left out.
struct GraphUnitCode {
    Tetrakind type = 0;
    Tetrakind subtype = 0;
    bool operator==(const GraphUnitCode&) const = default;
};

/// A property of a node: scope 0 is the whole unit, 1 an input, 2 an output.
struct GraphProperty {
    std::uint32_t number = 0;
    std::uint32_t scope = 0;
    std::uint32_t element = 0;
};

inline constexpr std::uint32_t kGraphGlobalScope = 0;
inline constexpr std::uint32_t kGraphInputScope = 1;
inline constexpr std::uint32_t kGraphOutputScope = 2;

// Statuses of the graph's calls.
inline constexpr Errstat kGraphParameterError = -50;
inline constexpr Errstat kGraphUnknownPropertyError = -67456;
inline constexpr Errstat kGraphPropertyHasNoValueError = -67437;
inline constexpr Errstat kGraphInvalidElementError = -10877;
inline constexpr Errstat kGraphPropertyNotWritable = -10865;
inline constexpr Errstat kGraphInvalidPropertyValue = -10851;
inline constexpr Errstat kGraphInvalidNodeError = -10860;
inline constexpr Errstat kGraphCannotDoInCurrentContext = -10863;
inline constexpr Errstat kGraphFormatNotSupported = -10868;
inline constexpr Errstat kGraphNoUnitError = -12780;
inline constexpr Errstat kGraphNoOperationError = -12782;
/// A device that went away while its unit ran.
inline constexpr Errstat kGraphDeviceUnavailable = -12785;

/// The designations and unit codes of the units that capture makes, and the numbers of their properties.
namespace graph {

inline constexpr std::uint32_t InputUnit = 1;
inline constexpr std::uint32_t Demultiplexer = 3;
inline constexpr std::uint32_t InputAudioConverter = 5;
inline constexpr std::uint32_t OutputAudioConverter = 6;
inline constexpr std::uint32_t AudioPreview = 8;
inline constexpr std::uint32_t FileWriter = 10;
inline constexpr std::uint32_t AudioMixer = 12;
inline constexpr std::uint32_t VideoConsumer = 16;
inline constexpr std::uint32_t AudioConsumer = 17;
inline constexpr std::uint32_t MixerFanOut = 21;
inline constexpr std::uint32_t VideoSynchronizer = 22;
inline constexpr std::uint32_t AudioSynchronizer = 23;
inline constexpr std::uint32_t PreviewVideoSynchronizer = 27;
inline constexpr std::uint32_t PreviewAudioSynchronizer = 28;
inline constexpr std::uint32_t VideoDecompressor = 34;
inline constexpr std::uint32_t VideoCompressor = 35;
inline constexpr std::uint32_t VideoPreview = 36;
inline constexpr std::uint32_t FrameRateGovernor = 42;
inline constexpr std::uint32_t GenericFanOut = 0x10000;
inline constexpr std::uint32_t NativeVideoFanOut = 0x10001;
inline constexpr std::uint32_t DecodedVideoFanOut = 0x10002;

inline constexpr GraphUnitCode VideoSynchronizerUnit {fourCC("tefc"), fourCC("vsyn")};
inline constexpr GraphUnitCode AudioSynchronizerUnit {fourCC("tefc"), fourCC("asyn")};
inline constexpr GraphUnitCode FanOutUnit {fourCC("tdmx"), fourCC("fano")};
inline constexpr GraphUnitCode DecompressorUnit {fourCC("tufc"), fourCC("cxdc")};
inline constexpr GraphUnitCode CompressorUnit {fourCC("tufc"), fourCC("cxcm")};
inline constexpr GraphUnitCode GovernorUnit {fourCC("tefc"), fourCC("vgov")};
inline constexpr GraphUnitCode AudioConverterUnit {fourCC("tufc"), fourCC("acnv")};
inline constexpr GraphUnitCode MixerUnit {fourCC("tmux"), fourCC("amix")};
inline constexpr GraphUnitCode FileWriterUnit {fourCC("tout"), fourCC("mtlv")};
inline constexpr GraphUnitCode ConsumerUnit {fourCC("tout"), fourCC("2prc")};
inline constexpr GraphUnitCode VideoPreviewUnit {fourCC("tout"), fourCC("vidp")};
inline constexpr GraphUnitCode AudioPreviewUnit {fourCC("tout"), fourCC("audi")};
inline constexpr GraphUnitCode ScreenInputUnit {fourCC("tinp"), fourCC("ascu")};
inline constexpr GraphUnitCode DemultiplexerUnit {fourCC("tdmx"), fourCC("mstr")};
/// A device's input unit: the subtype is the device layer's, "dal " for video and muxed devices
/// and "hal " for sound devices; property DeviceObject says which device.
inline constexpr Tetrakind InputUnitType = fourCC("tinp");
inline constexpr Tetrakind VideoDeviceSubtype = fourCC("dal ");
inline constexpr Tetrakind AudioDeviceSubtype = fourCC("hal ");

// Graph-wide properties (node 0).
inline constexpr std::uint32_t GraphInitialized = 2;
inline constexpr std::uint32_t GraphRunning = 3;

// Property numbers. The value each holds is written after it.
/// Integer: elements of a fan-out's outputs (scope 2) or a mixer's inputs (scope 1).
inline constexpr std::uint32_t ElementCount = 11;
/// Integer status: the last failure to render, 0 after a success. Listened to.
inline constexpr std::uint32_t LastRenderError = 22;
/// GraphFormat: the format of an element. Set by the units as media flows; listened to.
inline constexpr std::uint32_t StreamFormat = 101;
/// Dictionary made by makeAudioFormatOptions: what an audio converter or mixer gives out.
inline constexpr std::uint32_t OutputFormatOptions = 200;
/// Integer: the device object of an input unit, or the output device of an audio preview.
inline constexpr std::uint32_t DeviceObject = 302;
/// Bool: whether a file writer is writing a file now. Read only.
inline constexpr std::uint32_t WriterIsWriting = 508;
/// Bool: whether the unit posts render notifications.
inline constexpr std::uint32_t WantsRenderNotifications = 5900;
/// GraphConsumerCallbacks: how a consumer hands its buffers out.
inline constexpr std::uint32_t ConsumerCallbacks = 5903;
/// GraphFrameSink: where a video preview puts its frames.
inline constexpr std::uint32_t PreviewVisualContext = 6031;
/// Real: the volume of an audio preview, 0 to 1.
inline constexpr std::uint32_t PreviewVolume = 6101;
/// Array of reals: a mixer's volumes, one for each channel of an input element (scope 1).
inline constexpr std::uint32_t MixerVolumes = 6102;
/// Bool: set when a connection attaches to a mixer input.
inline constexpr std::uint32_t MixerAttached = 6103;
/// Arrays of reals, in decibels: peak-hold and average power of each channel of a mixer input.
inline constexpr std::uint32_t MixerPeakHoldLevels = 6104;
inline constexpr std::uint32_t MixerAveragePowerLevels = 6105;
/// Any value: setting it ends the open file of a writer, with no control token at hand.
inline constexpr std::uint32_t WriterEndFile = 6201;
/// GraphFileControl for an input element (scope 1) of a file writer; nil takes it away.
inline constexpr std::uint32_t WriterControlCallback = 6202;
/// Dictionary of pixel-buffer attributes (PXPixelBuffer.h keys) of what a unit gives out.
inline constexpr std::uint32_t PixelBufferAttributes = 6301;
/// Bool: whether those attributes give a size.
inline constexpr std::uint32_t GivesSize = 6302;
/// Bool: whether a decompressor may scale up.
inline constexpr std::uint32_t AllowsUpscaling = 6303;
/// Dictionary: decompression or compression properties (Encoder.h keys).
inline constexpr std::uint32_t DecompressionProperties = 6306;
/// Integer four-character code: the codec of a compressor; 0 passes the frames on as they come.
inline constexpr std::uint32_t CodecType = 6400;
inline constexpr std::uint32_t CodecComponent = 6402;
/// Integer: 10 when the compressor has options of its own.
inline constexpr std::uint32_t CompressionQuality = 6405;
/// Array of integers: for each output channel of a mixer input, the input channel it takes, or -1.
inline constexpr std::uint32_t ChannelMap = 6476;
/// GraphRenderNotification: called with each buffer that the unit gives out; nil takes it away.
inline constexpr std::uint32_t RenderNotification = 6500;
/// Array {TLTime, integer} of an output element (scope 2) of a fan-out: how long and how many
/// buffers may wait for a consumer that is slower than the source. Older ones are dropped.
inline constexpr std::uint32_t FanOutQueueing = 7000;
/// The MediaUnit object whose clock a synchronizer follows.
inline constexpr std::uint32_t ClockProvider = 7100;
/// TLTimebase object: a synchronizer's timebase. Read only.
inline constexpr std::uint32_t Timebase = 7101;
/// Bool: whether a synchronizer is the master of its group.
inline constexpr std::uint32_t Master = 7102;
/// Integer: the group of a synchronizer.
inline constexpr std::uint32_t SynchronizerGroup = 7104;
inline constexpr std::uint32_t VideoSynchronizerMode = 7140;
/// TLTime: the shortest time between the frames that a governor lets through.
inline constexpr std::uint32_t MinimumFrameInterval = 7201;
// The screen input unit.
/// Real: frames a second.
inline constexpr std::uint32_t ScreenFrameRate = 7250;
/// Integer: the display, as the window server numbers it.
inline constexpr std::uint32_t ScreenDisplay = 7251;
/// DWRect in pixels from the display's top left; the zero rectangle is the whole display.
inline constexpr std::uint32_t ScreenCropRect = 7252;
/// Real: how much smaller the frames are than the display, above 0 and at most 1.
inline constexpr std::uint32_t ScreenScaleFactor = 7253;
inline constexpr std::uint32_t ScreenMode = 7254;
/// Integer: 2 shows the mouse's clicks, 1 doesn't.
inline constexpr std::uint32_t ScreenClickEffect = 7258;
/// Integer: the time scale of the frames' times.
inline constexpr std::uint32_t ScreenTimeScale = 7259;
/// Bool: whether the screen input draws the pointer into its frames.
inline constexpr std::uint32_t ScreenShowsCursor = 7260;

} // namespace graph

/// A format description, boxed for a property's Value.
class GraphFormat final : public ZKObject {
public:
    explicit GraphFormat(TLFormatDescriptionRef boxed)
        : format(std::move(boxed))
    {
    }
    const TLFormatDescriptionRef format;
};

/// A sample buffer, boxed for a property's Value.
class GraphSampleBuffer final : public ZKObject {
public:
    explicit GraphSampleBuffer(TLSampleBuffer boxed)
        : buffer(std::move(boxed))
    {
    }
    const TLSampleBuffer buffer;
};

/// Hears each buffer that a unit gives out, on the thread that carries it. It must be quick.
class GraphRenderNotification final : public ZKObject {
public:
    explicit GraphRenderNotification(std::function<void(const TLSampleBuffer&)> listener)
        : notify(std::move(listener))
    {
    }
    const std::function<void(const TLSampleBuffer&)> notify;
};

/// How a consumer unit hands out its buffers. `render` runs on the thread that carries the buffer;
/// the others run on the thread that initializes, starts, stops and uninitializes the graph. Any
/// member may be empty.
class GraphConsumerCallbacks final : public ZKObject {
public:
    std::function<Errstat(const TLSampleBuffer&)> render;
    std::function<void()> initialize;
    std::function<void()> uninitialize;
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void()> reset;
};

/// Where a video preview unit puts its decoded frames, on the thread that carries them, each with the
/// host time at which it should be on screen.
class GraphFrameSink : public ZKObject {
public:
    virtual void takeFrame(const TLSampleBuffer& frame, std::uint64_t hostTime) = 0;
    virtual void flush() { }
};

// Made by makeAudioFormatOptions for property OutputFormatOptions.
inline constexpr std::string_view kGraphAudioFormatKey_Stream = "Stream";
inline constexpr std::string_view kGraphAudioFormatKey_Layout = "Layout";
inline constexpr std::string_view kGraphAudioFormatKey_MagicCookie = "MagicCookie";

/// An audio format for a converter or mixer: the stream, its layout's bytes and the codec's cookie
/// (either may be empty). A stream with a compressed format identifier makes a converter encode.
[[nodiscard]] Dictionary makeAudioFormatOptions(
    const AudioStreamBasicDescription& stream, const Data& layout = {}, const Data& magicCookie = {});

// What the units attach to the buffers they give out.
/// Bool: the buffer carries no media and only says that its source has nothing now.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_NoDataMarker = "NoDataMarker";
/// Integer: how many frames a governor or a slow consumer dropped before this one.
inline constexpr std::string_view kTLIOSampleBufferAttachmentKey_DroppedFrameCount = "DroppedFrameCount";

// More discontinuity flags (TLIOSampleBuffer.h has the time stamp's).
inline constexpr std::uint32_t kTLIOSampleBufferDiscontinuityFlag_FormatChanged = 0x0400;
inline constexpr std::uint32_t kTLIOSampleBufferDiscontinuityFlag_NoDataMarker = 0x1000;
inline constexpr std::uint32_t kTLIOSampleBufferDiscontinuityFlag_MediaChanged = 0x2000;
inline constexpr std::uint32_t kTLIOSampleBufferDiscontinuityFlag_ClientSyncDiscontinuity = 0x8000;

} // namespace lumavex
