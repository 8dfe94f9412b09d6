/*
 * Gives a track's samples for a range of time, edit by edit and on the track's timeline.
 * `EditWalker` steps through the edits and their stored samples, and marks what lies outside an
 * edit with trim attachments. Without settings its buffers are handed on undecoded; with settings
 * `Decoding` feeds them to a decoder, and its subclasses for pictures and sound keep only what the
 * edit shows. Callers pull with `next` until it gives nothing, which means the end of the range
 * or, if `_error` is set, a failure.
 */
#include <lumavex/platform/authoring/SRMediaTypes.h>
#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/authoring/SRTrackSampleSource.h>
#include <lumavex/platform/container/SampleCursor.h>
#include <lumavex/platform/container/SampleDescription.h>
#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

namespace lumavex {
namespace {

TLTime maxTime(TLTime a, TLTime b) { return a < b ? b : a; }
TLTime minTime(TLTime a, TLTime b) { return b < a ? b : a; }

/// Compressed sound decodes right only once its decoder has had the packets just before.
TLTime preRollOf(const Media& media)
{
    constexpr std::int64_t frames = 4096;
    auto packing = SoundPacking::of(*media.format());
    // One frame to a packet means uncompressed sound, which needs no lead-in; neither do media
    // other than sound.
    if (media.type() != kTLMediaType_Audio || (packing && packing->frames == 1))
        return kTLTimeZero;
    // At 48000 Hz the lead-in is 4096/48000, about 85 ms. The floor of 8000 keeps a zero or very
    // low rate from making an unusable timescale, and so limits the lead-in to 0.512 s.
    auto rate = saturatingCast<std::int32_t>(media.format()->audio.stream.mSampleRate);
    return TLTimeMake(frames, std::max(rate, 8000));
}

/// One stored sample, with where it falls on the track's timeline.
struct PlacedSample {
    TLSampleBuffer buffer;
    /// The track's span that its edit presents; an empty-media marker has no media.
    TLTimeRange edit;
    /// Whether it is the first of its edit, where decoding starts afresh.
    bool startsEdit = false;
};

/// Walks the edits of a track, and gives for each the samples that it needs: from the sync sample
/// before it to the last one that decodes before its end, mapped to the track's timeline.
class EditWalker {
public:
    EditWalker(const Track& track, TLTimeRange range)
        : _format(track.media->format())
    {
        EditList edits = track.edits;
        // A start of zero without a valid duration asks for the whole track, whose edits are then
        // used unsliced.
        bool isWhole = range.start == kTLTimeZero && !range.duration.isNumeric();
        if (!isWhole)
            edits = edits.slice(range);
        for (PlacedEdit edit : edits.edits()) {
            // Puts the sliced edits back at their place on the track: one that starts 1 s into a
            // slice taken from 10 s is placed at 11 s.
            if (!isWhole)
                edit.start += range.start;
            _edits.push_back(std::move(edit));
        }
    }

