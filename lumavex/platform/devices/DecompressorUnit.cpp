#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex {
namespace {

/// Decodes compressed pictures, passes decoded ones through, and brings both to the pixel format and
/// size of its PixelBufferAttributes when they ask for them: smaller only, unless AllowsUpscaling.
/// A failure to decode leaves its status in LastRenderError, and 0 after the next success.
class DecompressorUnit final : public MediaUnit {
public:
    DecompressorUnit()
        : MediaUnit(graph::DecompressorUnit)
    {
        declareProperties({{graph::PixelBufferAttributes}, {graph::GivesSize}, {graph::AllowsUpscaling},
            {graph::DecompressionProperties}});
    }

    void stop() override
    {
        std::lock_guard lock(_lock);
        if (_decoder) {
            _decoder->finish();
            collect();
            _decoder.reset();
        }
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        if (auto pixels = picturePixels(buffer)) {
            give(buffer, pixels);
            return;
        }
        if (!buffer.format || buffer.format->mediaType != kTLMediaType_Video) {
            emit(0, buffer);
            return;
        }
        std::lock_guard lock(_lock);
        if (!_decoder || !(*_decoder->format() == *buffer.format)) {
            std::shared_ptr<ZKError> error;
            _decoder = VideoDecoder::create(buffer.format, VideoDecoder::Purpose::LowDelay, &error);
            if (!_decoder) {
                fail(error ? Errstat(error->code()) : kGraphFormatNotSupported);
                return;
            }
        }
        _pending[buffer.presentationTime] = buffer;
        if (!_decoder->send(buffer)) {
            _pending.erase(buffer.presentationTime);
            fail(kGraphFormatNotSupported);
            return;
        }
        collect();
    }

private:
    void fail(Errstat status)
    {
        _failed = true;
        storeProperty({graph::LastRenderError}, Value(status));
    }

    void collect()
    {
        while (auto frame = _decoder->receive()) {
            TLSampleBuffer source;
            if (auto found = _pending.find(frame->time); found != _pending.end()) {
                source = found->second;
                _pending.erase(_pending.begin(), std::next(found));
            } else
                source.presentationTime = frame->time;
            give(source, frame->pixels);
        }
    }

    /// Hands on a decoded picture in the wanted form, with the times and attachments of its sample.
    void give(const TLSampleBuffer& source, PXPixelBufferRef pixels)
    {
        if (std::exchange(_failed, false))
            storeProperty({graph::LastRenderError}, Value(noErr));
        auto attributes = property({graph::PixelBufferAttributes}).dictionaryValue();
        auto formats = pixelFormatsInAttributes(attributes);
        PixelFormat format = formats.empty() || std::ranges::count(formats, pixels->pixelFormat())
            ? pixels->pixelFormat()
            : formats.front();
        DWSize size = pixels->encodedSize();
        double width = attributes[kPXPixelBufferWidthKey].doubleValue();
        double height = attributes[kPXPixelBufferHeightKey].doubleValue();
        if (width > 0 && height > 0
            && (property({graph::AllowsUpscaling}).boolValue() || (width <= size.width && height <= size.height)))
            size = {width, height};
        if (format != pixels->pixelFormat() || size != pixels->encodedSize())
            if (auto converted = _transfer.converted(*pixels, format, size))
                pixels = converted;
        auto sample = pictureBuffer(std::move(pixels), source.presentationTime, source.duration);
        sample.decodeTime = source.decodeTime.isValid() ? source.decodeTime : source.presentationTime;
        sample.attachments = source.attachments;
        emit(0, sample);
    }

    std::mutex _lock;
    std::unique_ptr<VideoDecoder> _decoder;
    std::map<TLTime, TLSampleBuffer> _pending;
    PixelTransfer _transfer;
    bool _failed = false;
};

} // namespace

std::shared_ptr<MediaUnit> makeDecompressorUnit() { return std::make_shared<DecompressorUnit>(); }

} // namespace lumavex
