#pragma once

#include <lumavex/platform/graphics/SBImage.h>

namespace lumavex {

inline constexpr std::string_view kSBInputImageKey = "inputImage";
/// A ZKAffineTransform; the identity when absent.
inline constexpr std::string_view kSBInputTransformKey = "inputTransform";
inline constexpr std::string_view kSBOutputImageKey = "outputImage";

/// A named operation on images, whose inputs and output are keys:
/// "SBAffineTransform" transforms its image, and "SBAffineClamp" also repeats its edges without end.
class SBFilter final : public ZKObject {
public:
    /// Null for an unknown name.
    [[nodiscard]] static std::shared_ptr<SBFilter> filterWithName(std::string_view name);

    /// Null without an input image.
    [[nodiscard]] SBImageRef outputImage() const;

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    SBFilter() = default;
    void setInputImage(const Value& image) { _inputImage = image; }
    void setInputTransform(const Value& transform) { _inputTransform = transform; }

    bool _clamps = false;
    Value _inputImage;
    Value _inputTransform;
};

} // namespace lumavex