    std::optional<PlacedSample> next(std::shared_ptr<ZKError>& error)
    {
        // Each pass returns, or drops the cursor so that the next pass opens the following edit.
        // While a cursor is open, `_next` is one past its edit, which is why the edit is looked up
        // at `_next - 1`.
        for (;;) {
            if (!_cursor) {
                if (_next == _edits.size())
                    return std::nullopt;
                const PlacedEdit& edit = _edits[_next++];
                // An empty edit opens no cursor. It gives a single marker that counts as the start
                // of an edit, so a decoder is drained before the gap.
                if (edit.isEmpty()) {
                    return PlacedSample {
                        SRMakeEmptyMediaSampleBuffer(_format, edit.start, edit.duration), edit.range(), true};
                }
                _cursor = edit.media->cursor();
                // Samples read because of the lead-in fall before the edit's start, so
                // `placedOnTrack` marks them as trimmed.
                _cursor->seek(edit.mediaRange.start - preRollOf(*edit.media));
                _isFirstOfEdit = true;
            }
            const PlacedEdit& edit = _edits[_next - 1];
            auto stored = _cursor->nextBuffer();
            if (!stored) {
                // The cursor gives nothing at its end and also on failure; only this check keeps a
                // read error from passing for the end of the edit.
                if (_cursor->error()) {
                    error = _cursor->error();
                    return std::nullopt;
                }
                _cursor.reset();
                continue;
            }
            // Samples that decode at or after the edit's end present nothing in it. A zero-length
            // range holds one moment, which takes the sample in force then.
            TLTime mediaEnd = edit.mediaRange.end();
            bool isPastEnd = edit.mediaRange.duration == kTLTimeZero ? stored->decodeTime > mediaEnd
                                                                     : stored->decodeTime >= mediaEnd;
            // Samples come in decode order, so the first one past the end closes the edit. The
            // edit's very first sample is given even then, so that an edit whose media has a
            // sample there doesn't come out with nothing.
            if (isPastEnd && !_isFirstOfEdit) {
                _cursor.reset();
                continue;
            }
            // The exchange reads the flag and clears it, so only one sample of the edit is marked
            // as its start.
            PlacedSample placed {placedOnTrack(*stored, edit), edit.range(), std::exchange(_isFirstOfEdit, false)};
            return placed;
        }
    }

    [[nodiscard]] const TLFormatDescriptionRef& format() const { return _format; }

private:
    // Measures the time from the start of the edit's media, scales it by the rate and counts it
    // from the edit's start. For an edit at 10 s that plays media from 4 s at rate 2, media time 6
    // s becomes 10 + 2 / 2 = 11 s. Times that aren't numeric pass through unchanged.
    static TLTime toTrack(TLTime mediaTime, const PlacedEdit& edit, double rate)
    {
        if (!mediaTime.isNumeric())
            return mediaTime;
        TLTime offset = mediaTime - edit.mediaRange.start;
        if (rate != 1)
            offset = TLTimeMultiplyByFloat(offset, 1 / rate);
        return edit.start + offset;
    }

    static TLSampleBuffer placedOnTrack(TLSampleBuffer buffer, const PlacedEdit& edit)
    {
        // If either duration is zero, there is no useful ratio between them, so times are only
        // shifted.
        double rate = edit.duration > kTLTimeZero && edit.mediaRange.duration > kTLTimeZero ? edit.rate() : 1;
        TLTime mediaStart = buffer.presentationTime;
        TLTime mediaEnd = buffer.presentationTime + buffer.duration;
        buffer.presentationTime = toTrack(mediaStart, edit, rate);
        buffer.decodeTime = toTrack(buffer.decodeTime, edit, rate);
        // The end is mapped in the same way as a start and the duration is taken from the
        // difference, so that rounding opens no gap between a sample and the one that follows it.
        TLTime end = toTrack(mediaEnd, edit, rate);
        buffer.duration = end - buffer.presentationTime;
        // What lies outside the edit is decoded but not shown.
        TLTime shownStart = minTime(maxTime(buffer.presentationTime, edit.start), end);
        // Both bounds are kept inside the sample, so one that misses the edit gets an empty span
        // and not a negative one. For an edit from 10 to 12 s, a sample from 9 to 9.5 s gets 9.5
        // for both and is trimmed whole, while one from 11.5 to 12.5 s loses its last half second.
        TLTime shownEnd = maxTime(minTime(end, edit.end()), shownStart);
        if (edit.mediaRange.duration == kTLTimeZero)
            shownStart = shownEnd = buffer.presentationTime;
        if (shownStart > buffer.presentationTime)
            buffer.attachments.set(SRSampleBufferAttachmentTrimDurationAtStart, shownStart - buffer.presentationTime);
        if (shownEnd < end)
            buffer.attachments.set(SRSampleBufferAttachmentTrimDurationAtEnd, end - shownEnd);
        return buffer;
    }

