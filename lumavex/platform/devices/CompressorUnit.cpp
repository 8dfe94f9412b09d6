#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/Encoder.h>

namespace lumavex {
namespace {

/// Encodes pictures with the codec of property CodecType, or passes them on as they come when that
/// is 0. A new picture size starts a new encoder. Asked for a sync sample (the file writer does so
/// when it must start a file), it starts a new encoder too, whose first frame is one.
class CompressorUnit final : public MediaUnit, public KeyFrameSource {
public:
    CompressorUnit()
        : MediaUnit(graph::CompressorUnit)
    {
        declareProperties({{graph::CodecType}, {graph::CodecComponent}, {graph::DecompressionProperties},
            {graph::CompressionQuality}, {graph::GivesSize}});
    }

    void requestKeyFrame() override { _keyFrameWanted = true; }

    void stop() override
    {
        std::lock_guard lock(_lock);
        drain();
        // A source that starts again may start its clock again too.
        _lastTime = kTLTimeInvalid;
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        auto codec = Tetrakind(property({graph::CodecType}).unsignedValue());
        if (!codec) {
            emit(0, buffer);
            return;
        }
        auto pixels = picturePixels(buffer);
        if (!pixels) { // Already compressed: nothing to do.
            emit(0, buffer);
            return;
        }
        std::lock_guard lock(_lock);
        if (isBunched(buffer))
            return;
        bool restart = !_encoder || _codec != codec || _width != pixels->width() || _height != pixels->height()
            || _keyFrameWanted.exchange(false);
        if (restart) {
            drain();
            VideoEncoder::Settings settings;
            settings.codec = _codec = codec;
            settings.width = _width = pixels->width();
            settings.height = _height = pixels->height();
            settings.timescale = buffer.presentationTime.timescale > 0 ? buffer.presentationTime.timescale : 90000;
            settings.properties = property({graph::DecompressionProperties}).dictionaryValue();
            // Live sources can't wait for a reordering encoder.
            settings.properties.set(kCXCompressionPropertyKey_RealTime, true);
            settings.properties.set(kCXCompressionPropertyKey_AllowFrameReordering, false);
            std::shared_ptr<ZKError> error;
            _encoder = VideoEncoder::create(settings, &error);
            if (!_encoder) {
                storeProperty(
                    {graph::LastRenderError}, Value(error ? error->code() : std::int64_t(kGraphFormatNotSupported)));
                return;
            }
        }
        auto duration = buffer.duration.isNumeric() ? buffer.duration : kTLTimeInvalid;
        if (!_encoder->send(pixels, buffer.presentationTime, duration)) {
            storeProperty({graph::LastRenderError}, Value(kGraphFormatNotSupported));
            return;
        }
        _lastTime = buffer.presentationTime;
        _attachments[buffer.presentationTime] = buffer.attachments;
        collect();
    }

private:
    /// A busy source may hand over a picture barely after the one before, at the same time or even
    /// earlier. Encoded, it would make times that readers take for a fault, so it is left out, as a
    /// picture that came too late to be grabbed would have been.
    [[nodiscard]] bool isBunched(const TLSampleBuffer& buffer) const
    {
        if (!_lastTime.isNumeric() || !buffer.presentationTime.isNumeric())
            return false;
        TLTime gap = buffer.presentationTime - _lastTime;
        if (gap <= kTLTimeZero)
            return true;
        return buffer.duration.isNumeric() && gap + gap < buffer.duration;
    }

    void drain()
    {
        if (!_encoder)
            return;
        _encoder->finish();
        collect();
        _encoder.reset();
    }

    /// Gives out what the encoder has, with the attachments of the pictures it came from.
    void collect()
    {
        while (auto sample = _encoder->receive()) {
            if (auto found = _attachments.find(sample->presentationTime); found != _attachments.end()) {
                for (auto& [key, value] : found->second)
                    sample->attachments.set(key, value);
                _attachments.erase(_attachments.begin(), std::next(found));
            }
            emit(0, *sample);
        }
    }

    std::mutex _lock;
    std::unique_ptr<VideoEncoder> _encoder;
    Tetrakind _codec = 0;
    int _width = 0;
    int _height = 0;
    std::atomic<bool> _keyFrameWanted = false;
    std::map<TLTime, Dictionary> _attachments;
    TLTime _lastTime = kTLTimeInvalid;
};

} // namespace

std::shared_ptr<MediaUnit> makeCompressorUnit() { return std::make_shared<CompressorUnit>(); }

} // namespace lumavex
