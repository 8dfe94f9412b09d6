#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

// What an output can ask of the decoder that feeds it.

/// A dictionary of pixel-buffer attributes.
inline constexpr std::string_view LVResolvedDecompressionOptionsPixelBufferAttributesKey
    = "LVResolvedDecompressionOptionsPixelBufferAttributesKey";
/// An LVVideoFieldMode.
inline constexpr std::string_view LVResolvedDecompressionOptionsVideoFieldModeKey
    = "LVResolvedDecompressionOptionsVideoFieldModeKey";
inline constexpr std::string_view LVResolvedDecompressionOptionsAllowUpscalingKey
    = "LVResolvedDecompressionOptionsAllowUpscalingKey";
/// In seconds.
inline constexpr std::string_view LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey
    = "LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey";

enum class LVVideoFieldMode : std::uint32_t { BothFields, TopFieldOnly, BottomFieldOnly, DeinterlaceFields };

/// Merges the wishes of the outputs that share one decoder into settings from which each can get
/// what it wants. One thread at a time may use it.
class LVResolvedDecompressionOptions final : public ZKObject {
public:
    /// Pixel-buffer attributes that can't be reconciled leave the choice to the decoder from then on.
    void resolveDecompressionAttributes(const Dictionary& wishes);
    /// For an output that needs the decoder's own size and format.
    void resolveDecompressionAttributesAndUseDefaultPixelBufferAttributes(const Dictionary& wishes);

    /// Lists every pixel format unless one was agreed.
    [[nodiscard]] Dictionary pixelBufferAttributes() const;
    /// The field mode as a decoder takes it, if one was asked for.
    [[nodiscard]] Dictionary cxDecompressionProperties() const;
    /// Unless some output forbids it.
    [[nodiscard]] bool allowUpscaling() const;
    /// The shortest that was asked for, or 0.
    [[nodiscard]] double minimumVideoFrameInterval() const;

    [[nodiscard]] std::string description() const override;

private:
    void resolvePixelBufferAttributes(const Dictionary& wish);

    Dictionary _decompressionAttributes;
    bool _useDefaultPixelBufferAttributes = false;
};

} // namespace lumavex