    TLFormatDescriptionRef _format;
    std::vector<PlacedEdit> _edits;
    std::size_t _next = 0;
    std::unique_ptr<SampleCursor> _cursor;
    bool _isFirstOfEdit = false;
};

// Hands on the walker's buffers undecoded, with their empty-media markers and trims still
// attached.
class StoredSamples final : public SRTrackSampleSource {
public:
    StoredSamples(const Track& track, TLTimeRange range)
        : _walker(track, range)
    {
    }

    std::optional<TLSampleBuffer> next() override
    {
        auto placed = _walker.next(_error);
        return placed ? std::optional(std::move(placed->buffer)) : std::nullopt;
    }

private:
    EditWalker _walker;
};

/// The span of a buffer that its edit shows.
TLTimeRange shownRange(const TLSampleBuffer& buffer)
{
    TLTime start = buffer.presentationTime;
    TLTime end = buffer.presentationTime + buffer.duration;
    // A trim that isn't attached changes nothing, so an untrimmed buffer is shown whole.
    if (auto trim = buffer.attachments[SRSampleBufferAttachmentTrimDurationAtStart].as<TLTime>())
        start += *trim;
    if (auto trim = buffer.attachments[SRSampleBufferAttachmentTrimDurationAtEnd].as<TLTime>())
        end -= *trim;
    // Trims that add up to more than the buffer give an empty range, not one that runs backwards.
    return TLTimeRange::between(start, maxTime(end, start));
}

/// Decodes what the edits need, and gives what they show. A new edit, or a new format, starts the
/// decoder afresh.
template <class Decoder>
class Decoding : public SRTrackSampleSource {
public:
    std::optional<TLSampleBuffer> next() final
    {
        // One stored sample may give nothing, such as a lead-in or a picture the decoder holds
        // back, or several buffers at once. What is in `_ready` is given out before the end is
        // reported, even after a failure.
        while (_ready.empty() && !_isDone)
            decodeMore();
        if (_ready.empty())
            return std::nullopt;
        TLSampleBuffer buffer = std::move(_ready.front());
        _ready.erase(_ready.begin());
        return buffer;
    }

protected:
    Decoding(const Track& track, TLTimeRange range)
        : _walker(track, range)
    {
    }

    // Null means failure: it ends the reading, and the override has put the reason in `_error`.
    [[nodiscard]] virtual std::unique_ptr<Decoder> makeDecoder(const TLFormatDescriptionRef& format) = 0;
    // Called with `_decoder` set. An override also notes here what its `collect` needs to know
    // about the sample.
    virtual void send(const PlacedSample& placed) = 0;
    /// Moves what the decoder gives to `_ready`.
    virtual void collect() = 0;
    /// The decoder is gone.
    virtual void forget() { }
    void stop() { _isDone = true; }

    std::unique_ptr<Decoder> _decoder;
    std::vector<TLSampleBuffer> _ready;

private:
    void decodeMore()
    {
        auto placed = _walker.next(_error);
        // The drain has to come before the new sample is sent, because `collect` must place the
        // old edit's last output with what was noted for that edit.
        if (!placed || placed->startsEdit)
            drain();
        if (!placed)
            return stop();
        // A marker has done its work by draining the decoder. Decoded output shows the gap only as
        // a jump in its times.
        if (SRSampleBufferIsEmptyMedia(placed->buffer))
            return;
        // A format may also change in the middle of an edit. If the edit has just begun, the
        // decoder is already gone and this drain does nothing.
        if (!_decoder || _decoder->format() != placed->buffer.format) {
            drain();
            _decoder = makeDecoder(placed->buffer.format);
            if (!_decoder)
                return stop();
        }
        send(*placed);
        collect();
    }

    void drain()
    {
        if (!_decoder)
            return;
        // The decoder gives up what it holds only after `finish`, and `collect` still needs the
        // notes about those samples, so `forget` comes last.
        _decoder->finish();
        collect();
        _decoder.reset();
        forget();
    }

