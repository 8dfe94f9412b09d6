#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

/// Crops, scales and converts pictures in one pass, honouring the colour matrix and range of both
/// sides. A Y'CbCr destination that states no matrix is given a Y'CbCr source's. The transfer keeps
/// its set-up from one frame to the next; one thread at a time may use it.
class PixelTransfer {
public:
    enum class Quality {
        /// For showing frames as they pass.
        Fast,
        /// For pictures that are kept.
        Best,
    };

    /// More than one thread converts bands of each picture at once, which pays for a picture that
    /// someone waits for; 0 takes one for each processor.
    explicit PixelTransfer(Quality quality = Quality::Best, unsigned threadCount = 1);
    ~PixelTransfer();

    [[nodiscard]] Quality quality() const { return _quality; }

    /// Stretches all of the source over all of the destination.
    Errstat transfer(const PXPixelBuffer& source, PXPixelBuffer& destination);
    /// The rectangles are in pixels from the top left; they are rounded and clipped to their buffers.
    Errstat transfer(const PXPixelBuffer& source, const DWRect& from, PXPixelBuffer& destination, const DWRect& to);

    /// A new buffer with the source's traits and attachments; null on failure. No size keeps the size.
    [[nodiscard]] PXPixelBufferRef converted(const PXPixelBuffer& source, PixelFormat format, DWSize size = {});

private:
    struct Scaler;
    const Quality _quality;
    std::unique_ptr<Scaler> _scaler;
};

} // namespace lumavex
