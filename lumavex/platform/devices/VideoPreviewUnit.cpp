/*
 * Passes each incoming picture to the frame sink set as a property, converting it first if its
 * pixel format isn't among those asked for. Properties are read anew for each frame, so a changed
 * sink or format applies from the next one. One lock keeps stop's flush from cutting into a
 * delivery.
 */
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex {
namespace {

/// Puts decoded pictures into its PreviewVisualContext, each with the host time at which it was
/// captured, in the form of its PixelBufferAttributes when they ask for one.
class VideoPreviewUnit final : public MediaUnit {
public:
    VideoPreviewUnit()
        : MediaUnit(graph::VideoPreviewUnit)
    {
        declareProperties({{graph::PreviewVisualContext}, {graph::PixelBufferAttributes}});
    }

    void stop() override
    {
        std::lock_guard lock(_lock);
        if (auto sink = property({graph::PreviewVisualContext}).object<GraphFrameSink>())
            sink->flush();
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        auto sink = property({graph::PreviewVisualContext}).object<GraphFrameSink>();
        auto pixels = picturePixels(buffer);
        if (!sink || !pixels)
            return;
        std::lock_guard lock(_lock);
        auto attributes = property({graph::PixelBufferAttributes}).dictionaryValue();
        auto formats = pixelFormatsInAttributes(attributes);
        TLSampleBuffer frame = buffer;
        if (!formats.empty() && !std::ranges::count(formats, pixels->pixelFormat()))
            if (auto converted = _transfer.converted(*pixels, formats.front()))
                frame = pictureBuffer(converted, buffer.presentationTime, buffer.duration);
        // Read from the incoming buffer, not from frame, which may be a newly made picture.
        // Without a capture time, the present time stands in.
        auto captured = buffer.attachments[kTLIOSampleBufferAttachmentKey_HostTime];
        sink->takeFrame(frame, captured.isNumber() ? HostTime(captured.unsignedValue()) : currentHostTime());
    }

private:
    std::mutex _lock;
    PixelTransfer _transfer;
};

} // namespace

std::shared_ptr<MediaUnit> makeVideoPreviewUnit() { return std::make_shared<VideoPreviewUnit>(); }

} // namespace lumavex
