#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/Encoder.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <algorithm>
#include <cstring>

namespace lumavex {
namespace {

/// Formats whose every component is one byte, so that two rows can be averaged byte by byte.
bool hasByteComponents(PixelFormat format)
{
    constexpr PixelFormat formats[] = {kPXPixelFormatType_24RGB, kPXPixelFormatType_32ARGB, kPXPixelFormatType_32BGRA,
        kPXPixelFormatType_32RGBA, kPXPixelFormatType_8Gray, kPXPixelFormatType_422YpCbCr8,
        kPXPixelFormatType_422YpCbCr8_yuvs, kPXPixelFormatType_420YpCbCr8Planar, kPXPixelFormatType_420YpCbCr8BiPlanar};
    return std::ranges::count(formats, format) > 0;
}

/// The picture made of one field, or of both fields woven into one progressive picture, at the
/// same size. A single field is doubled line for line; deinterlacing keeps the top field and puts
/// between its lines the mean of the lines above and below, where the format allows, else doubles
/// them too. A picture known to be progressive is left as it is, and so is `BothFields`.
PXPixelBufferRef withFields(PXPixelBufferRef pixels, std::string_view mode)
{
    bool isTop = mode == kCXDecompressionProperty_FieldMode_TopFieldOnly;
    bool isBottom = mode == kCXDecompressionProperty_FieldMode_BottomFieldOnly;
    bool deinterlaces = mode == kCXDecompressionProperty_FieldMode_DeinterlaceFields;
    if (!(isTop || isBottom || deinterlaces) || pixels->traits().fieldCount == 1 || pixels->height() < 2)
        return pixels;
    auto layout = PXPixelBuffer::Layout::of(pixels->width(), pixels->height(), pixels->pixelFormat());
    auto result = PXPixelBuffer::create(pixels->width(), pixels->height(), pixels->pixelFormat());
    if (!layout || !result)
        return pixels;
    bool averages = deinterlaces && hasByteComponents(pixels->pixelFormat());
    for (std::size_t plane = 0; plane < layout->bytesPerRow.size(); ++plane) {
        auto& from = pixels->planes()[plane];
        auto& to = result->planes()[plane];
        if (!from.bytes || !to.bytes || !layout->bytesPerRow[plane])
            continue;
        // The planes lie one after the other, each padded by less than one of its rows.
        bool isLast = plane + 1 == layout->bytesPerRow.size() || !layout->bytesPerRow[plane + 1];
        std::size_t end = isLast ? layout->size - 1 : layout->offsets[plane + 1];
        std::size_t rows = (end - layout->offsets[plane]) / layout->bytesPerRow[plane];
        std::size_t length = std::min(from.bytesPerRow, to.bytesPerRow);
        auto row = [&](std::size_t y) { return from.bytes + std::min(y, rows - 1) * from.bytesPerRow; };
        for (std::size_t y = 0; y < rows; ++y) {
            auto* target = to.bytes + y * to.bytesPerRow;
            bool isKept = isBottom ? y % 2 == 1 : y % 2 == 0;
            if (isKept)
                std::memcpy(target, row(y), length);
            else if (isBottom)
                std::memcpy(target, row(y + 1 < rows ? y + 1 : y - 1), length);
            else if (!averages || y + 1 >= rows)
                std::memcpy(target, row(y - 1), length);
            else
                for (std::size_t x = 0; x < length; ++x)
                    target[x] = std::uint8_t((unsigned(row(y - 1)[x]) + row(y + 1)[x] + 1) / 2);
        }
    }
    auto traits = pixels->traits();
    traits.fieldCount = 1;
    result->setTraits(traits);
    return result;
}

/// Decodes compressed pictures, passes decoded ones through, and brings both to the pixel format and
/// size of its PixelBufferAttributes when they ask for them: smaller only, unless AllowsUpscaling.
/// The field mode of its DecompressionProperties chooses a field of interlaced pictures, or weaves
/// them into progressive ones.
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
            _decoder = VideoDecoder::create(buffer.format, VideoDecoder::Purpose::LowDelay, 0, &error);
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
        pixels = withFields(std::move(pixels),
            property({graph::DecompressionProperties})
                .dictionaryValue()[kCXDecompressionPropertyKey_FieldMode]
                .stringValue());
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
