/*
 * Derives a frame's visible area, display size and colour matrix from its traits, and keeps its
 * attachments behind a mutex. The traits are read without that lock, so they must be settled
 * before other threads see the frame.
 */
#include <lumavex/platform/media/PXImageBuffer.h>

namespace lumavex {

PXImageBuffer::PXImageBuffer(int width, int height)
    : _width(width)
    , _height(height)
{
}

DWRect PXImageBuffer::cleanRect() const
{
    DWRect whole {{}, encodedSize()};
    // An aperture that reaches outside the picture is cut to it; one wholly outside leaves
    // nothing, and the whole picture is used.
    DWRect clean = _traits.cleanAperture.value_or(whole).intersection(whole);
    return clean.isEmpty() ? whole : clean;
}

DWSize PXImageBuffer::displaySize() const { return _traits.pixelAspectRatio.squared(cleanRect().size); }

std::uint16_t PXImageBuffer::colorMatrix() const
{
    std::uint16_t stated = _traits.color.matrix;
    bool isStated = stated != ColorDescription::unspecified && stated != ColorDescription::identity;
    return isStated ? stated : usualColorMatrix(_width, _height);
}

Value PXImageBuffer::attachment(std::string_view key) const
{
    // The result is copied while the lock is still held.
    std::scoped_lock lock(_mutex);
    return _attachments[key];
}

Dictionary PXImageBuffer::attachments() const
{
    std::scoped_lock lock(_mutex);
    return _attachments;
}

void PXImageBuffer::setAttachment(std::string_view key, Value value)
{
    std::scoped_lock lock(_mutex);
    _attachments.set(key, std::move(value));
}

void PXImageBuffer::addAttachments(const Dictionary& attachments)
{
    std::scoped_lock lock(_mutex);
    _attachments.merge(attachments);
}

} // namespace lumavex
