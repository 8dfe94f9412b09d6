#pragma once

#include <lumavex/platform/authoring/SRMediaTypes.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/container/Metadata.h>
#include <lumavex/platform/container/MovieMatrix.h>

#include <atomic>
#include <map>

namespace lumavex {

class SRAssetWriter;
class SRInputEncoder;

/// One track of a writer's file, fed with sample buffers.
///
/// Without settings it stores the buffers' samples as they are, and makes the track's edits from
/// their times, trims and empty-media markers, so the samples and edits of a reader output without
/// settings come through unchanged. With settings it encodes decoded pictures or linear PCM.
///
/// Its properties are written when the file is finished, so they may be set until then. Feeding and
/// properties may be used from any thread; one thread at a time should feed an input.
class SRAssetWriterInput : public std::enable_shared_from_this<SRAssetWriterInput> {
public:
    /// Settings are `SROutputSettings.h`'s keys: `SRFormatIDKey` "aac " or "lpcm" with the rate,
    /// channels and layout for sound, `SRVideoCodecKey` with the size for pictures. Throws
    /// `ZKException` (ZKInvalidArgumentException) for settings that no encoder of ours takes.
    [[nodiscard]] static std::shared_ptr<SRAssetWriterInput> assetWriterInputWithMediaType(
        std::string_view mediaType, std::optional<Dictionary> outputSettings);
    ~SRAssetWriterInput();

    [[nodiscard]] const std::string& mediaType() const { return _mediaType; }
    [[nodiscard]] const std::optional<Dictionary>& outputSettings() const { return _settings; }

    /// Whether an append now would be taken at once: the writer is writing, the input isn't finished,
    /// and it hasn't run far ahead of the others.
    [[nodiscard]] bool isReadyForMoreMediaData() const;
    /// False once the writer has failed or been cancelled, or the input is finished; the writer's
    /// error then says why. A buffer's samples are in decode order, on the movie's timeline from the
    /// session's start.
    bool appendSampleBuffer(const TLSampleBuffer& buffer);
    /// Calls `block` on `queue` whenever the input is ready for more, from `startWriting` until the
    /// input is marked finished or the writer fails, finishes or is cancelled. The block should append
    /// while the input is ready and then return. `stopped` is then called once, on the queue, after
    /// the last call of the block, so a caller that waits for the input can stop waiting.
    void requestMediaDataWhenReadyOnQueue(
        std::shared_ptr<DispatchQueue> queue, std::function<void()> block, std::function<void()> stopped = {});
    /// No more buffers will come. Encoded inputs give their last samples.
    void markAsFinished();

    /// Three letters of ISO 639-2; "und" by default.
    void setLanguageCode(std::string_view language);
    /// Such as "pt-BR"; empty for none.
    void setExtendedLanguageTag(std::string_view tag);
    void setMetadata(Metadata metadata);
    void setLayer(std::int16_t layer);
    void setMarksOutputTrackAsEnabled(bool enabled);
    /// Of the track's media; 0, the default, chooses one: the sample rate for sound, the source
    /// format's or 600 for pictures, 1000 for the rest.
    [[nodiscard]] std::int32_t mediaTimeScale() const;
    void setMediaTimeScale(std::int32_t timescale);
    void setPreferredVolume(float volume);

    /// Whether this input's track may refer to `input`'s in that way: both in one writer, not the same
    /// input, and a kind that movie files store (four characters).
    [[nodiscard]] bool canAddTrackAssociationWithTrackOfInput(
        const std::shared_ptr<SRAssetWriterInput>& input, std::string_view associationType) const;
    /// Throws `ZKException` (ZKInvalidArgumentException) where the `can` form says no.
    void addTrackAssociationWithTrackOfInput(
        const std::shared_ptr<SRAssetWriterInput>& input, std::string_view associationType);

    SRAssetWriterInput(std::string mediaType, std::optional<Dictionary> settings);

private:
    friend class SRAssetWriter;
    /// What the file's track gets.
    struct Properties {
        std::string language = "und";
        std::string extendedLanguage;
        Metadata metadata;
        std::int16_t layer = 0;
        bool isEnabled = true;
        std::int32_t timescale = 0;
        float volume = 1;
        std::optional<DWSize> size;
        MovieMatrix matrix;
        std::vector<std::pair<std::weak_ptr<SRAssetWriterInput>, std::string>> associations;
    };
    struct Feeding;

    /// On the feeding queue: the block is asked no more, and `stopped` is told.
    static void stopFeeding(Feeding& feeding);
    /// Whether the block should be called again.
    [[nodiscard]] bool wantsData() const;
    void pump(const std::shared_ptr<Feeding>& feeding);
    void startFeeding();
    [[nodiscard]] Properties properties() const;

    const std::string _mediaType;
    const std::optional<Dictionary> _settings;
    mutable std::mutex _mutex;
    std::unique_ptr<Properties> _properties;
    std::weak_ptr<SRAssetWriter> _writer;
    std::size_t _index = 0;
    std::shared_ptr<Feeding> _feeding;
    /// Held while a buffer goes to the encoder and the writer, so that one buffer follows another.
    std::mutex _feedMutex;
    std::unique_ptr<SRInputEncoder> _encoder;
    std::atomic<bool> _isFinished = false;
    std::atomic<std::uint64_t> _appendCount = 0;
};

/// Inputs whose tracks are alternatives to one another; the default one's track is the enabled one.
class SRAssetWriterInputGroup {
public:
    /// The default may be null, which leaves every track as its input sets it.
    [[nodiscard]] static std::shared_ptr<SRAssetWriterInputGroup> assetWriterInputGroupWithInputs(
        std::vector<std::shared_ptr<SRAssetWriterInput>> inputs, std::shared_ptr<SRAssetWriterInput> defaultInput);

    [[nodiscard]] const std::vector<std::shared_ptr<SRAssetWriterInput>>& inputs() const { return _inputs; }
    [[nodiscard]] const std::shared_ptr<SRAssetWriterInput>& defaultInput() const { return _default; }

    SRAssetWriterInputGroup(
        std::vector<std::shared_ptr<SRAssetWriterInput>> inputs, std::shared_ptr<SRAssetWriterInput> defaultInput);

private:
    std::vector<std::shared_ptr<SRAssetWriterInput>> _inputs;
    std::shared_ptr<SRAssetWriterInput> _default;
};

} // namespace lumavex
