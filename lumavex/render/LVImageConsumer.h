#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/media/PXImageBuffer.h>

namespace lumavex {

class SBImage;

// What a consumer can ask of the frames that it is sent.

/// The colour space that it draws in.
inline constexpr std::string_view LVImageConsumerOutputColorSpaceKey = "colorspace";
/// How many seconds before its time it wants each frame.
inline constexpr std::string_view LVImageConsumerLatencyKey = "latency";
inline constexpr std::string_view LVImageConsumerFrequencyKey = "frequency";
/// The displays that it shows on.
inline constexpr std::string_view LVImageConsumerOpenGLDisplayMaskKey = "openGLDisplayMask";
/// A dictionary of pixel-buffer attributes.
inline constexpr std::string_view LVImageConsumerPixelBufferAttributesKey = "pixelBufferAttributes";
/// A dictionary of the two keys below, in pixels.
inline constexpr std::string_view LVImageConsumerTargetDimensionsKey = "dimensions";
inline constexpr std::string_view LVImageConsumerTargetDimensionsWidthKey = "width";
inline constexpr std::string_view LVImageConsumerTargetDimensionsHeightKey = "height";

/// Receives video frames, each with the host time at which it is to be seen. Producers call it on
/// their own threads.
class LVImageConsumer : public ZKObject {
public:
    /// Observed by producers: a consumer whose wishes change announces this key.
    static constexpr std::string_view preferredAttributesKey = "preferredAttributes";

    /// A later frame for the same host time replaces the earlier one.
    virtual void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) = 0;
    /// Drops the frames that wait for a later time; 0 drops them all. What is on screen stays.
    virtual void flushImageBuffersAfterHostTime(HostTime hostTime) = 0;

    [[nodiscard]] virtual std::optional<Dictionary> preferredAttributes() const { return std::nullopt; }
    /// For logs.
    [[nodiscard]] virtual std::string diagnosticString() const { return description(); }

    [[nodiscard]] const KeyTable& keyTable() const override;
};

/// A view or layer that shows the frames sent to its consumer.
class LVImageConsumerVendor {
public:
    virtual ~LVImageConsumerVendor() = default;
    [[nodiscard]] virtual std::shared_ptr<LVImageConsumer> imageConsumer() = 0;
};

/// Has a say in each frame just before a renderer shows it.
class LVImageConsumerDelegateHelper {
public:
    virtual ~LVImageConsumerDelegateHelper() = default;
    /// The image to show instead, or the same one.
    [[nodiscard]] virtual std::shared_ptr<const SBImage> _alteredImageForImage(
        const std::shared_ptr<const SBImage>& image)
        = 0;
};

/// The attributes that serve all of several consumers best. Equal dictionaries count once, a single
/// one is returned as it is, and none gives nothing.
[[nodiscard]] std::optional<Dictionary> LVGetResolvedImageConsumerAttributes(const std::vector<Dictionary>& wishes);

} // namespace lumavex
