#pragma once

#include <lumavex/core/LVCompressionOptions.h>
#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Geometry.h>

#include <mutex>

namespace lumavex {

/// A video codec, its settings, and the size of the pictures that it is given.
class LVVideoCompressionOptions final : public LVCompressionOptions {
public:
    /// Any other value keeps the size too.
    enum SizeMode : std::int64_t { fitsWithinSize = 0, keepsSize = 1, halvesSize = 2, quartersSize = 4 };

    /// The width and height count only for `fitsWithinSize`. The properties are those of a VideoEncoder.
    LVVideoCompressionOptions(Tetrakind codecType, std::int64_t sizeMode, std::int64_t width, std::int64_t height,
        std::optional<Dictionary> cxCompressionProperties = std::nullopt);

    /// Without the preset's identifier.
    [[nodiscard]] static std::shared_ptr<LVVideoCompressionOptions> compressionOptionsWithDescription(
        const Dictionary& preset);

    [[nodiscard]] Tetrakind codecType() const { return _codecType; }
    [[nodiscard]] std::int64_t sizeMode() const { return _sizeMode; }
    [[nodiscard]] std::int64_t width() const { return _width; }
    [[nodiscard]] std::int64_t height() const { return _height; }
    [[nodiscard]] const std::optional<Dictionary>& cxCompressionProperties() const { return _properties; }

    /// Keeps the shape, so it need not be whole numbers.
    [[nodiscard]] DWSize compressedSizeForOriginalSize(DWSize original) const;
    /// The buffers that the encoder takes without conversion. Only for `fitsWithinSize`.
    [[nodiscard]] const std::optional<Dictionary>& _preferredInputPixelBufferAttributes() const;

    [[nodiscard]] std::string mediaType() const override;
    [[nodiscard]] std::string localizedCompressionOptionsSummary() const override;
    [[nodiscard]] bool isRecommendedOnCurrentHardware() const override;
    /// High definition is not, on the models in systemList.plist.
    [[nodiscard]] bool isRecommendedOnHardware(std::string_view model) const;
    [[nodiscard]] bool isEqualToCompressionOptions(const LVCompressionOptions& other) const override;

private:
    [[nodiscard]] std::optional<Dictionary> attributesOfEncoder() const;

    const Tetrakind _codecType;
    const std::int64_t _sizeMode;
    const std::int64_t _width;
    const std::int64_t _height;
    const std::optional<Dictionary> _properties;

    mutable std::once_flag _encoderWasAsked;
    mutable std::optional<Dictionary> _inputAttributes;
};

} // namespace lumavex
