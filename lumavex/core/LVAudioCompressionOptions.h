#pragma once

#include <lumavex/core/LVCompressionOptions.h>
#include <lumavex/platform/media/AudioFormat.h>

namespace lumavex {

/// A sound format to record in.
class LVAudioCompressionOptions final : public LVCompressionOptions {
public:
    /// The layout is the bytes of an AudioChannelLayout, and the cookie is the codec's own set-up.
    LVAudioCompressionOptions(const AudioStreamBasicDescription& stream, std::optional<Data> channelLayout,
        std::optional<Data> magicCookie = std::nullopt);

    /// Without the preset's identifier. Null unless it has a whole channel layout.
    [[nodiscard]] static std::shared_ptr<LVAudioCompressionOptions> compressionOptionsWithDescription(
        const Dictionary& preset);

    [[nodiscard]] const AudioStreamBasicDescription& audioStreamBasicDescription() const { return _stream; }
    [[nodiscard]] const std::optional<Data>& channelLayout() const { return _channelLayout; }
    [[nodiscard]] const std::optional<Data>& magicCookie() const { return _magicCookie; }

    [[nodiscard]] std::string mediaType() const override;
    [[nodiscard]] std::string localizedCompressionOptionsSummary() const override;
    [[nodiscard]] bool isEqualToCompressionOptions(const LVCompressionOptions& other) const override;

private:
    const AudioStreamBasicDescription _stream;
    const std::optional<Data> _channelLayout;
    const std::optional<Data> _magicCookie;
};

} // namespace lumavex