    EditWalker _walker;
    bool _isDone = false;
};

// Pictures can leave the decoder in another order than their samples went in. `_shown` therefore
// keeps each sample's shown span under its presentation time, from `send` until `collect` meets
// the picture with that time.
class DecodedPictures final : public Decoding<VideoDecoder> {
public:
    DecodedPictures(const Track& track, TLTimeRange range, PixelFormat pixelFormat)
        : Decoding(track, range)
        , _pixelFormat(pixelFormat)
        , _reorderDepth(track.media->reorderDepth())
    {
    }

private:
    std::unique_ptr<VideoDecoder> makeDecoder(const TLFormatDescriptionRef& format) override
    {
        return VideoDecoder::create(format, VideoDecoder::Purpose::Throughput, _reorderDepth, &_error);
    }

    void send(const PlacedSample& placed) override
    {
        TLTimeRange shown = shownRange(placed.buffer);
        _shown[placed.buffer.presentationTime] = shown;
        // A picture that is trimmed away whole still has to be decoded, since later ones may be
        // built on it, but the decoder is told that its pixels aren't wanted.
        _decoder->send(
            placed.buffer, shown.isEmpty() ? VideoDecoder::Need::ReferenceOnly : VideoDecoder::Need::Picture);
    }

    void forget() override { _shown.clear(); }

    void collect() override
    {
        while (auto frame = _decoder->receive()) {
            auto found = _shown.find(frame->time);
            if (found == _shown.end())
                continue;
            // Copied out first, because erasing the entry ends the life of what `found` points to.
            TLTimeRange shown = found->second;
            _shown.erase(found);
            if (shown.isEmpty() || !frame->pixels)
                continue;
            PXPixelBufferRef pixels = frame->pixels;
            // A pixel format of 0 keeps whatever the decoder gives.
            if (_pixelFormat && pixels->pixelFormat() != _pixelFormat) {
                pixels = _transfer.converted(*pixels, _pixelFormat);
                if (!pixels) {
                    _error
                        = ZKError::errorWithStatus(errUnsupported, "The pictures can't be given in that pixel format.");
                    return stop();
                }
            }
            TLSampleBuffer buffer;
            buffer.format = formatOf(*pixels);
            buffer.imageBuffer = pixels;
            // The buffer gets the shown span and not the sample's own: a picture from 9.98 to
            // 10.02 s in an edit that starts at 10 s comes out at 10 s and lasts 0.02 s.
            buffer.presentationTime = shown.start;
            buffer.decodeTime = shown.start;
            buffer.duration = shown.duration;
            _ready.push_back(std::move(buffer));
        }
        // `_ready` is empty when a step of decoding begins, so this orders just what that step
        // gave, including pictures drained from the edit before.
        std::sort(_ready.begin(), _ready.end(),
            [](const TLSampleBuffer& a, const TLSampleBuffer& b) { return a.presentationTime < b.presentationTime; });
    }

    TLFormatDescriptionRef formatOf(const PXPixelBuffer& pixels)
    {
        // The last description is reused while size and pixel format stay the same, so a run of
        // like pictures shares one object.
        if (!_format || _format->video.width != pixels.width() || _format->video.height != pixels.height()
            || _format->mediaSubType != pixels.pixelFormat()) {
            TLFormatDescription format;
            format.mediaType = kTLMediaType_Video;
            format.mediaSubType = pixels.pixelFormat();
            format.video.width = pixels.width();
            format.video.height = pixels.height();
            format.video.traits = pixels.traits();
            _format = std::make_shared<const TLFormatDescription>(std::move(format));
        }
        return _format;
    }

    PixelFormat _pixelFormat;
    int _reorderDepth;
    PixelTransfer _transfer;
    std::map<TLTime, TLTimeRange> _shown;
    TLFormatDescriptionRef _format;
};

/// How decoded sound is laid out in the buffers.
struct PCMLayout {
    std::uint32_t bits = 32;
    bool isFloat = true;
    bool isBigEndian = false;

