#pragma once

#include <lumavex/platform/media/PixelTransfer.h>

namespace lumavex {

/// Copies frames into buffers of another format or size, with all that is attached to them. One
/// thread at a time may use it.
class LVPixelBufferConverter {
public:
    /// The colour matrix passes only from Y'CbCr to Y'CbCr, and only if the destination states none.
    /// A destination with alpha is marked as opaque when the source is.
    bool convertFromPixelBuffer(
        const PXPixelBufferRef& source, const PXPixelBufferRef& destination, std::shared_ptr<ZKError>* error = nullptr);

private:
    [[nodiscard]] Errstat convert(const PXPixelBuffer& source, PXPixelBuffer& destination);

    /// Its frames are on their way to the screen.
    PixelTransfer _transfer {PixelTransfer::Quality::Fast};
};

} // namespace lumavex
