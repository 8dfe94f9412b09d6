#pragma once

#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/media/AudioConverter.h>
#include <lumavex/platform/playback/SoundSettings.h>

#include <deque>

namespace lumavex {

/// Decodes any stretch of one sound media, in one format whatever the media's own. It keeps what
/// surrounds the last stretch, so reading on in either direction is cheap. One thread at a time may use it.
class MediaSoundReader {
public:
    MediaSoundReader(MediaRef media, SoundFormat format);

    [[nodiscard]] const MediaRef& media() const { return _media; }
    [[nodiscard]] SoundFormat format() const { return _format; }

    /// Fills `samples` from the frame numbered `first`, counting from media time 0 at the format's
    /// rate. What the media doesn't have, or is damaged, is silent; the damage is reported to the
    /// thread's DecodingDamage collector.
    [[nodiscard]] bool read(std::int64_t first, std::span<float> samples, std::shared_ptr<ZKError>* error = nullptr);

private:
    struct Run {
        std::int64_t first = 0;
        std::int64_t end = 0;
        std::vector<float> samples;
    };

    [[nodiscard]] std::int64_t framesIn(double seconds) const { return std::int64_t(seconds * _format.sampleRate); }
    void restartAt(std::int64_t first);
    [[nodiscard]] bool decodeNextSample(std::shared_ptr<ZKError>* error);
    /// Whether the decoder gave any sound.
    bool collectRuns();
    void append(AudioFrames frames);

    const MediaRef _media;
    const SoundFormat _format;
    std::unique_ptr<SampleCursor> _cursor;
    std::unique_ptr<AudioDecoder> _decoder;
    AudioConverter _converter;
    std::deque<Run> _runs;
    /// The runs hold all that there is from here to `_decodedEnd`. Nothing at first, and after a failure.
    std::optional<std::int64_t> _keptFrom;
    std::optional<std::int64_t> _decodedEnd;
    bool _isAtEnd = false;
    /// Where the samples that have given no sound since the decoder last gave some begin.
    std::optional<TLTime> _silentFrom;
};

} // namespace lumavex