    [[nodiscard]] static std::optional<PCMLayout> of(const Dictionary& settings)
    {
        // Starts from 32-bit floats in little-endian order, which hold unless a setting says
        // otherwise.
        PCMLayout layout;
        if (settings.contains(SRLinearPCMBitDepthKey))
            layout.bits = std::uint32_t(settings[SRLinearPCMBitDepthKey].integerValue());
        // A bit depth without the float setting means integers, so a depth of 32 alone gives
        // 32-bit integers.
        if (settings.contains(SRLinearPCMIsFloatKey))
            layout.isFloat = settings[SRLinearPCMIsFloatKey].boolValue();
        else if (settings.contains(SRLinearPCMBitDepthKey))
            layout.isFloat = false;
        layout.isBigEndian = settings[SRLinearPCMIsBigEndianKey].boolValue();
        // Floats come only in 32 bits, because `bytes` copies the bits of a float as they are.
        bool fits = layout.isFloat ? layout.bits == 32 : (layout.bits == 16 || layout.bits == 24 || layout.bits == 32);
        return fits ? std::optional(layout) : std::nullopt;
    }

    [[nodiscard]] Data bytes(std::span<const float> samples) const
    {
        std::size_t width = bits / 8;
        std::vector<std::uint8_t> out(samples.size() * width);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            std::uint32_t word;
            if (isFloat) {
                word = std::bit_cast<std::uint32_t>(samples[i]);
            } else {
                // Clamping keeps sound that is too loud from overflowing the integer. In 16 bits
                // the scale is 32767, so 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384.
                // The sum is done in double, as a float can't hold the 32-bit scale exactly.
                double scaled = std::clamp(double(samples[i]), -1.0, 1.0) * double((1ull << (bits - 1)) - 1);
                word = std::uint32_t(std::int32_t(std::lround(scaled)));
            }
            for (std::size_t b = 0; b < width; ++b) {
                // `b` counts from the lowest byte, whatever the machine's order. The 24-bit value
                // 0x123456 is stored as 56 34 12, or as 12 34 56 when big-endian.
                std::size_t at = isBigEndian ? width - 1 - b : b;
                out[i * width + at] = std::uint8_t(word >> (8 * b));
            }
        }
        return Data(std::move(out));
    }

    [[nodiscard]] AudioStreamBasicDescription stream(double rate, std::uint32_t channels) const
    {
        // Must describe exactly what `bytes` writes, since a reader of the buffers has only this
        // to go by.
        std::uint32_t flags = isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger;
        if (isBigEndian)
            flags |= kAudioFormatFlagIsBigEndian;
        return AudioStreamBasicDescription::linearPCM(rate, channels, bits, flags);
    }
};

// Cuts decoded sound by the edit's own span and not by the trim attachments, since the decoder's
// runs of frames needn't line up with the stored samples.
class DecodedSound final : public Decoding<AudioDecoder> {
public:
    DecodedSound(const Track& track, TLTimeRange range, PCMLayout layout)
        : Decoding(track, range)
        , _layout(layout)
    {
    }

private:
    std::unique_ptr<AudioDecoder> makeDecoder(const TLFormatDescriptionRef& format) override
    {
        return AudioDecoder::create(format, &_error);
    }

    void send(const PlacedSample& placed) override
    {
        // Frames of the previous edit have been drained by now, so none of them is cut against
        // this new span.
        _edit = placed.edit;
        _decoder->send(placed.buffer);
    }

