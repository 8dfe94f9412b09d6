#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/media/PictureTraits.h>

#include <mutex>

namespace lumavex {

/// A dictionary of `kPXBufferTimeValueKey` and `kPXBufferTimeScaleKey`: where the frame is in its movie.
inline constexpr std::string_view kPXBufferMovieTimeKey = "MovieTime";
inline constexpr std::string_view kPXBufferTimeValueKey = "TimeValue";
inline constexpr std::string_view kPXBufferTimeScaleKey = "TimeScale";
inline constexpr std::string_view kPXImageBufferDWColorSpaceKey = "DWColorSpace";

/// A frame of video, in memory or on a graphics device. Its maker fills it in; once it has been
/// handed on, only its attachments change, and any thread may use it.
class PXImageBuffer : public ZKObject {
public:
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    [[nodiscard]] DWSize encodedSize() const { return {double(_width), double(_height)}; }
    /// The clean aperture within the picture, or else all of it.
    [[nodiscard]] DWRect cleanRect() const;
    /// The size of the clean rectangle with square pixels.
    [[nodiscard]] DWSize displaySize() const;

    /// The stated colour matrix, or else the usual one for the size.
    [[nodiscard]] std::uint16_t colorMatrix() const;
    [[nodiscard]] const PictureTraits& traits() const { return _traits; }
    void setTraits(const PictureTraits& traits) { _traits = traits; }

    [[nodiscard]] Value attachment(std::string_view key) const;
    [[nodiscard]] Dictionary attachments() const;
    void setAttachment(std::string_view key, Value value);
    void addAttachments(const Dictionary& attachments);

protected:
    PXImageBuffer(int width, int height);

private:
    const int _width;
    const int _height;
    PictureTraits _traits;
    mutable std::mutex _mutex;
    Dictionary _attachments;
};

using PXImageBufferRef = std::shared_ptr<PXImageBuffer>;

} // namespace lumavex