    /// Keeps only the frames that the edit shows.
    void collect() override
    {
        while (auto frames = _decoder->receive()) {
            if (!frames->channelCount || !frames->sampleRate)
                continue;
            std::int64_t count = std::int64_t(frames->frameCount());
            std::int32_t rate = frames->sampleRate;
            // Turns the edit's bounds into frame numbers within this run. At 48000 Hz, a run of
            // 1024 frames from 9.99 s in an edit that starts at 10 s gives a `first` of 480 and
            // keeps 544 frames.
            std::int64_t first = std::max<std::int64_t>(0, (_edit.start - frames->time).ticks(rate));
            std::int64_t last = std::min<std::int64_t>(count, (_edit.end() - frames->time).ticks(rate));
            // Runs wholly outside the edit end here, the lead-in's among them.
            if (last <= first)
                continue;
            // Samples are interleaved, so a frame number is multiplied by the channel count to
            // find its place.
            std::span<const float> kept(frames->samples.data() + first * frames->channelCount,
                std::size_t((last - first) * frames->channelCount));
            TLSampleBuffer buffer;
            buffer.format = formatFor(rate, std::uint32_t(frames->channelCount));
            buffer.data = TLBlockBuffer(_layout.bytes(kept));
            // Moved on by the frames cut from the front, so the sound that is kept stays at its
            // time.
            buffer.presentationTime = frames->time + TLTimeMake(first, rate);
            buffer.decodeTime = buffer.presentationTime;
            buffer.duration = TLTimeMake(last - first, rate);
            buffer.sampleCount = std::size_t(last - first);
            _ready.push_back(std::move(buffer));
        }
    }

    TLFormatDescriptionRef formatFor(std::int32_t rate, std::uint32_t channels)
    {
        // Shares one description among buffers until the rate or the number of channels changes.
        if (!_format || _format->audio.stream.mSampleRate != rate
            || _format->audio.stream.mChannelsPerFrame != channels) {
            TLFormatDescription format;
            format.mediaType = kTLMediaType_Audio;
            format.mediaSubType = kAudioFormatLinearPCM;
            format.audio.stream = _layout.stream(rate, channels);
            format.audio.layout = AudioChannelLayout::standard(channels);
            _format = std::make_shared<const TLFormatDescription>(std::move(format));
        }
        return _format;
    }

    PCMLayout _layout;
    TLTimeRange _edit;
    TLFormatDescriptionRef _format;
};

} // namespace

std::unique_ptr<SRTrackSampleSource> SRTrackSampleSource::make(
    const Track& track, TLTimeRange range, const std::optional<Dictionary>& settings, std::shared_ptr<ZKError>* error)
{
    if (!settings)
        return std::make_unique<StoredSamples>(track, range);
    auto refuse = [&](std::string_view why) -> std::unique_ptr<SRTrackSampleSource> {
        if (error)
            *error = ZKError::errorWithStatus(errInvalidArgument, why);
        return nullptr;
    };
    const TLFormatDescriptionRef& format = track.media->format();
    if (track.type() == kTLMediaType_Video) {
        // Made only to learn whether the format can be decoded, and dropped at once. A failure is
        // thus reported here and not at the first `next`, where `DecodedPictures` makes the
        // decoder it uses.
        if (!VideoDecoder::create(format, VideoDecoder::Purpose::Throughput, track.media->reorderDepth(), error))
            return nullptr;
        auto pixelFormat = PixelFormat((*settings)[SRPixelBufferPixelFormatTypeKey].unsignedValue());
        return std::make_unique<DecodedPictures>(track, range, pixelFormat);
    }
    if (track.type() == kTLMediaType_Audio) {
        // Settings without a format are taken to ask for linear PCM.
        if (settings->contains(SRFormatIDKey)
            && Tetrakind((*settings)[SRFormatIDKey].unsignedValue()) != SRAudioFormatLinearPCM)
            return refuse("A reader gives sound only as linear PCM.");
        auto layout = PCMLayout::of(*settings);
        if (!layout)
            return refuse("That linear PCM layout isn't one that the reader gives.");
        // The same trial as for pictures, for the sound decoder.
        if (!AudioDecoder::create(format, error))
            return nullptr;
        return std::make_unique<DecodedSound>(track, range, *layout);
    }
    return refuse("Only pictures and sound can be decoded.");
}

} // namespace lumavex
